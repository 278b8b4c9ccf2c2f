// The handles the host gives plug-ins. Each names one live object of one
// kind; a handle is never reused, so one that comes back after its object
// went (or names an object of another kind) is found to be unknown instead of
// reaching freed memory. Print calls check handles from other threads, so
// the table takes a lock.
#pragma once

#include <mutex>
#include <unordered_map>

#include "pdfviewer/plugin_abi.h"

namespace brev::pdfviewer {

enum class Kind { Extension, Callback, Document, PdfDocument, PageView, Page, WordFinder, Word, Window, MenuBar, Menu, MenuItem };

class HandleTable {
 public:
  abi::Handle Add(Kind kind, void* object);
  // The object, or nullptr when the handle is unknown, stale or of another kind.
  void* Find(abi::Handle handle, Kind kind) const;
  void Remove(abi::Handle handle);

 private:
  struct Entry {
    Kind kind;
    void* object;
  };
  mutable std::mutex mutex_;
  std::unordered_map<abi::Handle, Entry> live_;
  abi::Handle next_ = 0x10000;
};

HandleTable& Handles();

// Objects behind handles declare `static constexpr Kind kKind`.
template <typename T>
T* Find_Handle(abi::Handle handle) {
  return static_cast<T*>(Handles().Find(handle, T::kKind));
}
template <typename T>
abi::Handle Add_Handle(T* object) {
  return Handles().Add(T::kKind, object);
}

}  // namespace brev::pdfviewer
