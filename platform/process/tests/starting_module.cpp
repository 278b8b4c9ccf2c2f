// A module that starts a program and is unloaded while the program runs, as
// a reader module is when the instance that loaded it closes.
#include <cstdint>

#include "process/process.h"

extern "C" __attribute__((visibility("default"))) std::uint32_t Start_Program_In_Its_Folder(const char* program,
                                                                                            std::int32_t* pid) {
  return brev::process::StartProgramInItsFolder(program, 1, pid);
}
