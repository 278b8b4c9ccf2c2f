// The version information of a module file: its fixed version record and
// twelve version strings in the translation chosen for the user's language.
#pragma once

#include <cstdint>
#include <string>

namespace brev::fennick {

struct ModuleVersionInfo {
  // Fills the record from the file's version block; false when the file has none.
  bool Load(const std::string& path);

  unsigned char fixedInformation[52] = {};
  std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, OriginalFileName,
      ProductName, ProductVersion, Comments, LegalTrademarks, PrivateBuild, SpecialBuild;
};

// Looks for `language` in a list of 32-bit translations (`length` bytes):
// first on all 16 bits, then, when allowed, on the low byte only.
bool FindTranslation(const std::uint32_t* list, std::uint32_t length, std::uint16_t language,
                     std::uint32_t* translation, bool lowByteAllowed);
std::string QueryVersionString(const void* block, std::uint32_t translation, const char* name);

// The user's default language as a Windows language number, from the locale
// of the environment (LC_ALL, LC_MESSAGES, LANG); 0x0409 when none is set.
std::uint16_t UserDefaultLanguage();

}  // namespace brev::fennick
