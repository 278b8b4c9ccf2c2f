/*
 * Opens documents in numbered slots and serves their lines, time stamps and hit lines to the host.
 * An open takes a slot, runs the reader, then reports line count, format and path; the slot number
 * it returns is the handle for later calls. Those calls first switch to the handle's slot, because
 * the reader functions work on the current document and take no handle. Closing releases the
 * document and then its slot.
 */
#include "engine/api/browse_exports.h"

#include <algorithm>
#include <string>

#include "engine/api/document_handles.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/instances.h"
#include "engine/frame/short_strings.h"
#include "engine/query/browse/annotations.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/browse/result_restrictions.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {
namespace {

void Report_Open(std::int16_t slot, std::int32_t* lines, std::int16_t* format, char* name) {
  const std::int32_t count = Document_Line_Count();
  if (lines) *lines = count;
  // A negative count carries a viewer window instead of a number of lines: -500 records window 500
  // for the slot, and the host still receives -500.
  if (count < 0) Set_Slot_Viewer_Window(slot, -count);
  if (format) *format = Document_Format();
  Copy_Host_Text(name, Document_Path());
  // An empty store makes the annotation exports read the new document's file instead of showing
  // what the slot held before.
  Current_Annotations() = Annotation_Store{};
}

// Runs an open in a fresh slot; a failure frees the slot and is the result.
template <class Open>
std::int16_t Open_In_Slot(std::int32_t reference, std::int32_t* lines, std::int16_t* format, char* name, Open open) {
  const std::int16_t slot = Take_Document_Slot(reference);
  // No slot could be taken, so there is nothing to release; the host gets -1.
  if (slot == 0) return -1;
  const std::int16_t result = open();
  if (result != 0) {
    Release_Document_Slot(slot);
    return result;
  }
  Report_Open(slot, lines, format, name);
  return slot;
}

// The name as given, without the index folder in front, then both upper-cased.
std::int32_t Indexed_Number_Of(const std::string& name) {
  const std::size_t folder = Database().database_folder.size();
  for (const std::string& candidate : {name, Upper_Case_String(name)}) {
    if (std::int32_t d = Find_Document_By_Name(candidate)) return d;
    // Only a name with a colon as its second character loses the folder, and the cut goes by the
    // folder's length: with an 8-character folder, C:\DOCS\A.TXT is also sought as A.TXT. Both
    // forms are tried as given before the upper-cased ones.
    if (candidate.size() > 1 && candidate[1] == ':' && candidate.size() > folder)
      if (std::int32_t d = Find_Document_By_Name(candidate.substr(folder))) return d;
  }
  return 0;
}

std::int16_t Open_Unfound_Worker(const std::string& file_name, std::int32_t* lines, std::int16_t* format, char* name) {
  const std::string wanted(Cut_Short(file_name));
  // A name found in the index opens by its number, passed negated (7 goes in as -7); 0 means not
  // indexed, and the file is opened by name.
  if (const std::int32_t d = Indexed_Number_Of(wanted))
    return Open_In_Slot(1, lines, format, name, [&] { return Open_Indexed_Document(-d, true, 1, 0); });
  return Open_In_Slot(1, lines, format, name, [&] { return Open_Unindexed_Document(wanted); });
}

}  // namespace

void Close_Document_Worker(std::int32_t handle) {
  if (!Switch_To_Handle(handle)) return;
  // Acts on the current document, so it relies on the switch above having succeeded.
  Release_Document();
  Release_Document_Slot(static_cast<int>(handle));
}

}  // namespace brev::engine

using namespace brev::engine;

extern "C" int16_t Open_Document(int32_t n, int16_t hits, int32_t* lines, int16_t* format, char* name,
                                 char* message_buffer) {
  std::int16_t result = 0;
  Export_Call(message_buffer, [&] {
    // Number 0 stands for the database's front page, which is opened by name rather than from the
    // found documents.
    if (n == 0) {
      result = Open_Unfound_Worker(Database().front_page, lines, format, name);
      // For the front page alone, -3 is reported as the general failure -1.
      if (result == -3) result = -1;
      return;
    }
    result = Open_In_Slot(n, lines, format, name, [&] { return Open_Found_Document(n, hits != 0); });
  });
  return result;
}

extern "C" int16_t Open_Unfound_Document(const char* file_name, int32_t* lines, int16_t* format, char* name,
                                         char* message_buffer) {
  std::int16_t result = 0;
  // A null file name is treated as an empty one.
  Export_Call(message_buffer, [&] { result = Open_Unfound_Worker(file_name ? file_name : "", lines, format, name); });
  return result;
}

extern "C" void Close_Document(int32_t handle, char* message_buffer) {
  Export_Call(message_buffer, [&] { Close_Document_Worker(handle); });
}

extern "C" int32_t Get_Document_Time_Stamp(int32_t handle, char* message_buffer) {
  std::int32_t stamp = 0;
  Export_Call(message_buffer, [&] {
    if (Switch_To_Handle(handle)) stamp = Get_Current_Document_Time_Stamp(Reader());
  });
  return stamp;
}

extern "C" int32_t Get_Line_With_Hit_After(int32_t handle, int32_t line, char* message_buffer) {
  // Stays 0 when the handle cannot be switched to.
  std::int32_t found = 0;
  Export_Call(message_buffer, [&] {
    if (Switch_To_Handle(handle)) found = Next_Hit_Line(line);
  });
  return found;
}

extern "C" int32_t Get_Line_With_Hit_Before(int32_t handle, int32_t line, char* message_buffer) {
  std::int32_t found = 0;
  Export_Call(message_buffer, [&] {
    if (Switch_To_Handle(handle)) found = Previous_Hit_Line(line);
  });
  return found;
}

extern "C" void Get_Document_Line(int32_t handle, int32_t line, char* text, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (text) text[0] = '\0';
    // A document with a negative count is shown in a viewer window and has no lines to read here,
    // so the text stays empty.
    if (!Switch_To_Handle(handle) || Document_Line_Count() < 0) return;
    std::string read = Read_Document_Line(line);
    // NUL would end the host's string early.
    std::replace(read.begin(), read.end(), '\0', '\x01');
    Copy_Host_Text(text, read);
  });
}

extern "C" void Set_Maximum_Found_Documents(int32_t limit, char* message_buffer) {
  Export_Call(message_buffer, [&] { Set_Maximum_Found_Documents_Worker(limit); });
}
