// Open-document slots: 24 per instance, slot 1 the base state. Each slot
// keeps the whole Document_Context of its document (the reader state and the
// typed parts later units attach: browse state, hit list, annotations), so
// several documents stay open by swapping contexts in and out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

inline constexpr int kDocumentSlots = 24;

// The parts of a document's context other than the reader state; each unit
// that keeps per-document state declares a copyable struct and reaches it
// through Document_Part<T>() of the current context.
class DocumentParts {
 public:
  DocumentParts() = default;
  DocumentParts(const DocumentParts& other);
  DocumentParts& operator=(const DocumentParts& other);

  template <class T>
  T& Get() {
    const std::size_t slot = Slot<T>();
    if (slot >= parts_.size()) parts_.resize(slot + 1);
    if (!parts_[slot]) parts_[slot] = std::make_unique<T>();
    return static_cast<T&>(*parts_[slot]);
  }

 private:
  static std::size_t NextSlot();
  template <class T>
  static std::size_t Slot() {
    static const std::size_t slot = NextSlot();
    return slot;
  }
  std::vector<std::unique_ptr<StatePartBase>> parts_;
};

struct Document_Context {
  ReaderState reader;
  DocumentParts parts;
};

struct DocumentSlotTable : StatePart<DocumentSlotTable> {
  std::array<std::shared_ptr<Document_Context>, kDocumentSlots + 1> contexts{};  // index 1..24
  std::array<std::int32_t, kDocumentSlots + 1> references{};
  std::array<std::int32_t, kDocumentSlots + 1> windows{};
  int current = 0;
  DocumentParts live;  // the parts of the current document
};

DocumentSlotTable& Document_Slots();
template <class T>
T& Document_Part() {
  return Document_Slots().live.Get<T>();
}

void Init_Document_Slots();
void Free_Base_Document_Context();
std::int16_t Take_Document_Slot(std::int32_t reference);
void Switch_Document_Slot(int n);
void Release_Document_Slot(int n);
bool Is_Document_Slot_Open(int n);
std::int32_t Get_Slot_Document_Number(int n);
void Set_Slot_Viewer_Window(int n, std::int32_t window);
int Find_Slot_By_Viewer_Window(std::int32_t window);
void Save_Slot_Context(int n);
void Save_Document_Context(Document_Context& context);
void Load_Document_Context(const Document_Context& context);

}  // namespace brev::engine
