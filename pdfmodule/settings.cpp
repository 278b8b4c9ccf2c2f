/*
 * Keeps one process-wide set of module settings and changes it through numbered codes. Multiplex
 * stores its input in the setting chosen by the code; an unknown code changes no setting, but the
 * status is blanked all the same.
 */
#include "pdfmodule/settings.h"

#include <cstring>

namespace brev::pdfmodule {

PDF_Module_Settings& Settings() {
  static PDF_Module_Settings settings;
  return settings;
}

void Multiplex(std::int16_t code, std::intptr_t* in_value, std::intptr_t* out_value, char* status) {
  // The caller's status buffer must hold at least 240 bytes.
  if (status != nullptr) std::memset(status, 0, 240);
  PDF_Module_Settings& s = Settings();
  // A missing input counts as 0. Code 31 reads *in_value again, because a 64-bit callback address
  // would not survive the cut to 32 bits.
  const std::int32_t in = in_value != nullptr ? static_cast<std::int32_t>(*in_value) : 0;
  switch (code) {
    case 0:
    case 1:
    case 2: s.Mode_Value = code; break;
    case 10: s.Line_End_Character = in; break;
    case 11: s.Paragraph_Character = in; break;
    case 12: s.End_Character = in; break;
    case 20: s.Metadata_Page_Enabled = true; break;
    case 21: s.Metadata_Page_Enabled = false; break;
    case 22: s.Language_Code = in; break;
    case 23: s.Engine_Version = in; break;
    case 30:  // the module claims no document by its name alone
      if (out_value != nullptr) *out_value = 0;
      break;
    case 31:
      s.Open_Failure_Callback =
          in_value != nullptr ? reinterpret_cast<engine::ext::PDF_Open_Failure_Callback>(*in_value) : nullptr;
      break;
    case 32: s.Navigation_Message = in; break;
    default: break;
  }
}

}  // namespace brev::pdfmodule
