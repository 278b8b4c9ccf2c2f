// WYSIWYG_Multiplex's work on the viewer window of the current slot's
// document: moving between hits and annotations, pages, the end of the
// document and selections, all through the viewer's position record.
#include "engine/query/browse/viewer_multiplex.h"

#include <algorithm>
#include <optional>

#include "docviewer/viewer_interface.h"
#include "engine/query/browse/annotations.h"
#include "engine/readers/viewer/document_viewer.h"
#include "winmsg/winmsg.h"

namespace brev::engine {
namespace {

namespace dv = docviewer;

// The host passes these as bare numbers, so a value cannot be changed without breaking its
// callers. A code outside the list reaches the switch's default and leaves the caller's value as
// it was.
enum Viewer_Code : std::int16_t {
  kNextHit = 1, kPreviousHit = 2, kNextAnnotation = 3, kPreviousAnnotation = 4, kAvailability = 5,
  kPageOfPosition = 6, kFirstHit = 7, kInnerWindow = 8, kLastPosition = 9, kSetFlags = 10, kZero = 11,
  kToEnd = 12, kCurrentPosition = 13, kEndReached = 14, kSelectRange = 15
};

std::intptr_t Send(const ViewerDocument& d, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  return winmsg::SendMessage(d.window, message, wparam, lparam);
}

// The viewer's position; none when it reports none.
std::optional<dv::Position_Record> Ask_Position(ViewerDocument& d) {
  dv::Position_Record position;
  // A wparam of 0 asks for the position and fills the record; Move_To sends the same message with
  // 1 to set it.
  if (Send(d, dv::kPosition, 0, reinterpret_cast<std::intptr_t>(&position)) == 0) return std::nullopt;
  // Kept so that kLastPosition can answer later without asking the viewer.
  d.last_position = position.offset;
  return position;
}

// Leaves last_position alone: the new offset is recorded only when Ask_Position next runs.
void Move_To(const ViewerDocument& d, std::int32_t offset) {
  dv::Position_Record target;
  target.offset = offset;
  Send(d, dv::kPosition, 1, reinterpret_cast<std::intptr_t>(&target));
}

// The annotation offsets of the document, deleted ones left out.
std::vector<std::int32_t> Annotation_Offsets() {
  Annotation_Store& store = Current_Annotations();
  if (!store.exists) Load_Document_Annotations();
  std::vector<std::int32_t> offsets;
  for (const Annotation_Position& p : Current_Annotations().positions)
    if ((p.kind & 0xFF) != kAnnotationDeleted) offsets.push_back(p.a);
  // First_After and Last_Before search by halves and need ascending order.
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

// Strictly after: with 6, 30, 37 and a position of 30 the answer is 37, and from 37 there is none,
// so the caller stays on the last hit.
std::optional<std::int32_t> First_After(const std::vector<std::int32_t>& sorted, std::int32_t at) {
  const auto it = std::upper_bound(sorted.begin(), sorted.end(), at);
  if (it == sorted.end()) return std::nullopt;
  return *it;
}

// Strictly before: from 30 in 6, 30, 37 the answer is 6, and from 6 there is none.
std::optional<std::int32_t> Last_Before(const std::vector<std::int32_t>& sorted, std::int32_t at) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), at);
  if (it == sorted.begin()) return std::nullopt;
  return *std::prev(it);
}

}  // namespace

void Viewer_Multiplex(std::int32_t, std::int16_t code, std::int32_t* value) {
  // Handled before the document is looked up, because the flags are global and may be set while no
  // document is open.
  if (code == kSetFlags) {
    Viewer_Flags().text_mode = true;
    Viewer_Flags().full_copy = true;
    return;
  }
  // The shared pointer is copied so the document outlives the messages sent below, even if the
  // slot lets go of it meanwhile.
  const std::shared_ptr<ViewerDocument> document = Reader().viewer;
  if (!document || document->window == 0) return;
  ViewerDocument& d = *document;
  if (code == kInnerWindow) {
    Send(d, dv::kViewerCommand, dv::kCommandInnerWindow, reinterpret_cast<std::intptr_t>(value));
    return;
  }
  // Must come before Ask_Position, which would overwrite the remembered offset.
  if (code == kLastPosition) {
    if (value) *value = d.last_position;
    return;
  }
  const std::optional<dv::Position_Record> position = Ask_Position(d);
  if (!position) return;
  const std::int32_t at = position->offset;
  std::vector<std::int32_t> hits = d.hit_offsets;
  std::sort(hits.begin(), hits.end());
  switch (code) {
    case kNextHit:
      if (const auto target = First_After(hits, at)) Move_To(d, *target);
      break;
    case kPreviousHit:
      if (const auto target = Last_Before(hits, at)) Move_To(d, *target);
      break;
    case kNextAnnotation:
      if (const auto target = First_After(Annotation_Offsets(), at)) Move_To(d, *target);
      break;
    case kPreviousAnnotation:
      if (const auto target = Last_Before(Annotation_Offsets(), at)) Move_To(d, *target);
      break;
    case kAvailability:
      if (value) {
        // With notes at 20 and 40, hits at 6, 30 and 37 and the position at 30, all four bits are
        // set, giving 15; at 37 without notes only 2 remains.
        const std::vector<std::int32_t> notes = Annotation_Offsets();
        *value = (Last_Before(notes, at) ? 8 : 0) | (First_After(notes, at) ? 4 : 0) |
                 (Last_Before(hits, at) ? 2 : 0) | (First_After(hits, at) ? 1 : 0);
      }
      break;
    case kPageOfPosition:
      if (value) {
        // The value is both input and output: -1 asks about the current position, another number
        // is taken as a text offset, and the page replaces it.
        const std::intptr_t page = Send(d, dv::kPageOfPosition, 0, *value == -1 ? at : *value);
        *value = page == -1 ? 1 : static_cast<std::int32_t>(page);
      }
      break;
    case kFirstHit:
      if (!hits.empty()) Move_To(d, hits.front());
      break;
    case kZero:
      if (value) *value = 0;
      break;
    case kToEnd:
      if (position->at_end == 0) Send(d, dv::kGoToEnd, 2, 0);
      break;
    case kCurrentPosition:
      if (value) *value = at;
      break;
    case kEndReached:
      if (value) *value = position->at_end != 0 ? 1 : 0;
      break;
    case kSelectRange:
      // Here value points to an array of numbers, not a single one, and is handed to the viewer as
      // it is.
      if (value) Send(d, dv::kSelectRange, 1, reinterpret_cast<std::intptr_t>(value));
      break;
    default: break;
  }
}

}  // namespace brev::engine
