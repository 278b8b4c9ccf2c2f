// PDModel table: pages and their word lists. The word finder serves the PDF
// text library's page word list, so a word's offset here is the character
// number the engine was given for it.
#include <algorithm>
#include <cstring>

#include "host_state.h"
#include "table_fill.h"

namespace brev::pdfviewer {
namespace {

std::int32_t PageCount(abi::Handle pdf) {
  ViewerDocument* document = Document_Of_Pdf(pdf);
  if (!document) return Fail(kErrorBadHandle);
  return document->page_count();
}

// Page numbers start at 0. Two calls for the same number give two Page objects with different
// handles, and each needs its own ReleasePage.
abi::Handle AcquirePage(abi::Handle pdf, std::int32_t number) {
  ViewerDocument* document = Document_Of_Pdf(pdf);
  if (!document) return Fail<abi::Handle>(kErrorBadHandle);
  if (number < 0 || number >= document->page_count()) return Fail<abi::Handle>(kErrorBadPage);
  auto page = std::make_unique<Page>();
  page->document = pdf;
  page->number = number;
  page->handle = Add_Handle(page.get());
  // Read before the move below, which leaves page null.
  const abi::Handle handle = page->handle;
  State().acquired_pages.push_back(std::move(page));
  return handle;
}

std::int32_t PageNumber(abi::Handle page) {
  const Page* found = Find_Handle<Page>(page);
  if (!found) return Fail(kErrorBadHandle);
  return found->number;
}

void ReleasePage(abi::Handle page) {
  auto& pages = State().acquired_pages;
  const auto found = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p->handle == page; });
  // A page the view hands out is the view's; only acquired pages are released.
  if (found == pages.end()) return Find_Handle<Page>(page) ? void() : Fail_Void(kErrorBadHandle);
  // The handle goes first, while the Page it refers to still exists; the erase destroys that
  // object.
  Handles().Remove(page);
  pages.erase(found);
}

std::uint32_t Permissions(abi::Handle pdf) {
  ViewerDocument* document = Document_Of_Pdf(pdf);
  // With copying allowed nothing is masked and all 32 bits are set; otherwise just the bits of
  // kCopyPermission are cleared.
  if (!document) return Fail<std::uint32_t>(kErrorBadHandle);
  // Printing and changing are not limited by this viewer; copying follows the PDF.
  return 0xFFFFFFFFu & ~(document->copy_allowed() ? 0u : abi::kCopyPermission);
}

// Only the PDF handle is used. The finder starts without words; they come page by page through
// AcquireWordList, and the finder lives until DestroyWordFinder.
abi::Handle CreateWordFinder(abi::Handle pdf, abi::Handle, abi::Handle, abi::Handle, std::int32_t, std::int32_t,
                             void*) {
  if (!Document_Of_Pdf(pdf)) return Fail<abi::Handle>(kErrorBadHandle);
  auto finder = std::make_unique<WordFinder>();
  finder->document = pdf;
  finder->handle = Add_Handle(finder.get());
  const abi::Handle handle = finder->handle;
  State().word_finders.push_back(std::move(finder));
  return handle;
}

// A finder keeps its Word objects in words and their handles, grouped by page, in acquired. Both
// must be cleared together: handles first, then the objects they refer to, and last the group
// itself, because the loop still reads it. A page that was not acquired is left alone.
void Drop_Page_Words(WordFinder* finder, std::int32_t page) {
  auto& acquired = finder->acquired;
  const auto found = std::find_if(acquired.begin(), acquired.end(), [&](const auto& a) { return a.first == page; });
  if (found == acquired.end()) return;
  for (abi::Handle word : found->second) Handles().Remove(word);
  std::erase_if(finder->words, [&](const std::unique_ptr<Word>& w) { return w->page == page; });
  acquired.erase(found);
}

