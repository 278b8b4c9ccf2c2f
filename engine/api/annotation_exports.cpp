/*
 * Lets the host read, edit and write back the annotations of an open document. A call with a
 * handle first switches to that slot, whose store is then the current one; Loaded_Annotations
 * fills it from the file when needed, edits mark it changed, and the write-back saves it only
 * then. Entries count from 1, and setting entry 0 adds a new one. The export that sets a note's
 * text takes no handle, so it marks whichever store is current.
 */
#include "engine/api/annotation_exports.h"

#include <algorithm>
#include <cstring>

#include "engine/api/api_services.h"
#include "engine/api/document_handles.h"
#include "engine/frame/database_state.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/document_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/multiplex.h"
#include "engine/query/browse/annotations.h"

namespace brev::engine {
namespace {

// The annotations of the slot are looked up once per open.
Annotation_Store& Loaded_Annotations() {
  // An empty base_name is the mark of a store not yet read; once it is set, later calls use the
  // store in memory and keep its edits.
  Annotation_Store& store = Current_Annotations();
  if (store.base_name.empty()) Load_Document_Annotations();
  return store;
}

// Reading passes 1 as the lowest index, setting passes 0 so that an entry can be added: with 2
// entries, a read takes 1 to 2 and a set 0 to 2. Load the store first, or the count is that of an
// unread one.
bool Check_Index(std::int32_t index, std::int32_t lowest) {
  const auto count = static_cast<std::int32_t>(Current_Annotations().positions.size());
  if (index >= lowest && index <= count) return true;
  Raise_Error(kErrorDetailOnly, "Invalid annotation index " + std::to_string(index));
  return false;
}

// Code 103: found document n's annotations become the current ones (the
// current ones written first when changed); its annotation file's name goes
// to the host's buffer.
void Load_Found_Document_Annotations(intptr_t* p1, intptr_t* p2) {
  // p1 points to the document number itself, while p2 points to an integer that holds the address
  // of the host's buffer.
  const auto n = static_cast<std::int32_t>(p1 ? *p1 : 0);
  char* buffer = p2 ? reinterpret_cast<char*>(*p2) : nullptr;
  const auto& fetch = Store_Neighbours().Fetch_Found_Document;
  const std::optional<FoundDocument> found = fetch ? fetch(n) : std::nullopt;
  if (!found) {
    Raise_Error(kErrorDetailOnly, "Invalid document number " + std::to_string(n));
    return;
  }
  Annotation_Store& store = Current_Annotations();
  // Must come before the load below, which replaces the store and any unsaved edits in it.
  if (store.changed) Save_Annotation_File();
  if (store.changed) return;  // not written: the edits stay
  Load_Document_Annotations_Of(Record_Name(found->record));
  Copy_Host_Text(buffer, store.base_name + ".ANN");
  store.changed = false;
}

}  // namespace

void Register_Annotation_Codes() {
  Register_Multiplex_Code(103, Load_Found_Document_Annotations);
}

}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Get_Annotation_Index_Page(int32_t handle, int16_t* count, char* page, char* graphic,
                                          char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // The outputs are cleared before the handle is checked, so a bad handle leaves the host a zero
    // count and a blank page.
    if (count) *count = 0;
    if (page) std::memset(page, 0, kAnnotationIndexPage);
    Copy_Host_Text(graphic, "");
    if (!Switch_To_Handle(handle)) return;
    const Annotation_Store& store = Loaded_Annotations();
    Copy_Host_Text(graphic, store.graphic_name);
    if (!store.exists) return;
    if (count) *count = static_cast<int16_t>(store.positions.size());
    if (page && !store.positions.empty())
      std::memcpy(page, store.positions.data(), store.positions.size() * sizeof(Annotation_Position));
  });
}

extern "C" void Get_Annotation_Entry(int32_t handle, int16_t index, Annotation_Item* entry, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (entry == nullptr || !Switch_To_Handle(handle)) return;
    Loaded_Annotations();
    if (!Check_Index(index, 1)) return;
    const Annotation_Store& store = Current_Annotations();
    // Positions and bodies run in parallel and count from 0: index 3 reads element 2 of both.
    entry->position = store.positions[index - 1];
    entry->body = store.bodies[index - 1];
  });
}

extern "C" void Set_Annotation_Entry(int32_t handle, int16_t index, const Annotation_Item* entry,
                                     char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (entry == nullptr || !Switch_To_Handle(handle)) return;
    // Read the file first, so a save keeps the annotations already there.
    Annotation_Store& store = Loaded_Annotations();
    if (!Check_Index(index, 0)) return;
    // Only the low byte of kind decides whether this is a note, whatever the higher bits hold. A
    // refused body returns before the store is touched, so nothing is marked changed.
    if ((entry->position.kind & 0xFF) == kAnnotationNote && !Check_Note_Body(entry->body)) return;
    if (!store.exists) Init_Annotation_Store();
    store.changed = true;
    if (index == 0) {
      Add_Annotation_Entry(entry->position, entry->body);
      return;
    }
    store.positions[index - 1] = entry->position;
    store.bodies[index - 1] = entry->body;
  });
}

extern "C" int32_t Get_Annotations_Changed_Status(int32_t handle, char* file, char* message_buffer) {
  int32_t changed = 0;
  Export_Call(message_buffer, [&] {
    Copy_Host_Text(file, "");
    if (!Switch_To_Handle(handle)) return;
    const Annotation_Store& store = Loaded_Annotations();
    Copy_Host_Text(file, store.base_name + ".ANN");
    // Changed is reported as -1, not 1; a handle that cannot be switched to leaves 0.
    changed = store.changed ? -1 : 0;
  });
  return changed;
}

extern "C" void Write_Back_Annotations(int32_t handle, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // Reads no file: a store without changes has nothing to write.
    if (Switch_To_Handle(handle) && Current_Annotations().changed) Save_Annotation_File();
  });
}

// The two text exports work on the host's copy of an entry; their message
// reaches no caller.
extern "C" void Get_Annotation_Entry_Text(const Annotation_Item* entry, char* text, char*) {
  Export_Call(nullptr, [&] {
    if (entry == nullptr || text == nullptr) return;
    // The text begins at text[1], and text[0] is never written. A refused body leaves an empty
    // string there.
    text[1] = '\0';
    if (!Check_Note_Body(entry->body)) return;
    std::size_t at = 1;
    // Each CR grows into CR LF: the note "a", CR, "b" fills text[1] to text[4] and the NUL lands
    // in text[5]. The host's buffer needs room for this growth.
    for (char c : Note_Text(entry->body)) {
      text[at++] = c;
      if (c == '\r') text[at++] = '\n';
    }
    text[at] = '\0';
  });
}

extern "C" void Set_Annotation_Entry_Text(Annotation_Item* entry, const char* text, char*) {
  Export_Call(nullptr, [&] {
    if (entry == nullptr) return;
    // The slot's file is read first: its reading would drop the text's pages.
    Annotation_Store& store = Loaded_Annotations();
    if (!Check_Note_Body(entry->body)) return;
    if (!store.exists) Init_Annotation_Store();
    store.changed = true;
    // Undoes the CR LF pairs of the text export by dropping each LF and keeping the CR. A null
    // text sets an empty note.
    std::string kept;
    for (const char* c = text ? text : ""; *c; ++c)
      if (*c != '\n') kept += *c;
    Set_Note_Text(entry->body, kept);
  });
}
