// Helpers shared by the index store tests: a scratch folder and file access.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace brev::engine::testing {

class ScratchFolder {
 public:
  // The folder in the engine's form, with its trailing separator.
  std::string Folder() const { return temp_.path().string() + "/"; }
  std::filesystem::path Path(const std::string& name) const { return temp_ / name; }

 private:
  testsupport::TempDir temp_;
};

// A file that cannot be opened gives an empty vector, just as an empty file does, so a test that
// must tell them apart has to check that the file exists.
inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream closes on return, so the bytes can be read back at once.
inline void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the bytes instead of casting the pointer, since the offset may not be aligned for T. The
// value is taken in the machine's own byte order. The caller must make sure that offset plus the
// size of T stays within bytes.
template <typename T>
T Get(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace brev::engine::testing
