// The multiplex codes of the readers and the indexing side: line width and
// tab codes, the document counter, the scan cut-off and scan-list hook, the
// kind of a document name, de-concording counts and strictness, and a
// document converted to plain text.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/frame/database_state.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"
#include "engine/query/indexing/indexing_multiplex.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/scanner.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/token_reader.h"

namespace brev::engine {
namespace {

bool Flag(const intptr_t* cell) { return cell != nullptr && *cell != 0; }
void Put(intptr_t* cell, std::int32_t value) {
  if (cell != nullptr) *cell = value;
}
std::string TextAt(const intptr_t* cell) {
  if (cell == nullptr || *cell == 0) return {};
  return std::string(Cut_Short(reinterpret_cast<const char*>(*cell)));
}

// The document as plain text in a new temporary file: every character the
// reader delivers but NUL, up to the end. Empty when it cannot be opened.
// A reader state of its own leaves the caller's open documents untouched.
std::string Document_As_Text(const std::string& name, std::uint8_t format) {
  ReaderState reader;
  reader.format = format;
  if (format == format::kHtmlRaw) reader.flags = 64;
  if (Open_Document_Reader(reader, name, 0) != 0) {
    Close_Document_Reader(reader);
    return {};
  }
  const std::string file = Temp_File_Name();
  Output_File out = Open_Output_File(Host_Path(file), std::ios::binary | std::ios::trunc);
  const bool opened = out.is_open();
  while (opened && reader.current != rc::kEnd) {
    if (reader.current != 0) out.put(static_cast<char>(reader.current));
    Read_Reader_Character(reader);
  }
  out.close();
  Close_Document_Reader(reader);
  return opened ? file : std::string();
}

std::int32_t Name_Kind(const std::string& name) {
  std::int32_t bits = 0;
  if (Is_Zip_Member_Name(name)) bits |= 1;
  if (Is_Chm_Member_Name(name)) bits |= 2;
  if (Is_Binder_Member_Name(name)) bits |= 4;
  if (Is_Mail_Store_Name(name)) bits |= 8;
  if (Is_Msg_Member_Name(name)) bits |= 16;
  if (Is_Dms_Name(name)) bits |= 32;
  if (Is_Eml_Member_Name(name)) bits |= 64;
  return bits;
}

}  // namespace

void Register_Indexing_Codes() {
  Register_Multiplex_Code(3, [](intptr_t* p1, intptr_t*) {
    if (p1 == nullptr) return;
    LineOptions& options = State().Part<LineOptions>();
    if (*p1 != 0) {
      options.wrap_width = static_cast<std::int16_t>(*p1);
    } else {
      *p1 = options.wrap_width;
    }
  });
  Register_Multiplex_Code(14, [](intptr_t* p1, intptr_t*) { State().Part<LineOptions>().keep_tab_codes = Flag(p1); });
  Register_Multiplex_Code(19, [](intptr_t* p1, intptr_t*) { Put(p1, Run().last_document_number); });
  Register_Multiplex_Code(25, [](intptr_t* p1, intptr_t*) {
    Scan().minimum_file_time = p1 != nullptr ? static_cast<std::int32_t>(*p1) : 0;
  });
  Register_Multiplex_Code(28, [](intptr_t* p1, intptr_t* p2) { Put(p2, Name_Kind(TextAt(p1))); });
  Register_Multiplex_Code(29, [](intptr_t* p1, intptr_t*) {
    Scan().list_hook = p1 != nullptr && *p1 != 0 ? reinterpret_cast<Scan_List_Hook_Function>(*p1) : nullptr;
  });
  Register_Multiplex_Code(111, [](intptr_t* p1, intptr_t* p2) {
    Put(p1, Run().deconcorded_documents);
    Put(p2, Run().deconcorded_references);
  });
  Register_Multiplex_Code(114, [](intptr_t* p1, intptr_t*) { Run().strict_deconcord = Flag(p1); });
  Register_Multiplex_Code(119, [](intptr_t* p1, intptr_t* p2) {
    if (p1 == nullptr || *p1 == 0) return;
    const std::string file = Document_As_Text(TextAt(p1), p2 != nullptr ? static_cast<std::uint8_t>(*p2) : 0);
    char* out = reinterpret_cast<char*>(*p1);
    std::memcpy(out, file.data(), file.size());
    out[file.size()] = '\0';
  });
}

}  // namespace brev::engine
