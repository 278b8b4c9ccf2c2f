// The module-wide settings, shared by every open document and changed
// through PDF_Multiplex.
#pragma once

#include <cstdint>

#include "engine/frame/ext_module.h"

namespace brev::pdfmodule {

struct PDF_Module_Settings {
  std::int32_t Mode_Value = 0;  // recorded only
  std::uint8_t Space_Character = 0x20;
  std::int32_t Line_End_Character = 0x0D;
  std::int32_t Paragraph_Character = 0x0E;
  std::uint8_t Page_End_Character = 0x0C;
  std::int32_t End_Character = 0x1A;
  std::uint8_t Metadata_Start_Mark = 0x0F;
  std::uint8_t Metadata_End_Mark = 0x10;
  bool Metadata_Page_Enabled = false;
  std::int32_t Language_Code = 0;
  std::int32_t Engine_Version = 6;
  engine::ext::PDF_Open_Failure_Callback Open_Failure_Callback = nullptr;
  std::int32_t Navigation_Message = 12;
};

PDF_Module_Settings& Settings();

// Blanks the 240-byte status area, then acts on the code.
void Multiplex(std::int16_t code, std::intptr_t* in_value, std::intptr_t* out_value, char* status);

}  // namespace brev::pdfmodule
