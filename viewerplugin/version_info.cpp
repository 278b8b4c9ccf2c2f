/*
 * Reads a module file's version resource into the fixed block and twelve named strings. Load
 * fetches the whole resource, picks one of its translations by the user's locale, and asks for
 * each string under that translation. The choice matters because strings are stored per language
 * and code page, and a query under the wrong pair finds nothing. The language comes from
 * environment variables and is turned into a Windows language number by a table.
 */
#include "version_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "versioninfo/versioninfo.h"

namespace brev::fennick {
namespace {

constexpr std::uint16_t kSubLanguageDefault = 0x0400;

// A number below 0x100 is a primary language alone and still needs a sublanguage.
struct LocaleLanguage {
  const char* locale;  // "en_GB" or a primary "en"
  std::uint16_t language;
};
// The first entry that begins the locale's text wins, so full locales must stand before the bare
// languages: with "en" first, "en_GB" would never be reached.
constexpr LocaleLanguage kLanguages[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"de_DE", 0x0407},
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"fr_FR", 0x040C}, {"fr_CA", 0x0C0C}, {"fr_BE", 0x080C},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"it_IT", 0x0410}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"en", 0x09},      {"de", 0x07},      {"fr", 0x0C},
    {"es", 0x0A},      {"it", 0x10},      {"nl", 0x13},      {"pt", 0x16},      {"ja", 0x11},
    {"ru", 0x19},      {"pl", 0x15},      {"sv", 0x1D},      {"da", 0x06},      {"fi", 0x0B},
};

// The order is tied to the array of field pointers in Load, which is walked with the same index.
const char* const kStringNames[] = {"CompanyName",    "FileDescription",  "FileVersion",  "InternalName",
                                    "LegalCopyright", "OriginalFileName", "ProductName",  "ProductVersion",
                                    "Comments",       "LegalTrademarks",  "PrivateBuild", "SpecialBuild"};

}  // namespace

// The first variable that is set and not empty decides, even if its locale is not in the table.
// "de_AT.UTF-8" gives 0x0C07; "de_LU" matches only "de" and gives 0x07 | 0x0400 = 0x0407. Unknown
// locales such as "C" get US English, 0x0409.
std::uint16_t UserDefaultLanguage() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale) return 0x0409;
  const std::string text(locale);
  for (const LocaleLanguage& entry : kLanguages)
    if (text.compare(0, std::strlen(entry.locale), entry.locale) == 0)
      return entry.language < 0x100 ? static_cast<std::uint16_t>(entry.language | kSubLanguageDefault)
                                    : entry.language;
  return 0x0409;
}

// The length is in bytes, and an incomplete last entry is ignored. The low half of an entry is the
// language, the high half the code page. With lowByteAllowed an exact match still goes first, then
// the primary language is enough. When nothing fits, *translation is left untouched.
bool FindTranslation(const std::uint32_t* list, std::uint32_t length, std::uint16_t language,
                     std::uint32_t* translation, bool lowByteAllowed) {
  const std::uint32_t count = length / sizeof(std::uint32_t);
  for (std::uint32_t i = 0; i < count; ++i)
    if ((list[i] & 0xFFFF) == language) {
      *translation = list[i];
      return true;
    }
  if (!lowByteAllowed) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if ((list[i] & 0xFF) == (language & 0xFFu)) {
      *translation = list[i];
      return true;
    }
  return false;
}

std::string QueryVersionString(const void* block, std::uint32_t translation, const char* name) {
  char query[512];
  // The halves are swapped for the key: 0x04B00409 becomes "040904B0".
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\%s", translation & 0xFFFF, translation >> 16,
                name);
  void* value = nullptr;
  std::uint32_t length = 0;
  if (!versioninfo::VerQueryValue(block, query, &value, &length) || !value) return "";
  // The text ends at its NUL or at the reported length, whichever comes first.
  return std::string(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
}

// False means that no version data could be read, and the members then keep what they held. After
// that point missing parts are no failure: they end up as zeros or "".
bool ModuleVersionInfo::Load(const std::string& path) {
  std::uint32_t handle = 0;
  const std::uint32_t size = versioninfo::GetFileVersionInfoSize(path.c_str(), &handle);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!versioninfo::GetFileVersionInfo(path.c_str(), handle, size, block.data())) return false;
  std::memset(fixedInformation, 0, sizeof fixedInformation);
  void* value = nullptr;
  std::uint32_t length = 0;
  if (versioninfo::VerQueryValue(block.data(), "\\", &value, &length) && length == sizeof fixedInformation)
    std::memcpy(fixedInformation, value, sizeof fixedInformation);
  std::uint32_t translation = 0;
  if (versioninfo::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) && value) {
    const auto* list = static_cast<const std::uint32_t*>(value);
    const std::uint16_t user = UserDefaultLanguage();
    // The choice gets looser step by step: the user's exact language, the same primary language,
    // neutral (0), English (9), then the first entry. A user with 0x0C07 gets a 0x0407 block in
    // the second step. The length check comes last so that list[0] is read only when there is one.
    if (!FindTranslation(list, length, user, &translation, false) &&
        !FindTranslation(list, length, user, &translation, true) &&
        !FindTranslation(list, length, 0, &translation, true) &&
        !FindTranslation(list, length, 9, &translation, true) && length >= sizeof(std::uint32_t))
      translation = list[0];
  }
  std::string* fields[] = {&CompanyName,    &FileDescription,  &FileVersion,  &InternalName,
                           &LegalCopyright, &OriginalFileName, &ProductName,  &ProductVersion,
                           &Comments,       &LegalTrademarks,  &PrivateBuild, &SpecialBuild};
  // Each string is assigned, found or not, so nothing from an earlier Load remains.
  for (std::size_t i = 0; i < std::size(kStringNames); ++i)
    *fields[i] = QueryVersionString(block.data(), translation, kStringNames[i]);
  return true;
}

}  // namespace brev::fennick
