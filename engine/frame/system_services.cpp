/*
 * Wraps malloc and free so that a failed allocation is posted as an engine error.
 */
#include "engine/frame/system_services.h"

#include <cstdlib>

#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"

namespace brev::engine {

void Alloc_Mem(void*& pointer, std::size_t bytes) {
  // malloc(0) may return null, which would be reported as a lack of memory.
  pointer = std::malloc(bytes == 0 ? 1 : bytes);
  if (pointer == nullptr) Post_Error(kErrorInsufficientMemory, "");
}

void Free_Mem(void*& pointer) {
  if (pointer == nullptr) return;
  std::free(pointer);
  pointer = nullptr;
}

void Ensure_Com() { State().com_initialised = true; }

std::string File_Version_Text(std::string_view) { return {}; }

}  // namespace brev::engine
