/*
 * Gives hosts memory, file, clipboard and drag services they cannot reach themselves. Clipboard
 * text is collected in a block from the process-wide handle table, while its handle and length are
 * kept per instance; at the end it goes to the clipboard function the host installed. A drag
 * builds its data object on the stack and passes the installed dragger a table of callbacks that
 * forward to that object. Set_Desktop_Services must therefore run before either can reach the
 * desktop.
 */
#include "engine/api/host_extras.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/api/document_handles.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/files.h"
#include "engine/frame/instances.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/stores/file_drop.h"

namespace brev::engine {
namespace {

// Both the first size of the clipboard block and the amount it grows by, in bytes.
constexpr std::size_t kClipboardStep = 2048;

struct Desktop {
  Ombrel_Clipboard_Setter clipboard = nullptr;
  Ombrel_File_Dragger dragger = nullptr;
};
Desktop& Desktop_Services() {
  static Desktop desktop;
  return desktop;
}

// Handles count upwards and are not reused, so a freed handle finds nothing instead of someone
// else's block. They start above 0, which leaves 0 free to mean "no block".
struct Global_Blocks {
  std::map<intptr_t, std::vector<char>> blocks;
  intptr_t next = 0x1000;
};
Global_Blocks& Blocks() {
  static Global_Blocks blocks;
  return blocks;
}

// The clipboard text being built: its block and length (per instance).
struct Clipboard_Text : StatePart<Clipboard_Text> {
  intptr_t block = 0;
  std::size_t length = 0;
};

// The drop objects as the desktop's drag reaches them: `objects` is the
// drag's data object. The drop source keeps nothing between calls, and each
// listing of the formats walks an enumerator the data object gives out.
const drop::Drop_Data& Data_Object(void* objects) { return *static_cast<const drop::Drop_Data*>(objects); }

drop::Format Format_Of(std::uint16_t format, std::uint32_t medium) {
  drop::Format asked;
  asked.format = format;
  asked.medium = medium;
  return asked;
}

int32_t Query_Continue_Drag(void*, int32_t escape_pressed, uint32_t key_state) {
  return drop::Drop_Source::Query_Continue_Drag(escape_pressed != 0, key_state);
}

int32_t Give_Feedback(void*, uint32_t) { return drop::Drop_Source::Give_Feedback(); }

// Asks for one format at a time and tests the count first, so the host's array is not overrun. A
// capacity of zero or less gives 0, as does a data object that refuses to enumerate.
int32_t Offered_Formats(void* objects, uint16_t* formats, int32_t capacity) {
  drop::Format_Enumerator listed;
  if (Data_Object(objects).Enum_Format(drop::kDirectionGet, listed) != drop::kOk) return 0;
  std::vector<drop::Format> entries;
  while (static_cast<int32_t>(entries.size()) < capacity) {
    if (listed.Next(1, entries, nullptr) != drop::kOk) break;
  }
  for (std::size_t k = 0; k < entries.size(); ++k) formats[k] = entries[k].format;
  return static_cast<int32_t>(entries.size());
}

int32_t Query_Get_Data(void* objects, uint16_t format, uint32_t medium) {
  return Data_Object(objects).Query_Get_Data(Format_Of(format, medium));
}

int32_t Get_Data(void* objects, uint16_t format, uint32_t medium, uint8_t* block, int32_t* size) {
  std::vector<std::uint8_t> data;
  const drop::Result result = Data_Object(objects).Get_Data(Format_Of(format, medium), data);
  if (result != drop::kOk || size == nullptr) return result;
  // The capacity must be read before *size is overwritten. With 300 bytes of data and *size at
  // 100, the caller gets *size 300, an untouched block and still the success result, so it has to
  // compare sizes. A null block just asks for the size.
  const int32_t capacity = *size;
  *size = static_cast<int32_t>(data.size());
  if (block != nullptr && capacity >= *size) std::memcpy(block, data.data(), data.size());
  return result;
}

}  // namespace

intptr_t Global_Alloc(std::size_t size) {
  Global_Blocks& table = Blocks();
  const intptr_t handle = table.next++;
  table.blocks[handle].assign(size, '\0');
  return handle;
}

// Growth is filled with zeros and shrinking cuts the tail. The bytes may move, so a data() pointer
// taken earlier must be fetched again.
bool Global_Resize(intptr_t handle, std::size_t size) {
  std::vector<char>* block = Global_Block(handle);
  if (block == nullptr) return false;
  block->resize(size, '\0');
  return true;
}

// The vector's address stays good while other blocks come and go, because map nodes do not move;
// it ends with Global_Free of this handle.
std::vector<char>* Global_Block(intptr_t handle) {
  Global_Blocks& table = Blocks();
  const auto it = table.blocks.find(handle);
  return it == table.blocks.end() ? nullptr : &it->second;
}

// Freeing an unknown handle, 0 included, does nothing.
void Global_Free(intptr_t handle) { Blocks().blocks.erase(handle); }

}  // namespace brev::engine

