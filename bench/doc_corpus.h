// The text files of this machine's /usr/share/doc as a benchmark corpus, and
// the plain word split the benchmarks choose their queries with.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

inline std::string Read_File(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text files of /usr/share/doc: regular, not links, not compressed, no NUL
// in their first 4 KB; copied into `target` as 1.TXT, 2.TXT ...
inline std::vector<std::filesystem::path> Copy_Doc_Files(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  fs::create_directories(target);
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_symlink() || !it->is_regular_file()) continue;
    const std::string extension = it->path().extension().string();
    if (extension == ".gz" || extension == ".bz2" || extension == ".xz" || extension == ".zst" || extension == ".zip")
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    if (std::memchr(head, 0, static_cast<std::size_t>(in.gcount())) != nullptr) continue;
    const fs::path copy = target / (std::to_string(files.size() + 1) + ".TXT");
    fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing, ec);
    if (!ec) files.push_back(copy);
  }
  return files;
}

// Letter-only words in lower case, at most 20 letters.
inline std::vector<std::string> Letter_Words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + " ") {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      word += static_cast<char>(c | 0x20);
    } else {
      if (!word.empty() && word.size() <= 20) out.push_back(word);
      word.clear();
    }
  }
  return out;
}

}  // namespace bench
