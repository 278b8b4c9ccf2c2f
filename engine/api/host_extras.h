// Small services for hosts without pointers or system calls: memory copies,
// file tests, a clipboard text built line by line, and the drag of a file
// out of the host's window. Clipboard and drag need the desktop, which a
// host with a desktop installs (Set_Desktop_Services); the engine has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// The desktop's clipboard (OEM text, its length) and file drag (the file's
// name as the engine names it; returns when the drag ends).
typedef void (*Ombrel_Clipboard_Setter)(const char* oem_text, int32_t length);
typedef void (*Ombrel_File_Dragger)(const char* file_name);
void Set_Desktop_Services(Ombrel_Clipboard_Setter clipboard, Ombrel_File_Dragger dragger);

int32_t GlobalHandleToString(intptr_t handle, char* destination, int16_t count);
void MoveMem(const void* source, void* destination, int32_t count);
intptr_t VarPtr(intptr_t address);
void locallock(int32_t value);
void ExistOnPath(char* name, char* message_buffer);
int32_t ExistFile(const char* name, char* message_buffer);
void Ensure_Directory_Exists(const char* path);
void ClipBoardAccess(int16_t command, const char* text, char* message_buffer);
void BeginDragDrop(const char* file_list);
}

namespace brev::engine {

// Blocks of "global memory" the engine hands to hosts by handle (the
// clipboard text); only these can be read back through their handle.
intptr_t Global_Alloc(std::size_t size);
bool Global_Resize(intptr_t handle, std::size_t size);
// The block's bytes, or nullptr for a handle not handed out.
std::vector<char>* Global_Block(intptr_t handle);
void Global_Free(intptr_t handle);

}  // namespace brev::engine
