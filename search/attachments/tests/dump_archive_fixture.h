// Dump files written by the tests with libzip, stored (not compressed) so
// that a test can damage an entry's bytes where they lie.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brev::attachments::testing {

// Entry name (as stored) and bytes; a name ending in "/" is a folder entry.
using DumpFiles = std::vector<std::pair<std::string, std::string>>;

inline void WriteDumpFile(const std::filesystem::path& path, const DumpFiles& files) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : files) {
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
    if (index < 0) throw std::runtime_error("zip_file_add failed");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Flips one byte of the first place where `bytes` lie in the file.
inline void DamageBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::string all = ReadBytes(path);
  const size_t at = all.find(bytes);
  if (at == std::string::npos) throw std::runtime_error("bytes not found");
  all[at] = static_cast<char>(all[at] ^ 0x20);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << all;
}

}  // namespace brev::attachments::testing
