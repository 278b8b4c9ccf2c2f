// The one way the engine ends its host process: fatal errors and a full
// instance table. The default ends the process with an ordinary exit, so the
// library's finalisation runs; tests either watch the real exit in a death
// test or install a handler that records the code and throws.
#pragma once

namespace brev::engine {

inline constexpr int kFatalExitCode = 16;

using ProcessExitHandler = void (*)(int code);

ProcessExitHandler Set_Process_Exit_Handler(ProcessExitHandler handler);
// Calls the handler; when a handler returns, the process is ended all the same.
[[noreturn]] void End_Host_Process(int code);

}  // namespace brev::engine
