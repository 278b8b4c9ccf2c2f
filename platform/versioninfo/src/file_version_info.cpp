// The version block of a file, as the calls that read it see it.
#include <cstring>

#include "versioninfo/versioninfo.h"

namespace brev::versioninfo {
namespace {

constexpr std::size_t kMaxBlock = 0xFFFF;  // a node's length is 16 bits

bool ReadBlock(const char* path, std::string* block) {
  if (path == nullptr || !ReadElfSection(path, kVersionSection, block)) return false;
  if (block->size() < 4 || block->size() > kMaxBlock) return false;
  // The root's length bounds every later look-up in the block.
  std::size_t root = static_cast<unsigned char>((*block)[0]) | static_cast<unsigned char>((*block)[1]) << 8;
  return root >= 4 && root <= block->size();
}

}  // namespace

uint32_t GetFileVersionInfoSize(const char* path, uint32_t* handle) {
  if (handle != nullptr) *handle = 0;
  std::string block;
  return ReadBlock(path, &block) ? static_cast<uint32_t>(block.size()) : 0;
}

bool GetFileVersionInfo(const char* path, uint32_t /*handle*/, uint32_t length, void* data) {
  std::string block;
  if (data == nullptr || !ReadBlock(path, &block) || block.size() > length) return false;
  std::memcpy(data, block.data(), block.size());
  return true;
}

}  // namespace brev::versioninfo
