/*
 * Gives C hosts names, records, formats, pages and hit context by wrapping the engine's workers.
 * Each export runs its work as a lambda inside Export_Call, together with the host's message
 * buffer. Texts go back through Copy_Host_Text, so a host's text buffer needs 256 bytes, and a
 * null one is skipped. Exports that take a slot handle pass it through Switch_To_Handle, which
 * leaves that slot current; one viewer code is exempt. Results returned by value start at a
 * default, which stands when the work stops early.
 */
#include "engine/api/document_info_exports.h"

#include <string>

#include "engine/api/document_handles.h"
#include "engine/frame/export_call.h"
#include "engine/frame/files.h"
#include "engine/frame/short_strings.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/document_information.h"
#include "engine/query/browse/viewer_multiplex.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {
namespace {

// The one code that WYSIWYG_Multiplex passes on without checking the handle or switching slots.
constexpr std::int16_t kViewerFlagsCode = 10;
constexpr std::int16_t kViewerPageCode = 6;

std::string Host_Text(const char* text) { return std::string(Cut_Short(PChar_To_Text(text))); }

// An in-and-out text buffer: its text replaced by what work makes of it.
template <class Work>
void Rewrite_Host_Text(char* buffer, char* message_buffer, Work work) {
  Export_Call(message_buffer, [&] {
    // The worker gets a copy of the text and finishes before the copy back begins, so one buffer
    // can serve as input and output. With a null buffer the worker is not run.
    if (buffer != nullptr) Copy_Host_Text(buffer, work(Host_Text(buffer)));
  });
}

}  // namespace

}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Translate_Keynames(char* text, char* message_buffer) {
  Rewrite_Host_Text(text, message_buffer, Translate_Keynames_Worker);
}

extern "C" void Translate_Filenames(char* text, char* message_buffer) {
  Rewrite_Host_Text(text, message_buffer, Translate_Filenames_Worker);
}

extern "C" void Find_Document_For_Annotation(char* name, char* message_buffer) {
  Rewrite_Host_Text(name, message_buffer, Find_Document_For_Annotation_Worker);
}

extern "C" void Convert_Sfn_To_Lfn(char* name, char* message_buffer) {
  Rewrite_Host_Text(name, message_buffer, [](const std::string& text) { return Long_File_Name(text); });
}

extern "C" void Convert_Lfn_To_Sfn(char* name, char* message_buffer) {
  Rewrite_Host_Text(name, message_buffer, [](const std::string& text) { return Short_File_Name(text); });
}

extern "C" void Get_Base_Dir_For_Document_Record(int32_t n, char* folder, char* message_buffer) {
  Export_Call(message_buffer, [&] { Copy_Host_Text(folder, Base_Dir_For_Document(n)); });
}

// Folder and number come from a single worker call, so they belong to the same document. Either
// output may be null.
extern "C" void Get_Document_Id(int32_t n, char* folder, int32_t* document_number, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const Document_Id id = Get_Document_Id_Worker(n);
    Copy_Host_Text(folder, id.folder);
    if (document_number) *document_number = id.number;
  });
}

extern "C" int32_t Direct_IXC_Read(const char* name, TDocumentRecord* record, char* message_buffer) {
  std::int32_t result = -1;
  Export_Call(message_buffer, [&] {
    TDocumentRecord read{};
    result = Direct_IXC_Read_Worker(Host_Text(name), read);
    // The host's record is overwritten only on result 0; on any other result it keeps what it
    // held.
    if (result == 0 && record) *record = read;
  });
  return result;
}

extern "C" int16_t Direct_IXC_Write(const char* name, const TDocumentRecord* record, char* message_buffer) {
  std::int16_t result = -1;
  Export_Call(message_buffer, [&] {
    // Without a record nothing is written and the result stays -1.
    if (record) result = Direct_IXC_Write_Worker(Host_Text(name), *record);
  });
  return result;
}

extern "C" int16_t Rename_Indexed_Document(const char* old_name, const char* new_name, char* message_buffer) {
  // 1 is what the host gets if the worker does not come to return a result of its own.
  std::int16_t result = 1;
  Export_Call(message_buffer,
              [&] { result = Rename_Indexed_Document_Worker(Host_Text(old_name), Host_Text(new_name)); });
  return result;
}

extern "C" void FormatOrdinalToName(uint8_t ordinal, char* name, char* message_buffer) {
  Export_Call(message_buffer, [&] { Copy_Host_Text(name, Format_Name(ordinal)); });
}

extern "C" void Get_Format_Attribute(int16_t ordinal, int16_t kind, char* text, char* message_buffer) {
  Export_Call(message_buffer, [&] { Copy_Host_Text(text, Format_Attribute(ordinal, kind)); });
}

extern "C" int16_t Get_Document_Line_Page_No(int32_t handle, int32_t line, char* message_buffer) {
  // 0 is the answer to a bad handle; it differs from the page 1 given below when the viewer has no
  // page to tell.
  std::int16_t page = 0;
  Export_Call(message_buffer, [&] {
    if (!Switch_To_Handle(handle)) return;
    // The viewer knows the pages of a document it shows: it is asked for the
    // page of the line's start, or of its own position when no lines are read.
    if (Document_Line_Count() < 0 || Document_Shown_In_Viewer()) {
      // One variable carries the question and the answer: the start of the line goes in, or -1
      // when no lines are read, and the viewer may replace it with a page.
      std::int32_t position = Document_Line_Count() < 0 ? -1 : Locate_Document_Line(line)[0];
      Viewer_Multiplex(handle, kViewerPageCode, &position);
      // A value still negative counts as page 1: -1 gives 1, while 7 gives 7. The result is then
      // narrowed to 16 bits.
      page = static_cast<std::int16_t>(position < 0 ? 1 : position);
      return;
    }
    page = Get_Line_Page_Number(line);
  });
  return page;
}

extern "C" void Get_EAM_Context_Info_For_Hit(int32_t handle, int32_t n, int32_t* context, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // The host's array must have room for three values. On a bad handle it receives three zeros
    // rather than being left alone.
    std::array<std::int32_t, 3> values{};
    if (Switch_To_Handle(handle)) values = Hit_Reader_Context(n, Context_Adjust());
    if (context) std::copy(values.begin(), values.end(), context);
  });
}

extern "C" void Get_Document_Fully_Qualified_FileName(int32_t n, char* name, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // An unknown document leaves the buffer as it was.
    if (const std::string full = Document_Fully_Qualified_Name(n); !full.empty()) Copy_Host_Text(name, full);
  });
}

extern "C" void Get_Document_Long_FileName(int32_t n, char* name, char* message_buffer) {
  // The name is copied even when it is empty, which clears the buffer, unlike the fully qualified
  // name above.
  Export_Call(message_buffer, [&] { Copy_Host_Text(name, Document_Long_File_Name(n)); });
}

extern "C" void WYSIWYG_Multiplex(int32_t handle, int16_t code, int32_t* value, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // A bad handle sets the host's value to 0 and the viewer is not called. The exempt code skips
    // this test, so its handle reaches the viewer as the host gave it.
    if (code != kViewerFlagsCode && !Switch_To_Handle(handle)) {
      if (value) *value = 0;
      return;
    }
    Viewer_Multiplex(handle, code, value);
  });
}
