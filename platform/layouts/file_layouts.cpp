/*
 * Joins the layout groups into one list ordered by file number, built on first use and kept until
 * exit, so returned pointers and spans stay valid. Lookups scan that list linearly.
 */
#include <algorithm>
#include <cctype>
#include <vector>

#include "layout_groups.h"

namespace brev::layouts {

namespace {

std::vector<FileLayout> CollectLayouts() {
  std::vector<FileLayout> files;
  for (auto group : {FileFoldersFiles(), DocumentsFiles(), StorageFiles(), ConfigurationFiles(), PeopleFiles(),
                     IndexAndOtherFilesFiles()})
    files.insert(files.end(), group.begin(), group.end());
  // Lookup by code depends on this order: PL names files 18, 27 and 28, and the first match wins.
  std::ranges::stable_sort(files, {}, &FileLayout::file_number);
  return files;
}

bool SameCode(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // toupper is undefined for negative char values, hence the casts.
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

// Reads the record file list, not the collected layouts.
std::vector<std::string_view> CollectFilesWithoutLayout() {
  std::vector<std::string_view> codes;
  for (const RecordFileRow& row : kRecordFiles)
    if (row.table.empty()) codes.push_back(row.code);
  return codes;
}

}  // namespace

std::span<const FileLayout> AllFileLayouts() {
  static const std::vector<FileLayout> files = CollectLayouts();
  return files;
}

// Ignores trailing spaces and case, so "ao  " finds AO; null when no layout has the code.
const FileLayout* FindFileLayout(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  for (const FileLayout& file : AllFileLayouts())
    if (SameCode(file.code, code)) return &file;  // the first PL entry is file 18
  return nullptr;
}

const FileLayout* FindFileLayout(int file_number) {
  for (const FileLayout& file : AllFileLayouts())
    if (file.file_number == file_number) return &file;
  return nullptr;
}

std::span<const std::string_view> FilesWithoutLayout() {
  static const std::vector<std::string_view> codes = CollectFilesWithoutLayout();
  return codes;
}

}  // namespace brev::layouts
