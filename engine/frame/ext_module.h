// The calls between the engine and a document-access module: the external
// access module named by LOAD and the PDF module. Both sides include this
// header, so the engine and a module agree on every argument's width.
//
// - Every function is exported by the module under the name of its type
//   without the `_Function` suffix, `extern "C"`.
// - Document names passed to Ext_Open_Document, Ext_Request_Document and
//   Ext_Release_Document are length-prefixed: one length byte, then at most
//   255 characters. Buffers a module fills are of the sizes given here and
//   hold length-prefixed texts too; the engine reads no more than their size.
// - Handles are 16-bit; Ext_Open_Document answers an int32 of which the
//   engine takes the low 16 bits, a negative value meaning no document.
// - Cells that may carry an address (the engine's module handle,
//   PDF_Multiplex's values) are pointer-wide.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brev::engine::ext {


// A reader position, kept per open document by the engine and advanced by
// the module; its meaning inside the three fields is the module's.
struct [[gnu::packed]] Reader_Position {
  std::int32_t offset;
  std::uint32_t secondary;
  std::int32_t tertiary;
};
static_assert(sizeof(Reader_Position) == 12);
static_assert(offsetof(Reader_Position, secondary) == 4);
static_assert(offsetof(Reader_Position, tertiary) == 8);

// The one block the engine hands PDF_Multiplex: the in-value, the out-value
// and the 240-byte status area the module blanks.
struct [[gnu::packed]] PDF_Multiplex_Block {
  std::intptr_t in_value;
  std::intptr_t out_value;
  char status[240];
};
static_assert(sizeof(PDF_Multiplex_Block) == 2 * sizeof(std::intptr_t) + 240);


inline constexpr int kScanNameSize = 256;        // a length-prefixed name of up to 255 characters
inline constexpr int kLocalNameSize = 256;       // Ext_Request_Document's local file name
inline constexpr int kFormatDisplayNameSize = 31;  // up to 30 characters
inline constexpr int kFormatShortNameSize = 12;    // up to 11 characters
inline constexpr int kExtensionHintSize = 21;      // up to 20 characters
inline constexpr int kDetectionBytes = 1024;       // Ext_Auto_Format's first bytes, zero-filled

// PDF_Multiplex codes the engine sends.
namespace pdf_code {
inline constexpr std::int16_t kMode = 1;
inline constexpr std::int16_t kSeparator = 11;
inline constexpr std::int16_t kMetadataPageOn = 20;
inline constexpr std::int16_t kMetadataPageOff = 21;
inline constexpr std::int16_t kLanguage = 22;
inline constexpr std::int16_t kOwnsName = 30;         // in: address of the NUL-terminated name
inline constexpr std::int16_t kOpenFailureCallback = 31;  // in: address of the callback
}  // namespace pdf_code

// The host's open-failure callback that PDF_Multiplex code 31 installs:
// the path that failed and the PDF text library's error.
using PDF_Open_Failure_Callback = void (*)(const char* path, std::int32_t error);

extern "C" {

// The external access module interface.
using Ext_Scan_First_Directory_Function = std::int16_t (*)(std::uint8_t* name, std::int32_t* time_stamp,
                                                           std::int32_t* size);
using Ext_Scan_Next_Directory_Function = Ext_Scan_First_Directory_Function;
using Ext_Open_Document_Function = std::int32_t (*)(const std::uint8_t* name);
using Ext_Get_Time_Stamp_Function = std::int32_t (*)(std::int16_t handle);
using Ext_Get_File_Size_Function = std::int32_t (*)(std::int16_t handle);
using Ext_Read_Character_Function = std::int32_t (*)(std::int16_t handle, Reader_Position* position);
using Ext_Seek_Function = void (*)(std::int16_t handle, Reader_Position* position);
using Ext_Close_Document_Function = void (*)(std::int16_t handle);
using Ext_Prepare_For_WEP_Function = void (*)();
using Ext_Get_Names_Function = void (*)(std::uint8_t* display_name, std::uint8_t* short_name);
using Ext_Request_Document_Function = void (*)(std::uint8_t* local_name, const std::uint8_t* name);
using Ext_Release_Document_Function = void (*)(const std::uint8_t* local_name);
using Ext_Initialize_Function = void (*)(void* engine_module, std::int32_t instance_number);
using Ext_Finalize_Function = void (*)(std::int32_t instance_number);
using Ext_Auto_Format_Function = void (*)(const std::uint8_t* file_name, const std::uint8_t* extension_hint,
                                          std::int32_t* format, const std::uint8_t* first_bytes);

// The PDF module's further functions.
using Ext_Get_Document_Meta_Function = void (*)(std::int16_t handle, const char* field, char* destination,
                                                std::int32_t size);
using PDF_Multiplex_Function = void (*)(std::int16_t code, std::intptr_t* in_value, std::intptr_t* out_value,
                                        char* status);
using PDF_Create_Viewer_Function = std::int32_t (*)(std::int32_t host_window, std::uint8_t* installed);
using PDF_Show_Document_Function = std::int32_t (*)(std::int32_t viewer_window, std::int16_t document,
                                                     std::uint8_t* sent, std::uint8_t* has_previous,
                                                     std::uint8_t* has_next);
using PDF_Show_Unfound_Document_Function = std::int32_t (*)(std::int32_t viewer_window, const char* path);
using PDF_Nav_Next_Hit_Function = std::int32_t (*)(std::int32_t viewer_window, std::uint8_t* has_previous,
                                                   std::uint8_t* has_next);
using PDF_Nav_Prev_Hit_Function = PDF_Nav_Next_Hit_Function;
using PDF_Exec_Command_Function = std::int32_t (*)(std::int32_t viewer_window, std::int32_t command,
                                                   std::intptr_t unused1, std::intptr_t unused2);
using PDF_Destroy_Viewer_Function = void (*)(std::int32_t viewer_window);
using PDF_Get_Highlight_XML_Function = std::int32_t (*)(std::int16_t document, char* destination,
                                                        std::int32_t* length);
using PDF_Get_Acrobat_Path_Function = std::int32_t (*)(char* destination, std::int32_t* length);
using PDF_Install_Acrobat_PlugIn_Function = std::int32_t (*)();

}  // extern "C"

// The six document calls every module has, as the engine binds them.
struct Document_Access_Entries {
  Ext_Open_Document_Function Ext_Open_Document;
  Ext_Get_Time_Stamp_Function Ext_Get_Time_Stamp;
  Ext_Get_File_Size_Function Ext_Get_File_Size;
  Ext_Read_Character_Function Ext_Read_Character;
  Ext_Seek_Function Ext_Seek;
  Ext_Close_Document_Function Ext_Close_Document;
};

}  // namespace brev::engine::ext
