// Small services for hosts without pointers or system calls: memory copies,
// file tests, a clipboard text built line by line, and the drag of a file
// out of the host's window. Clipboard and drag need the desktop, which a
// host with a desktop installs (Set_Desktop_Services); the engine has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// The drop objects of the drag under way (engine/query/stores/file_drop.h),
// as the desktop's drag consults them; each call is handed `objects` back.
// Results are the objects' own (S_OK 0, DRAGDROP_S_DROP, DV_E_FORMATETC …).
typedef struct Ombrel_Drag_Objects {
  void* objects;
  // The drop source: escape pressed (-1 or 0) and the key state (MK_ flags);
  // then the effect the target took (DROPEFFECT_ flags): whether the drag
  // shows its own cursors (DRAGDROP_S_USEDEFAULTCURSORS when not).
  int32_t (*query_continue_drag)(void* objects, int32_t escape_pressed, uint32_t key_state);
  int32_t (*give_feedback)(void* objects, uint32_t effect);
  // The formats the data object's enumerator lists, in its order (up to
  // `capacity`); their count.
  int32_t (*offered_formats)(void* objects, uint16_t* formats, int32_t capacity);
  int32_t (*query_get_data)(void* objects, uint16_t format, uint32_t medium);
  // *size: in the block's size, out the data's; the data is copied only when
  // it fits.
  int32_t (*get_data)(void* objects, uint16_t format, uint32_t medium, uint8_t* block, int32_t* size);
} Ombrel_Drag_Objects;

// The desktop's clipboard (OEM text, its length) and file drag (the drag's
// drop objects, valid until it returns; returns when the drag ends).
typedef void (*Ombrel_Clipboard_Setter)(const char* oem_text, int32_t length);
typedef void (*Ombrel_File_Dragger)(const Ombrel_Drag_Objects* drag);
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
