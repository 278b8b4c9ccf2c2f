// Open-document slots and the saving and loading of document contexts.
#include "engine/readers/frame/document_slots.h"

#include <atomic>
#include <string>

#include "engine/frame/errors.h"

namespace brev::engine {

// Keeps several documents open by swapping one live reader state and one live set of parts with
// the copies held per slot. Saving copies the live state into a slot's context, loading copies it
// back, and `current` names the slot the live state belongs to, 0 when there is none.
// Init_Document_Slots has to run first, because it creates slot 1 from the live state, and newly
// taken slots start from that base.
DocumentParts::DocumentParts(const DocumentParts& other) { *this = other; }

// Clones the parts, so a saved context and the live state never share one. Null entries are kept
// because a part is found by its position. Without the self-assignment test, clear() would destroy
// the source before it was copied.
DocumentParts& DocumentParts::operator=(const DocumentParts& other) {
  if (this == &other) return *this;
  parts_.clear();
  parts_.reserve(other.parts_.size());
  for (const auto& part : other.parts_) parts_.push_back(part ? part->Clone() : nullptr);
  return *this;
}

// The counter is shared by the whole process, and Slot<T>() keeps its number in a static, so a
// type has the same index in all DocumentParts. Being atomic, it gives distinct numbers to types
// first used on different threads.
std::size_t DocumentParts::NextSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

DocumentSlotTable& Document_Slots() { return State().Part<DocumentSlotTable>(); }

void Save_Document_Context(Document_Context& context) {
  context.reader = Reader();
  context.parts = Document_Slots().live;
}

void Load_Document_Context(const Document_Context& context) {
  Reader() = context.reader;
  Document_Slots().live = context.parts;
}

void Init_Document_Slots() {
  DocumentSlotTable& table = Document_Slots();
  // Index 0 stays unused, as slots count from 1. Reference -1 marks a slot without a document, and
  // window 0 one without a viewer.
  for (int i = 1; i <= kDocumentSlots; ++i) {
    table.contexts[static_cast<std::size_t>(i)].reset();
    table.references[static_cast<std::size_t>(i)] = -1;
    table.windows[static_cast<std::size_t>(i)] = 0;
  }
  table.contexts[1] = std::make_shared<Document_Context>();
  table.references[1] = 0;
  Save_Document_Context(*table.contexts[1]);
  table.current = 1;
}

void Free_Base_Document_Context() {
  DocumentSlotTable& table = Document_Slots();
  table.contexts[1].reset();
  table.current = 0;
}

void Save_Slot_Context(int n) {
  DocumentSlotTable& table = Document_Slots();
  if (n >= 1 && n <= kDocumentSlots && table.contexts[static_cast<std::size_t>(n)])
    Save_Document_Context(*table.contexts[static_cast<std::size_t>(n)]);
}

std::int16_t Take_Document_Slot(std::int32_t reference) {
  DocumentSlotTable& table = Document_Slots();
  // The outgoing document must be saved before slot 1's context is loaded over the live state
  // below.
  if (table.current != 0) Save_Slot_Context(table.current);
  table.current = 0;
  int slot = 0;
  // Searches from the top down and stops at 2, so the base slot is never handed out: the first
  // document gets 24, the next 23. When all are taken the result is 0, and `current` stays 0 too.
  for (int i = kDocumentSlots; i >= 2; --i) {
    if (!table.contexts[static_cast<std::size_t>(i)]) {
      slot = i;
      break;
    }
  }
  if (slot == 0) {
    Raise_Error(kErrorInterrupted, "Maximum documents already browsed");
    return 0;
  }
  const auto s = static_cast<std::size_t>(slot);
  table.contexts[s] = std::make_shared<Document_Context>();
  table.references[s] = reference;
  table.windows[s] = 0;
  if (table.contexts[1]) Load_Document_Context(*table.contexts[1]);
  table.current = slot;
  return static_cast<std::int16_t>(slot);
}

// On a bad or empty slot the live state and `current` stay as they were; only the save has
// happened by then.
void Switch_Document_Slot(int n) {
  DocumentSlotTable& table = Document_Slots();
  if (n == table.current) return;
  if (table.current != 0) Save_Slot_Context(table.current);
  if (n < 1 || n > kDocumentSlots || !table.contexts[static_cast<std::size_t>(n)]) {
    Raise_Internal_Error("HRSWITCH-05  C=" + std::to_string(table.current) + " N=" + std::to_string(n));
    return;
  }
  Load_Document_Context(*table.contexts[static_cast<std::size_t>(n)]);
  table.current = n;
}

void Release_Document_Slot(int n) {
  if (n < 1 || n > kDocumentSlots) return;
  // Leaves the slot before emptying it, so the live state goes back to the base document. Slot 1
  // itself can be switched to here but is not released.
  Switch_Document_Slot(1);
  DocumentSlotTable& table = Document_Slots();
  const auto s = static_cast<std::size_t>(n);
  if (n == 1) return;
  table.references[s] = -1;
  table.windows[s] = 0;
  table.contexts[s].reset();
}

bool Is_Document_Slot_Open(int n) {
  return n >= 1 && n <= kDocumentSlots && Document_Slots().contexts[static_cast<std::size_t>(n)] != nullptr;
}

std::int32_t Get_Slot_Document_Number(int n) {
  return n >= 1 && n <= kDocumentSlots ? Document_Slots().references[static_cast<std::size_t>(n)] : -1;
}

void Set_Slot_Viewer_Window(int n, std::int32_t window) {
  if (n >= 1 && n <= kDocumentSlots) Document_Slots().windows[static_cast<std::size_t>(n)] = window;
}

int Find_Slot_By_Viewer_Window(std::int32_t window) {
  if (window == 0) return 0;
  for (int i = 1; i <= kDocumentSlots; ++i)
    if (Document_Slots().windows[static_cast<std::size_t>(i)] == window) return i;
  return 0;
}

}  // namespace brev::engine
