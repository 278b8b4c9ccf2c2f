// The library's one setting, read when the library is loaded.
#include <cstring>

#include "frame.h"
#include "profile/profile.h"

bool brev::indexlib::load_display_errors() {
  char value[20] = "";
  GetPrivateProfileString("DEBUG", "DisplayErrors", "N", value, sizeof value, "BREVWIN.INI");
  return std::strcmp(value, "Y") == 0 || std::strcmp(value, "y") == 0;
}
