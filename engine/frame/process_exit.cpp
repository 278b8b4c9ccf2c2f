/*
 * Keeps one process-wide handler that receives the exit code first, and ends the process when that
 * handler returns or is null.
 */
#include "engine/frame/process_exit.h"

#include <cstdlib>
#include <utility>

namespace brev::engine {

namespace {
ProcessExitHandler g_handler = nullptr;
}

ProcessExitHandler Set_Process_Exit_Handler(ProcessExitHandler handler) {
  return std::exchange(g_handler, handler);
}

void End_Host_Process(int code) {
  if (g_handler != nullptr) g_handler(code);
  std::exit(code);
}

}  // namespace brev::engine
