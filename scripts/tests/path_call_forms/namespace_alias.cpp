// A folder's files removed through a namespace alias of std::filesystem.
#include <filesystem>

namespace tidy = std::filesystem;

void RemovesThroughAnAlias(const tidy::path& folder) {
  std::error_code ignored;
  tidy::remove_all(folder / "TARQIndexBackups", ignored);
}
