// What the bridges over folders of our own share: the DOS date-time they
// report for a stored file, exclusively created temporary copies, and the
// length-prefixed or NUL-terminated texts they hand back.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

namespace brev::bridges {

inline std::int32_t Dos_Time(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return 0;
  const std::time_t t = info.st_mtime;
  std::tm local{};
  localtime_r(&t, &local);
  if (local.tm_year < 80) return 0;
  return static_cast<std::int32_t>(((local.tm_year - 80) << 25) | ((local.tm_mon + 1) << 21) | (local.tm_mday << 16) |
                                   (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// A new, exclusively created file in the temporary folder, named with the
// prefix and ending in the extension (".TXT" or empty); its descriptor is
// open for writing, -1 when none could be made.
inline int Exclusive_Temp_File(const std::string& prefix, const std::string& extension, std::string& path) {
  const char* tmp = std::getenv("TMPDIR");
  path = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/" + prefix + "XXXXXX" + extension;
  return mkstemps(path.data(), static_cast<int>(extension.size()));
}

// NUL-terminated, at most 255 characters.
inline void Put_Text(const std::string& text, char* buffer) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// One length byte, then at most `size` (<= 255) characters.
inline void Put_Prefixed(const std::string& text, std::uint8_t* buffer, std::int32_t size) {
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::clamp(size, 0, 255)));
  buffer[0] = static_cast<std::uint8_t>(n);
  std::memcpy(buffer + 1, text.data(), n);
}

inline std::string Prefixed_Text(const std::uint8_t* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text) + 1, text[0]);
}

}  // namespace brev::bridges
