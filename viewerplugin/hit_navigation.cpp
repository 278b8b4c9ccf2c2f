// Moving the viewer from hit to hit, page by page, and showing a hit's word.
// Every page, word list and word finder acquired here is released before the
// operation returns; nothing is cached between requests.
#include <cstring>

#include "debug_log.h"
#include "guarded_calls.h"
#include "hit_document.h"
#include "text_operations.h"

namespace brev::fennick {
namespace {

namespace pd = abi::pdmodel;
namespace av = abi::acroview;

// The caller destroys the finder with DestroyWordFinder; 0 means there is none.
abi::Handle MakeWordFinder(abi::Handle pdfDoc) {
  return PdModel<pd::CreateWordFinder>(pdfDoc, abi::Handle{0}, abi::Handle{0}, abi::Handle{0}, 0, 2,
                                       static_cast<void*>(nullptr));
}

}  // namespace

// Forbidden means the copy bit is clear in the document's permissions. Without a viewer document
// or its PDF the answer is false, so false does not prove that a document is there.
bool HitDocument::IsTextCopyForbidden() {
  if (!viewerDoc) return false;
  const abi::Handle pdfDoc = AcroView<av::DocumentPdf>(viewerDoc);
  if (!pdfDoc) return false;
  return (PdModel<pd::Permissions>(pdfDoc) & abi::kCopyPermission) == 0;
}

// Walks the word list of the current hit's page and gives the corners of the matching word's first
// quad. `rect` is written only when the result is true. currentHit is used as an index without a
// check, so the caller must have tested its range, as ShowCurrentHit does.
bool HitDocument::GetCurrentHitRect(HitRect* rect) {
  if (!viewerDoc) return false;
  const abi::Handle pdfDoc = AcroView<av::DocumentPdf>(viewerDoc);
  if (!pdfDoc) return false;
  const abi::Handle finder = MakeWordFinder(pdfDoc);
  if (!finder) return false;
  const std::int32_t p = hits[currentHit]->page;
  const std::int32_t h = hits[currentHit]->offset;
  bool found = false;
  const abi::Handle page = PdModel<pd::AcquirePage>(pdfDoc, p);
  if (page) {
    abi::Handle words = 0;
    std::int32_t n = 0;
    std::int32_t error = 0;
    if (GuardedAcquireWordList(finder, p, &words, nullptr, nullptr, &n, &error)) {
      std::int32_t prev = 0;
      for (std::int32_t i = 0; i < n; ++i) {
        const abi::Handle word = PdModel<pd::WordAt>(finder, i);
        if (!word) continue;
        const std::int32_t o = PdModel<pd::WordOffset>(word);
        abi::FixedQuad quad{};
        // Takes the first word whose offset is at or past the hit: with word offsets 0, 5 and 11,
        // a hit at 5 gives the second word and a hit at 7 the third. A hit past the last offset
        // finds nothing. When the quad can't be had, the walk goes on.
        if (prev <= h && h <= o && PdModel<pd::WordQuad>(word, 0, &quad)) {
          *rect = HitRect{quad.tl_h, quad.tl_v, quad.br_h, quad.br_v};
          found = true;
          break;
        }
        prev = o;
      }
      // Only inside this branch: after a raise no list was acquired. The finder is destroyed last,
      // as the list is released through it.
      PdModel<pd::ReleaseWordList>(finder, p);
    }
    PdModel<pd::ReleasePage>(page);
  }
  PdModel<pd::DestroyWordFinder>(finder);
  return found;
}

// Moves the current hit by `step` until it lies on another page than the one shown, then sets the
// flags by comparing the page reached with those of the first and last hit. The flags follow list
// order, so they mean earlier and later pages only for hits sorted by page. False means no viewer
// document, page view or page, or a current hit outside the list; the flags are then left alone.
bool HitDocument::NavigateHits(std::int32_t step, bool* hasPrevious, bool* hasNext) {
  if (!viewerDoc) return false;
  if (hits.empty() || IsTextCopyForbidden()) {
    *hasPrevious = false;
    *hasNext = false;
    return true;
  }
  const std::int32_t count = static_cast<std::int32_t>(hits.size());
  if (currentHit < 0 || currentHit >= count) return false;
  const abi::Handle view = AcroView<av::DocumentPageView>(viewerDoc);
  const abi::Handle page = view ? AcroView<av::PageViewPage>(view) : 0;
  if (!view || !page) return false;
  // The start is the page the viewer shows now, which may differ from the current hit's page if
  // the user has scrolled.
  const std::int32_t shown = PdModel<pd::PageNumber>(page);
  std::int32_t reached = shown;
  if (step != 0) {
    // With hits on pages 2, 2, 5, page 2 shown, current hit 0 and step 1, index 1 is still on page
    // 2 and index 2 is on page 5. The loop stops there with hasPrevious true and hasNext false.
    while (currentHit >= 0 && currentHit < count) {
      // int64: a huge step must not wrap around into the list again.
      const std::int64_t next = std::int64_t{currentHit} + step;
      // Stepping off an end gives -1 or count, which ends the loop with `reached` still the shown
      // page; the lines below bring the index back to the first or last hit.
      currentHit = next < 0 ? -1 : next >= count ? count : static_cast<std::int32_t>(next);
      if (currentHit >= 0 && currentHit < count) reached = hits[currentHit]->page;
      if (reached != shown) break;
    }
    if (currentHit <= 0) currentHit = 0;
    if (currentHit >= count - 1) currentHit = count - 1;
  }
  *hasPrevious = reached != hits.front()->page;
  *hasNext = reached != hits.back()->page;
  return true;
}

bool HitDocument::ShowCurrentHit() {
  if (!viewerDoc) return false;
  if (hits.empty() || IsTextCopyForbidden()) return true;
  if (currentHit < 0 || currentHit >= static_cast<std::int32_t>(hits.size())) return false;
  const abi::Handle view = AcroView<av::DocumentPageView>(viewerDoc);
  if (!view) return false;
  // The page changes before the rectangle is converted, because device coordinates depend on what
  // the view shows.
  AcroView<av::GoToPage>(view, hits[currentHit]->page);
  HitRect rect{};
  // The page stays changed even when the word isn't found.
  if (!GetCurrentHitRect(&rect)) return false;
  abi::DeviceRect device{};
  AcroView<av::RectToDevice>(view, &rect, &device);
  AcroView<av::ScrollToRect>(view, &device, 0, 0, 0);
  return true;
}

// Lists the hits, then the document's words. Hits are written with pages from 0 but words with
// pages from 1, so a hit on page 0 belongs to the words listed under 1.
void HitDocument::LogHitsAndWords() {
  if (!DebugEnabled) return;
  WriteDebugLog(path);
  WriteDebugLog("Tarq Hits (PageNum, PageOffset):");
  for (std::size_t i = 0; i < hits.size(); ++i)
    WriteDebugLog(IntToText(static_cast<std::int32_t>(i)) + ": " + IntToText(hits[i]->page) + ", " +
                  IntToText(hits[i]->offset));
  WriteDebugLog("Acrobat Document:");
  if (!viewerDoc) return;
  const abi::Handle pdfDoc = AcroView<av::DocumentPdf>(viewerDoc);
  if (!pdfDoc) return;
  const abi::Handle finder = MakeWordFinder(pdfDoc);
  if (!finder) return;
  for (std::int32_t number = 0; number < PdModel<pd::PageCount>(pdfDoc); ++number) {
    const abi::Handle page = PdModel<pd::AcquirePage>(pdfDoc, number);
    if (!page) continue;
    abi::Handle words = 0;
    std::int32_t n = 0;
    std::int32_t error = 0;
    if (GuardedAcquireWordList(finder, number, &words, nullptr, nullptr, &n, &error)) {
      for (std::int32_t w = 0; w < n; ++w) {
        const abi::Handle word = PdModel<pd::WordAt>(finder, w);
        if (!word) continue;
        char text[512];
        std::memset(text, 0, sizeof text);
        PdModel<pd::WordText>(word, text, static_cast<std::int32_t>(sizeof text));
        WriteDebugLog(IntToText(number + 1) + ", " + IntToText(w + 1) + ", " +
                      IntToText(PdModel<pd::WordOffset>(word)) + ": " + text);
      }
      PdModel<pd::ReleaseWordList>(finder, number);
    }
    PdModel<pd::ReleasePage>(page);
  }
  PdModel<pd::DestroyWordFinder>(finder);
}

}  // namespace brev::fennick