using namespace brev::engine;

// Replaces both services at once: a null argument removes the one installed before.
extern "C" void Set_Desktop_Services(Ombrel_Clipboard_Setter clipboard, Ombrel_File_Dragger dragger) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Desktop_Services() = Desktop{clipboard, dragger};
}

extern "C" int32_t GlobalHandleToString(intptr_t handle, char* destination, int16_t count) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  const std::vector<char>* block = Global_Block(handle);
  if (block == nullptr || destination == nullptr || count <= 0) return 0;
  // Copies the smaller of count and the block's size and adds no terminator: a count of 10 on a
  // 2048-byte block gives its first 10 bytes.
  std::memcpy(destination, block->data(), std::min<std::size_t>(static_cast<std::size_t>(count), block->size()));
  return 0;  // the block is unlocked again
}

// Uses the low 16 bits of count, so 65535 is the longest move and 65536 moves nothing. The two
// ranges may overlap, hence memmove.
extern "C" void MoveMem(const void* source, void* destination, int32_t count) {
  const auto bytes = static_cast<std::size_t>(static_cast<std::uint16_t>(count & 0xFFFF));
  if (source != nullptr && destination != nullptr && bytes > 0) std::memmove(destination, source, bytes);
}

extern "C" intptr_t VarPtr(intptr_t address) { return address; }

extern "C" void locallock(int32_t) {}

// The name buffer is input and result in one: it receives the full name found by the search, or
// empty text when there is none.
extern "C" void ExistOnPath(char* name, char* message_buffer) {
  (void)message_buffer;  // the message is dropped
  Export_Call(nullptr, [&] {
    if (name == nullptr) return;
    std::string full;
    if (!Search_File(Cut_Short(name), full)) full.clear();
    Copy_Host_Text(name, full);
  });
}

// Answers -1 for true and 0 for false. A blank name is answered 0 without a file test.
extern "C" int32_t ExistFile(const char* name, char* message_buffer) {
  (void)message_buffer;
  int32_t exists = 0;
  Export_Call(nullptr, [&] {
    const std::string trimmed = Trim_Blanks(Cut_Short(name ? name : ""));
    exists = !trimmed.empty() && File_Exists(trimmed) ? -1 : 0;
  });
  return exists;
}

// No frame: a failure stays in the message area until the next call.
extern "C" void Ensure_Directory_Exists(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Ensure_Directory_Path(std::string(Cut_Short(path ? path : "")));
}

// Command 1 starts a new text, 2 adds a line, and 3 hands the text to the desktop; other values do
// nothing.
extern "C" void ClipBoardAccess(int16_t command, const char* text, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Clipboard_Text& clip = State().Part<Clipboard_Text>();
    if (command == 1) {
      // A text that was begun but not handed over is dropped here, or its block would stay in the
      // table.
      if (clip.block != 0) Global_Free(clip.block);
      clip.block = Global_Alloc(kClipboardStep);
      clip.length = 0;
      return;
    }
    std::vector<char>* block = Global_Block(clip.block);
    // Without a command 1 first there is no block to work on.
    if (block == nullptr || (command != 2 && command != 3)) return;
    if (command == 2) {
      const std::string line(Cut_Short(text ? text : ""));
      while (clip.length + line.size() + 3 > block->size()) block->resize(block->size() + kClipboardStep, '\0');
      std::memcpy(block->data() + clip.length, line.data(), line.size());
      // Three bytes: CR, LF and the literal's own zero, which length leaves out. After "AB" as
      // first line the length is 4 and the zero sits at index 4, where the next line overwrites
      // it. The growth test above counts the same three bytes.
      std::memcpy(block->data() + clip.length + line.size(), "\r\n", 3);
      clip.length += line.size() + 2;
      return;
    }
    const Desktop& desktop = Desktop_Services();
    // The block and its length are kept on this error, so command 3 can be repeated once a
    // clipboard is installed.
    if (desktop.clipboard == nullptr) {
      Raise_Error(kErrorDetailOnly, "No desktop clipboard");
      return;
    }
    desktop.clipboard(block->data(), static_cast<int32_t>(clip.length));
    // The block now belongs to the clipboard.
    Global_Free(clip.block);
    clip.block = 0;
    clip.length = 0;
  });
}

// The drag's objects live for this call; the desktop's drag consults them
// until it returns.
extern "C" void BeginDragDrop(const char* file_list) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  drop::Drop_Data data(file_list ? file_list : "");
  const Desktop& desktop = Desktop_Services();
  if (desktop.dragger == nullptr || data.File_Name().empty()) return;
  const Ombrel_Drag_Objects objects{&data,           &Query_Continue_Drag, &Give_Feedback,
                                    &Offered_Formats, &Query_Get_Data,      &Get_Data};
  // The engine lock is held until the dragger returns, so exports on other threads that need it
  // wait for the whole drag.
  desktop.dragger(&objects);
}
