// A stand-in for an external access module that records every call. It
// lists three documents "EXT:DOC1" to "EXT:DOC3" whose text is "words of "
// and the name; a name holding "BAD" does not open. Its local copies (for a
// foreign file system) are written into the current folder: "<name>.TXT"
// for a name ending in "TXT", unreadable bytes for a name ending in "BIN",
// nothing for a name ending in "NONE". Built whole, and with
// RECORDING_EXTERNAL_SIX with only the six required functions.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/frame/ext_module.h"

using brev::engine::ext::Reader_Position;

namespace {
std::string calls;
std::string open_text;
void Note(const std::string& call) { calls += call + "\n"; }
std::string Text(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p) + 1, p[0]); }
#ifndef RECORDING_EXTERNAL_SIX
int listed = 0;
void Put(uint8_t* p, const std::string& text) {
  p[0] = static_cast<uint8_t>(text.size());
  std::memcpy(p + 1, text.data(), text.size());
}
bool Ends(const std::string& s, const char* end) {
  const std::size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}
#endif
}  // namespace

extern "C" {

const char* Recorded_External_Calls() { return calls.c_str(); }
void Clear_External_Calls() { calls.clear(); }

int32_t Ext_Open_Document(const uint8_t* name) {
  const std::string text = Text(name);
  Note("Ext_Open_Document " + text);
  if (text.find("BAD") != std::string::npos) return -1;
  open_text = "words of " + text;
  return 5;
}
int32_t Ext_Get_Time_Stamp(int16_t handle) { return handle == 5 ? 0x4B2A0000 : -1; }
int32_t Ext_Get_File_Size(int16_t handle) { return handle == 5 ? static_cast<int32_t>(open_text.size()) : -1; }
int32_t Ext_Read_Character(int16_t handle, Reader_Position* position) {
  if (handle != 5 || position->offset >= static_cast<int32_t>(open_text.size())) return 0x1A;
  return static_cast<uint8_t>(open_text[static_cast<std::size_t>(position->offset++)]);
}
void Ext_Seek(int16_t handle, Reader_Position* position) {
  Note("Ext_Seek " + std::to_string(handle) + " " + std::to_string(position->offset));
}
void Ext_Close_Document(int16_t handle) { Note("Ext_Close_Document " + std::to_string(handle)); }

#ifndef RECORDING_EXTERNAL_SIX
int16_t Ext_Scan_First_Directory(uint8_t* name, int32_t* time_stamp, int32_t* size) {
  listed = 0;
  Note("Ext_Scan_First_Directory");
  Put(name, "EXT:DOC1");
  *time_stamp = 0x4B2A0000;
  *size = 17;
  return 1;
}
int16_t Ext_Scan_Next_Directory(uint8_t* name, int32_t* time_stamp, int32_t* size) {
  if (++listed >= 3) return 0;
  Put(name, "EXT:DOC" + std::to_string(listed + 1));
  *time_stamp = 0x4B2A0000 + listed;
  *size = 17;
  return 1;
}
void Ext_Prepare_For_WEP() { Note("Ext_Prepare_For_WEP"); }
void Ext_Get_Names(uint8_t* display_name, uint8_t* short_name) {
  Note("Ext_Get_Names " + Text(display_name) + "|" + Text(short_name));
  Put(display_name, "Acme Store Documents");
  Put(short_name, "AcmeStore");
}
void Ext_Request_Document(uint8_t* local_name, const uint8_t* name) {
  const std::string document = Text(name);
  Note("Ext_Request_Document " + document);
  std::string local;
  if (Ends(document, "TXT")) {
    local = "LOCALCOPY.TXT";
    if (std::FILE* f = std::fopen("LOCALCOPY.TXT", "wb")) {
      std::fputs("the local copy\r\n", f);
      std::fclose(f);
    }
  } else if (Ends(document, "BIN")) {
    local = "LOCALCOPY.DAT";
    if (std::FILE* f = std::fopen("LOCALCOPY.DAT", "wb")) {
      for (int i = 0; i < 600; ++i) std::fputc((i * 37 + 11) % 256 | 0x80, f);
      std::fclose(f);
    }
  }
  Put(local_name, local);
}
void Ext_Release_Document(const uint8_t* local_name) { Note("Ext_Release_Document " + Text(local_name)); }
void Ext_Initialize(void* engine, int32_t instance) {
  Note(std::string("Ext_Initialize ") + (engine != nullptr ? "engine " : "null ") + std::to_string(instance));
}
void Ext_Finalize(int32_t instance) { Note("Ext_Finalize " + std::to_string(instance)); }
void Ext_Auto_Format(const uint8_t* file_name, const uint8_t* hint, int32_t* format, const uint8_t* first_bytes) {
  Note("Ext_Auto_Format " + Text(file_name) + " " + Text(hint) + " " + std::to_string(*format) + " " +
       std::string(reinterpret_cast<const char*>(first_bytes), 4));
  if (Text(hint) == "EXD") *format = 0x100 | 38;
}
#endif
}
