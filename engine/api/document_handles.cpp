/*
 * Makes a host's slot handle and text buffer fit for use: a handle is tested for range before its
 * slot is asked about, and a text of 300 characters is cut to 255 plus the NUL.
 */
#include "engine/api/document_handles.h"

#include <algorithm>
#include <cstring>

#include "engine/frame/errors.h"
#include "engine/readers/frame/document_slots.h"

namespace brev::engine {

bool Switch_To_Handle(std::int32_t handle) {
  if (handle < 1 || handle > kDocumentSlots || !Is_Document_Slot_Open(static_cast<int>(handle))) {
    Raise_Error(kErrorDetailOnly, "Invalid document handle");
    return false;
  }
  Switch_Document_Slot(static_cast<int>(handle));
  return true;
}

void Copy_Host_Text(char* buffer, const std::string& text) {
  if (buffer == nullptr) return;
  const std::size_t length = std::min(text.size(), kHostNameBuffer - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace brev::engine