// Acquires the page's word list; an error code when it can't.
std::int32_t Acquire_Words(abi::Handle finder_handle, std::int32_t page, abi::Handle* words, std::int32_t* count) {
  WordFinder* finder = Find_Handle<WordFinder>(finder_handle);
  ViewerDocument* document = finder ? Document_Of_Pdf(finder->document) : nullptr;
  if (!document) return kErrorBadHandle;
  if (page < 0 || page >= document->page_count()) return kErrorBadPage;
  // Acquiring a page again replaces its list, so acquired has at most one group per page and word
  // handles from the earlier call are no longer valid.
  Drop_Page_Words(finder, page);
  const auto& page_words = document->Words(page);
  std::vector<abi::Handle> handles;
  for (std::size_t i = 0; i < page_words.size(); ++i) {
    // A Word stores just its position, not its text. Each sits in its own allocation, so the
    // address registered here holds when finder->words grows.
    auto word = std::make_unique<Word>(Word{finder, page, static_cast<std::int32_t>(i)});
    handles.push_back(Add_Handle(word.get()));
    finder->words.push_back(std::move(word));
  }
  // The caller gets the first word's handle, or 0 for a page without words; the others are reached
  // by index through WordAt. This has to come before handles is moved away below.
  if (words) *words = handles.empty() ? 0 : handles.front();
  if (count) *count = static_cast<std::int32_t>(handles.size());
  finder->acquired.emplace_back(page, std::move(handles));
  // WordAt takes no page number and relies on this one.
  finder->last_page = page;
  return 0;
}

std::int32_t AcquireWordList(abi::Handle finder, std::int32_t page, abi::Handle* words, void*, void*,
                             std::int32_t* count) {
  // A scripted raise is taken before the real work, so a call that fails this way acquires nothing
  // and keeps the words from earlier calls.
  std::int32_t error = Take_Scripted_Raise(TableId::PdModel, abi::pdmodel::AcquireWordList::number);
  if (!error) error = Acquire_Words(finder, page, words, count);
  if (error) return Fail(error);
  return 1;
}

// The index counts within the page acquired last. After acquiring page 2 and then page 5, index 0
// is the first word of page 5; once page 5 is released the answer is 0, even though page 2 is
// still held. An index out of range also gives 0 and raises nothing, so a caller can count up
// until it sees 0.
abi::Handle WordAt(abi::Handle finder_handle, std::int32_t index) {
  WordFinder* finder = Find_Handle<WordFinder>(finder_handle);
  if (!finder) return Fail<abi::Handle>(kErrorBadHandle);
  for (const auto& [page, handles] : finder->acquired)
    if (page == finder->last_page)
      return index >= 0 && index < static_cast<std::int32_t>(handles.size()) ? handles[index] : 0;
  return 0;
}

void ReleaseWordList(abi::Handle finder_handle, std::int32_t page) {
  WordFinder* finder = Find_Handle<WordFinder>(finder_handle);
  if (!finder) return Fail_Void(kErrorBadHandle);
  // Only this page's word handles end; other pages of the same finder stay acquired.
  Drop_Page_Words(finder, page);
}

// Words point back to their finder, so they are dropped page by page before the finder itself
// goes. Drop_Page_Words removes the front group each time, which is what ends the loop.
void DestroyWordFinder(abi::Handle finder_handle) {
  WordFinder* finder = Find_Handle<WordFinder>(finder_handle);
  if (!finder) return Fail_Void(kErrorBadHandle);
  while (!finder->acquired.empty()) Drop_Page_Words(finder, finder->acquired.front().first);
  Handles().Remove(finder_handle);
  // This destroys the finder, so the pointer found above must not be used afterwards.
  std::erase_if(State().word_finders, [&](const auto& f) { return f->handle == finder_handle; });
}

