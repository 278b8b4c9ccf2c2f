// A stand-in for the PDF module that records every call the engine makes.
// Its documents read "alpha beta", a paragraph mark and "gamma"; a name
// holding "BAD" does not open. Built whole, and with RECORDING_PDF_PARTIAL
// without Ext_Initialize, Ext_Get_Document_Meta and the viewer functions.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/frame/ext_module.h"

using brev::engine::ext::Reader_Position;

namespace {
// Plays a module with a single document handle, 24, and one fixed text, while the log collects the
// calls that tests compare. The open call decides by name whether to give out the handle; the time
// stamp, size and read calls check for it and give a failure or end value for any other. The
// reading position belongs to the caller, so no state but the log lasts between calls.
std::string calls;
// The g after \x0E is no hex digit, so the escape ends there. The text has 16 characters, and
// sizeof counts the terminator as a seventeenth.
const char kText[] = "alpha beta\x0Egamma";
void Note(const std::string& call) { calls += call + "\n"; }
}  // namespace

extern "C" {

const char* Recorded_PDF_Calls() { return calls.c_str(); }
void Clear_PDF_Calls() { calls.clear(); }

void PDF_Multiplex(int16_t code, intptr_t* in_value, intptr_t* out_value, char* status) {
  // The status is cleared on every call, so the caller must supply at least 240 bytes.
  std::memset(status, 0, 240);
  // For code 30 the in value is the address of a name, so it is logged as text along with the out
  // value received. Other codes log the value as a number.
  if (code == 30) {
    const char* name = reinterpret_cast<const char*>(*in_value);
    Note("PDF_Multiplex 30 " + std::string(name) + " out " + std::to_string(*out_value));
    *out_value = std::strncmp(name, "PDFSTORE:", 9) == 0 ? 1 : 0;
    return;
  }
  Note("PDF_Multiplex " + std::to_string(code) + " " + std::to_string(*in_value));
}

int32_t Ext_Open_Document(const uint8_t* name) {
  const std::string text(reinterpret_cast<const char*>(name) + 1, name[0]);
  Note("Ext_Open_Document " + text);
  // The failure value is -32755, which fits in 16 bits and so stays negative when the engine
  // narrows it.
  return text.find("BAD") != std::string::npos ? -0x7FF3 : 24;
}

int32_t Ext_Get_Time_Stamp(int16_t handle) { return handle == 24 ? 0x5A6B1234 : -1; }
// The size is a fixed number unrelated to the 16 characters that can be read.
int32_t Ext_Get_File_Size(int16_t handle) { return handle == 24 ? 4321 : -1; }

int32_t Ext_Read_Character(int16_t handle, Reader_Position* position) {
  // Offsets 0 to 15 give a character and move the caller's position on; from 16 the answer is the
  // end mark.
  if (handle != 24 || position->offset >= static_cast<int32_t>(sizeof kText) - 1) return 0x1A;
  return static_cast<uint8_t>(kText[position->offset++]);
}

void Ext_Seek(int16_t handle, Reader_Position* position) {
  Note("Ext_Seek " + std::to_string(handle) + " " + std::to_string(position->offset));
}

void Ext_Close_Document(int16_t handle) { Note("Ext_Close_Document " + std::to_string(handle)); }
// This stands outside the condition below, so the partial build has Ext_Finalize but no
// Ext_Initialize.
void Ext_Finalize(int32_t instance) { Note("Ext_Finalize " + std::to_string(instance)); }

#ifndef RECORDING_PDF_PARTIAL
void Ext_Initialize(void* engine, int32_t instance) {
  Note(std::string("Ext_Initialize ") + (engine != nullptr ? "engine " : "null ") + std::to_string(instance));
}

void Ext_Get_Document_Meta(int16_t handle, const char* field, char* destination, int32_t size) {
  Note("Ext_Get_Document_Meta " + std::to_string(handle) + " " + field + " " + std::to_string(size));
  // strncpy fills the rest of the given size with zeros, so the destination must really be that
  // large.
  std::strncpy(destination, "Fake Title", static_cast<std::size_t>(size));
}

int32_t PDF_Create_Viewer(int32_t host_window, uint8_t* installed) {
  *installed = 1;
  return host_window + 1;
}
int32_t PDF_Show_Document(int32_t, int16_t, uint8_t*, uint8_t*, uint8_t*) { return 1; }
int32_t PDF_Show_Unfound_Document(int32_t, const char*) { return 1; }
int32_t PDF_Nav_Next_Hit(int32_t, uint8_t*, uint8_t*) { return 1; }
int32_t PDF_Nav_Prev_Hit(int32_t, uint8_t*, uint8_t*) { return 1; }
int32_t PDF_Exec_Command(int32_t, int32_t command, intptr_t, intptr_t) { return command == 6 ? 1 : 0; }
void PDF_Destroy_Viewer(int32_t window) { Note("PDF_Destroy_Viewer " + std::to_string(window)); }
int32_t PDF_Get_Highlight_XML(int16_t, char*, int32_t*) { return 0; }
int32_t PDF_Get_Acrobat_Path(char*, int32_t*) { return 0; }
int32_t PDF_Install_Acrobat_PlugIn() { return 1; }
#endif
}
