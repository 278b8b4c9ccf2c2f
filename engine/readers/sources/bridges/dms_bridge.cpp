// The DMS bridge over a folder tree: the store's items are the files below
// the folder TARQ.DMS names ("ROOT <folder>"; other lines are skipped). An
// item is named by its path below that folder with "\" between the parts;
// a name that would leave the folder is refused. DMSGetFile hands out a
// temporary copy, never the stored file.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge_files.h"
#include "paths/paths.h"

namespace {
namespace fs = std::filesystem;
using brev::bridges::Dos_Time;
using brev::bridges::Exclusive_Temp_File;
using brev::bridges::Put_Text;

struct Item {
  std::string name;  // "\"-separated, below the root
  fs::path file;
};

fs::path root;
std::vector<Item> items;
std::size_t next_item = 0;

std::uint8_t Format_Of(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".TXT") == 0 ? 2 : 33;
}

std::int32_t Give_Item(char* name, std::int32_t* value, std::int32_t* time_stamp, std::uint8_t* format) {
  while (next_item < items.size() && items[next_item].name.size() > 255) ++next_item;  // never cut a name
  if (next_item >= items.size()) return 18;  // no more items
  const Item& item = items[next_item++];
  Put_Text(item.name, name);
  *value = 0;
  *time_stamp = Dos_Time(item.file);
  *format = Format_Of(item.name);
  return 0;
}

}  // namespace

#define BRIDGE_EXPORT __attribute__((visibility("default")))

extern "C" {

BRIDGE_EXPORT void DMSInitialize(const char* rules_file) {
  root.clear();
  std::ifstream in(brev::paths::ToPosix(rules_file != nullptr ? rules_file : ""), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 5 && (line.compare(0, 5, "ROOT ") == 0 || line.compare(0, 5, "root ") == 0))
      root = brev::paths::ToPosix(line.substr(5));
  }
}

BRIDGE_EXPORT void DMSUninitialize() {
  root.clear();
  items.clear();
}

BRIDGE_EXPORT std::int32_t DMSFindFirst(char* name, std::int32_t* value, std::int32_t* time_stamp,
                                        std::uint8_t* format) {
  items.clear();
  next_item = 0;
  std::error_code error;
  if (root.empty() || !fs::is_directory(root, error)) return 3;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::string relative = fs::relative(it->path(), root).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    items.push_back({relative, it->path()});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
  return Give_Item(name, value, time_stamp, format);
}

BRIDGE_EXPORT std::int32_t DMSFindNext(char* name, std::int32_t* value, std::int32_t* time_stamp,
                                       std::uint8_t* format) {
  return Give_Item(name, value, time_stamp, format);
}

BRIDGE_EXPORT void DMSFindClose() { items.clear(); }

BRIDGE_EXPORT std::int32_t DMSGetFile(const char* item, char* local_path, std::int32_t* flags, std::int32_t* time_stamp) {
  if (item == nullptr || root.empty()) return 2;
  std::string name = item;
  std::replace(name.begin(), name.end(), '\\', '/');
  const fs::path relative(name);
  if (name.empty() || relative.is_absolute() || name.find(':') != std::string::npos) return 5;
  for (const auto& part : relative)
    if (part == "..") return 5;
  const fs::path file = root / relative;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return 2;
  std::string copy;
  const int fd = Exclusive_Temp_File("DMS", file.extension().string(), copy);
  if (fd < 0) return 8;
  // The copy goes through the descriptor of the file made here, never
  // through its name looked up again.
  std::ifstream in(file, std::ios::binary);
  bool copied = static_cast<bool>(in);
  char block[65536];
  while (copied && in.read(block, sizeof block).gcount() > 0) {
    const std::streamsize n = in.gcount();
    copied = write(fd, block, static_cast<std::size_t>(n)) == static_cast<ssize_t>(n);
  }
  copied = close(fd) == 0 && copied && !in.bad();
  if (!copied) {
    unlink(copy.c_str());
    return 5;
  }
  Put_Text(brev::paths::ToWindows(copy), local_path);
  *flags = 1;
  *time_stamp = Dos_Time(file);
  return 0;
}
}
