// The module's document-access exports, called by the engine by name.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/frame/ext_module.h"
#include "pdfmodule/document_table.h"
#include "pdfmodule/engine_entry_points.h"
#include "pdfmodule/highlight_xml.h"
#include "pdfmodule/hit_locations.h"
#include "pdfmodule/metadata_text.h"
#include "pdfmodule/settings.h"
#include "pdfmodule/text_library.h"

using namespace brev::pdfmodule;
using brev::engine::ext::Reader_Position;

namespace {

// The library is loaded with the module and freed with it. Loaded while
// this object is made, everything the library makes as it loads outlives it:
// the destructor, at unload or at the host's exit, closes the documents
// still open while the library is whole.
struct Module_Life {
  Module_Life() {
    // Touching the table first makes it outlive this object at unload.
    Close_All_Documents();
    Load_PDF_Text_Library(Own_Folder());
  }
  ~Module_Life() {
    Close_All_Documents();
    Unload_PDF_Text_Library();
  }
} module_life;

bool Stat_Document(std::int16_t handle, struct stat& info) {
  const TDocument* document = Find_Document(handle);
  return document != nullptr && document->Is_Open() && stat(Host_File(document->File_Name()).c_str(), &info) == 0;
}

std::int32_t Dos_Date_Time(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  const auto date = static_cast<std::uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const auto clock = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return static_cast<std::int32_t>((date << 16) | clock);
}

}  // namespace

extern "C" {

void Ext_Initialize(void* engine_module, std::int32_t /*instance_number: unused*/) {
  Bind_Engine_Entry_Points(engine_module);
}

void Ext_Finalize(std::int32_t) {}

std::int32_t Ext_Open_Document(const std::uint8_t* name) {
  if (name == nullptr) return -1;
  const char* text = reinterpret_cast<const char*>(name + 1);
  return Open_Document(std::string(text, strnlen(text, name[0])));
}

std::int32_t Ext_Get_Time_Stamp(std::int16_t handle) {
  struct stat info{};
  return Stat_Document(handle, info) ? Dos_Date_Time(info.st_mtime) : -1;
}

std::int32_t Ext_Get_File_Size(std::int16_t handle) {
  struct stat info{};
  return Stat_Document(handle, info) ? static_cast<std::int32_t>(info.st_size) : -1;
}

std::int32_t Ext_Read_Character(std::int16_t handle, Reader_Position* position) {
  TDocument* document = Find_Document(handle);
  if (document == nullptr || position == nullptr) return Settings().End_Character & 0xFFFF;
  return document->Read_Character(*position);
}

void Ext_Seek(std::int16_t, Reader_Position*) {}  // the caller's position is the whole reading state

void Ext_Close_Document(std::int16_t handle) { Close_Document(handle); }

void Ext_Get_Document_Meta(std::int16_t handle, const char* field, char* destination, std::int32_t size) {
  TDocument* document = Find_Document(handle);
  if (document == nullptr || field == nullptr || destination == nullptr || size < 1) return;
  const std::string value =
      Find_Meta_Value(document->Metadata_Text(), field, static_cast<char>(Settings().Paragraph_Character));
  const std::size_t count = std::min(value.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(destination, value.data(), count);
  destination[count] = '\0';
}

void PDF_Multiplex(std::int16_t code, std::intptr_t* in_value, std::intptr_t* out_value, char* status) {
  Multiplex(code, in_value, out_value, status);
}

std::int32_t PDF_Get_Highlight_XML(std::int16_t document, char* destination, std::int32_t* length) {
  const auto selected = Select_Hit_Document(document);
  if (!selected) return 0;
  return Copy_Sized_Text(Build_Highlight_XML(document, selected->path, selected->hit_count), destination, length) ? 1
                                                                                                                  : 0;
}

}  // extern "C"
