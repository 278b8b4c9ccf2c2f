/*
 * Maps handles to live objects under a lock, checking the kind at each lookup; numbers rise by 4
 * from 0x10000, so the first handle is 0x10004.
 */
#include "handles.h"

namespace brev::pdfviewer {

abi::Handle HandleTable::Add(Kind kind, void* object) {
  std::lock_guard lock(mutex_);
  next_ += 4;
  live_.emplace(next_, Entry{kind, object});
  return next_;
}

void* HandleTable::Find(abi::Handle handle, Kind kind) const {
  std::lock_guard lock(mutex_);
  auto found = live_.find(handle);
  return found != live_.end() && found->second.kind == kind ? found->second.object : nullptr;
}

void HandleTable::Remove(abi::Handle handle) {
  std::lock_guard lock(mutex_);
  live_.erase(handle);
}

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

}  // namespace brev::pdfviewer
