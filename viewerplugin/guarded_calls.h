// Host calls whose failure the plug-in survives: each runs inside an
// exception frame of the host and turns a raised error into false (or 0)
// and the host's code in `error`, which is left alone when nothing is raised.
// Also the print worker, which answers before the host prints.
#pragma once

#include <cstdint>

#include "host_calls.h"

namespace brev::fennick {

bool GuardedAcquireWordList(abi::Handle finder, std::int32_t page, abi::Handle* words, void* reserved1,
                            void* reserved2, std::int32_t* count, std::int32_t* error);
bool GuardedCopySelection(abi::Handle viewerDoc, std::int32_t* error);
// The new item of the named menu, or 0.
abi::Handle AddMenuItem(const char* menuName, const char* title, const char* itemName,
                        abi::MenuExecuteProc procedure, std::int32_t* error);

// Has the host print the document from a thread of its own; nobody waits for it.
void StartPrintThread(abi::Handle viewerDoc);

}  // namespace brev::fennick