// The word's entry in its document's word list, or nullptr.
const vendral::PageWord* Page_Word(abi::Handle word_handle) {
  const Word* word = Find_Handle<Word>(word_handle);
  // The document is looked up again through the finder's PDF handle on each call. After the
  // document closes, a word still held by a plug-in therefore gives nullptr, although its Word
  // object is still there.
  ViewerDocument* document = word ? Document_Of_Pdf(word->finder->document) : nullptr;
  if (!document) return nullptr;
  const auto& words = document->Words(word->page);
  return word->index < static_cast<std::int32_t>(words.size()) ? &words[word->index] : nullptr;
}

// Size includes the closing zero, the returned length does not. With size 5, a six-letter word is
// cut to its first 4 characters, then the zero, and 4 is returned; with size 1 only the zero is
// written. A missing buffer gives 0 without raising.
std::int32_t WordText(abi::Handle word_handle, char* buffer, std::int32_t size) {
  const vendral::PageWord* word = Page_Word(word_handle);
  if (!word) return Fail(kErrorBadHandle);
  if (!buffer || size <= 0) return 0;
  // 8-bit text: Latin-1 characters as they are, others as "?".
  std::int32_t length = 0;
  for (char32_t c : word->text) {
    if (length + 1 >= size) break;
    buffer[length++] = c < 0x100 ? static_cast<char>(c) : '?';
  }
  buffer[length] = '\0';
  return length;
}

std::uint16_t WordOffset(abi::Handle word_handle) {
  const vendral::PageWord* word = Page_Word(word_handle);
  if (!word) return Fail<std::uint16_t>(kErrorBadHandle);
  return static_cast<std::uint16_t>(word->offset);
}

// A word has exactly one quad: index 0 fills it and answers 1, and another index answers 0 to say
// there are no more.
std::int32_t WordQuad(abi::Handle word_handle, std::int32_t index, abi::FixedQuad* quad) {
  const vendral::PageWord* word = Page_Word(word_handle);
  if (!word) return Fail(kErrorBadHandle);
  if (index != 0 || !quad) return 0;
  const auto& q = word->quad;  // clockwise from the top left: TL, TR, BR, BL
  // The output goes row by row, TL, TR, BL, BR, while the source runs clockwise. That is why q[3]
  // is written before q[2]; keeping the source order would cross the lower corners.
  auto fixed = [](double value) { return abi::Fixed_From_Double(value); };
  *quad = abi::FixedQuad{fixed(q[0].x), fixed(q[0].y), fixed(q[1].x), fixed(q[1].y),
                         fixed(q[3].x), fixed(q[3].y), fixed(q[2].x), fixed(q[2].y)};
  return 1;
}

}  // namespace

// The entry type fixes both the slot and the signature, so a procedure with the wrong parameters
// does not compile. Slots not named here keep the nullptr that Table gave them.
void Fill_PdModel_Table(std::vector<void*>& entries) {
  Set_Entry<abi::pdmodel::PageCount>(entries, PageCount);
  Set_Entry<abi::pdmodel::AcquirePage>(entries, AcquirePage);
  Set_Entry<abi::pdmodel::CreateWordFinder>(entries, CreateWordFinder);
  Set_Entry<abi::pdmodel::WordAt>(entries, WordAt);
  Set_Entry<abi::pdmodel::Permissions>(entries, Permissions);
  Set_Entry<abi::pdmodel::PageNumber>(entries, PageNumber);
  Set_Entry<abi::pdmodel::ReleasePage>(entries, ReleasePage);
  Set_Entry<abi::pdmodel::AcquireWordList>(entries, AcquireWordList);
  Set_Entry<abi::pdmodel::ReleaseWordList>(entries, ReleaseWordList);
  Set_Entry<abi::pdmodel::DestroyWordFinder>(entries, DestroyWordFinder);
  Set_Entry<abi::pdmodel::WordText>(entries, WordText);
  Set_Entry<abi::pdmodel::WordOffset>(entries, WordOffset);
  Set_Entry<abi::pdmodel::WordQuad>(entries, WordQuad);
}

}  // namespace brev::pdfviewer
