// Profile-string calls over the shared INI model. Each call checks the file,
// so changes by another process are seen at once; a file unchanged since its
// last read is not parsed again.
#include "profile/profile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "inifile/document_cache.h"
#include "inifile/file_update.h"
#include "inifile/ini_document.h"
#include "paths/paths.h"

namespace brev::profile {
namespace {

using brev::inifile::IniDocument;

// The user's settings and the program's few settings files.
brev::inifile::DocumentCache& Documents() {
  // Built on the first call and then shared by the reads and by the flush in
  // WritePrivateProfileString, so both must go through this function.
  static brev::inifile::DocumentCache documents(16);
  return documents;
}

std::shared_ptr<const IniDocument> Load(const std::string& path) { return Documents().Load(path); }

// Copies text into a caller's buffer the way the profile calls do.
uint32_t CopyOut(const std::string& text, char* buffer, uint32_t size) {
  // With size 0 the size - 1 below would wrap to a huge unsigned limit and the copy would overrun
  // the buffer.
  if (!buffer || size == 0) return 0;
  // Room is kept for the NUL, which the result doesn't count: "dd/MM/yyyy" into a buffer of 4
  // leaves "dd/" and returns 3.
  uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// Copies a list of names, each NUL-terminated, plus a final NUL.
uint32_t CopyList(const std::vector<std::string>& names, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  // One byte holds only the final NUL, and size - 2 below would wrap around.
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  uint32_t at = 0;
  for (const std::string& name : names) {
    // The last byte stays reserved for the final NUL. With size 10, "alpha" takes bytes 0 to 5 and
    // at becomes 6; "beta" would need 6 + 5 = 11 > 9, so only "be" is copied, bytes 8 and 9 become
    // NUL and 8 is returned.
    if (at + name.size() + 1 > size - 1) {  // does not fit: cut, double NUL, size - 2
      if (at < size - 2) std::memcpy(buffer + at, name.data(), size - 2 - at);
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + at, name.c_str(), name.size() + 1);
    at += static_cast<uint32_t>(name.size() + 1);
  }
  buffer[at] = '\0';
  return at;
}

// Null counts as having no break, so the null key and null value that ask for a removal pass the
// check.
bool HasLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n"); }

}  // namespace

std::string UserSettingsFile() { return brev::paths::UserConfigFolder() + "/win.ini"; }

std::string ProfilePath(const char* file) {
  if (!file) return UserSettingsFile();
  if (!std::strpbrk(file, "\\/:")) return brev::paths::ToPosix(file, brev::paths::ProgramFolder());
  return brev::paths::ToPosix(file);
}

namespace {
std::string IntlPattern(const char* key, std::string_view fallback) {
  std::string pattern = Load(UserSettingsFile())->Get("intl", key).value_or("");
  return pattern.empty() ? std::string(fallback) : pattern;
}
}  // namespace

std::string ShortDatePattern(std::string_view fallback) { return IntlPattern("sShortDate", fallback); }
std::string LongDatePattern(std::string_view fallback) { return IntlPattern("sLongDate", fallback); }
std::string LongTimePattern(std::string_view fallback) {
  std::string pattern = IntlPattern("sTimeFormat", fallback);
  // The replacement holds no "t", so searching again from the same place can't find it twice:
  // "hh:mm tt" becomes "hh:mm AP". A fallback is rewritten too.
  for (size_t at = pattern.find("tt"); at != std::string::npos; at = pattern.find("tt", at)) pattern.replace(at, 2, "AP");
  return pattern;
}

}  // namespace brev::profile

// The C entry points share the helpers above.
using namespace brev::profile;

extern "C" uint32_t GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                                            char* buffer, uint32_t size, const char* file) {
  const std::shared_ptr<const IniDocument> doc = Load(ProfilePath(file));
  if (!section) return CopyList(doc->SectionNames(), buffer, size);
  if (!key) return CopyList(doc->KeyNames(section), buffer, size);
  // A key that is present with an empty value gives "", not the default.
  if (auto value = doc->Get(section, key)) return CopyOut(*value, buffer, size);
  std::string fallback = default_value ? default_value : "";
  // For a default that is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps to
  // 0, which erases everything.
  fallback.erase(fallback.find_last_not_of(' ') + 1);
  return CopyOut(fallback, buffer, size);
}

extern "C" unsigned int GetPrivateProfileInt(const char* section, const char* key, int default_value,
                                             const char* file) {
  char text[64];
  // With "" as the default, a length of 0 covers both a missing and an empty value.
  if (!section || !key || GetPrivateProfileString(section, key, "", text, sizeof text, file) == 0)
    return static_cast<unsigned int>(default_value);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t value = 0;
  // Unsigned arithmetic makes an overlong number wrap modulo 2^32 instead of being undefined.
  // "12abc" gives 12, and "-5" gives 4294967291.
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
  return negative ? 0u - value : value;
}

extern "C" int WritePrivateProfileString(const char* section, const char* key, const char* value,
                                         const char* file) {
  if (!section) {  // a flush: the next reads parse every file again
    Documents().Clear();
    return 1;
  }
  // A key such as "a=b" would be read back as key "a" with a value starting at "b".
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || (key && std::strchr(key, '='))) {
    errno = EINVAL;
    return 0;
  }
  std::string path = ProfilePath(file);
  if (path.empty()) {
    errno = ENOENT;
    return 0;
  }
  // The edit starts from the text handed in by the update, not from the cached document, so it
  // builds on what the file holds at that moment.
  bool ok = brev::inifile::UpdateFileLocked(path, [&](std::string& text) {
    IniDocument doc = IniDocument::Parse(text);
    // The key is tested first, so a null key removes the section even when a value is given.
    if (!key) {
      doc.RemoveSection(section);
    } else if (!value) {
      doc.RemoveKey(section, key);
    } else {
      doc.Set(section, key, value);
    }
    text = doc.Serialize();
    return true;
  });
  return ok ? 1 : 0;
}

extern "C" uint32_t GetProfileString(const char* section, const char* key, const char* default_value, char* buffer,
                                     uint32_t size) {
  return GetPrivateProfileString(section, key, default_value, buffer, size, nullptr);
}

extern "C" unsigned int GetProfileInt(const char* section, const char* key, int default_value) {
  return GetPrivateProfileInt(section, key, default_value, nullptr);
}

extern "C" int WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, nullptr);
}
