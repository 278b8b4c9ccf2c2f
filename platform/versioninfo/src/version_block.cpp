// Making version blocks and looking values up in them. A node's stated
// lengths are checked against its parent before anything is read.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "versioninfo/versioninfo.h"

namespace brev::versioninfo {
namespace {

// Padding is counted from the start of `out`, so a node's inner fields line up only if the node
// itself starts at a multiple of four; the builder keeps to that at each level.
void Pad4(std::string* out) {
  while (out->size() % 4 != 0) out->push_back('\0');
}

void PutU16(std::string* out, std::size_t at, std::size_t value) {
  (*out)[at] = static_cast<char>(value & 0xFF);
  (*out)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A node with its value and children (already made) appended to `out`.
void AppendNode(std::string* out, std::string_view key, std::string_view value, std::string_view children) {
  std::size_t start = out->size();
  // Room for the node's length and its value's length, which are filled in once the rest has been
  // appended.
  out->append(4, '\0');
  out->append(key);
  out->push_back('\0');
  Pad4(out);
  out->append(value);
  Pad4(out);
  out->append(children);
  // The length takes in the header and the inner padding, the value length only the bare value.
  // For "Comments" with an empty string, 4 + 9 bytes pad to 16, the lone NUL makes 17 and padding
  // 20, so the fields hold 20 and 1.
  PutU16(out, start, out->size() - start);
  PutU16(out, start + 2, value.size());
}

// Language 0x0409 with code page 1252 (0x04E4) gives "040904E4": eight digits, and a NUL for the
// ninth byte.
std::string TranslationKey(const Translation& t) {
  char key[9];
  std::snprintf(key, sizeof key, "%04X%04X", t.language, t.code_page);
  return key;
}

// The three parts are views into the block that was read, not copies, so they last only as long as
// the caller's bytes do.
struct Node {
  std::string_view key;
  std::string_view value;
  std::string_view children;
};

uint16_t U16(const char* p) {
  return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// The node at the start of `bytes`; false when its lengths don't fit.
bool ReadNode(std::string_view bytes, Node* node, std::size_t* node_length) {
  if (bytes.size() < 4) return false;
  std::size_t length = U16(bytes.data());
  std::size_t value_length = U16(bytes.data() + 2);
  // The length counts its own four-byte header, so less than 4 can't be a node. FindChild relies
  // on this to move ahead at each step.
  if (length < 4 || length > bytes.size()) return false;
  std::string_view whole = bytes.substr(0, length);
  std::size_t key_end = whole.find('\0', 4);
  if (key_end == std::string_view::npos) return false;
  std::size_t value_start = Align4(key_end + 1);
  if (value_start + value_length > length) return false;
  node->key = whole.substr(4, key_end - 4);
  node->value = whole.substr(value_start, value_length);
  // A node may end right after its value, without padding: at length 17 the aligned end would be
  // 20, and substr throws when asked to start past the end.
  std::size_t children_start = std::min(Align4(value_start + value_length), length);
  node->children = whole.substr(children_start);
  *node_length = length;
  return true;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool FindChild(std::string_view children, std::string_view key, Node* found) {
  while (!children.empty()) {
    Node node;
    std::size_t length = 0;
    // Without a readable length there is no way to step over a child, so the search ends here and
    // later siblings are not found.
    if (!ReadNode(children, &node, &length)) return false;
    if (SameWithoutCase(node.key, key)) {
      *found = node;
      return true;
    }
    children.remove_prefix(std::min(Align4(length), children.size()));
  }
  return false;
}

}  // namespace

// Nodes are made from the inside out, because AppendNode needs the finished children to work out
// the parent's length. Without string tables there is no StringFileInfo node at all.
std::string BuildVersionBlock(const VersionDeclaration& d) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = kFixedSignature;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = static_cast<uint32_t>(d.file_version >> 32);
  fixed.dwFileVersionLS = static_cast<uint32_t>(d.file_version);
  fixed.dwProductVersionMS = static_cast<uint32_t>(d.product_version >> 32);
  fixed.dwProductVersionLS = static_cast<uint32_t>(d.product_version);
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x40004;  // as the 32-bit Windows files state it
  fixed.dwFileType = 2;      // a library
  std::string fixed_bytes(reinterpret_cast<const char*>(&fixed), sizeof fixed);
  // Cuts the record short or fills it up with zeros, to whatever length the declaration asks for.
  fixed_bytes.resize(d.fixed_record_length, '\0');

  std::string tables;
  for (const StringTable& table : d.string_tables) {
    std::string strings;
    for (const auto& [name, value] : table.strings) {
      AppendNode(&strings, name, std::string(value) + '\0', {});
      Pad4(&strings);
    }
    AppendNode(&tables, TranslationKey(table.translation), {}, strings);
    Pad4(&tables);
  }
  std::string children;
  if (!d.string_tables.empty()) {
    AppendNode(&children, "StringFileInfo", {}, tables);
    Pad4(&children);
  }
  if (d.with_translation_list) {
    std::string list;
    for (const Translation& t : d.translations) {
      uint32_t entry = t.language | static_cast<uint32_t>(t.code_page) << 16;
      list.append(reinterpret_cast<const char*>(&entry), 4);
    }
    std::string translation;
    AppendNode(&translation, "Translation", list, {});
    AppendNode(&children, "VarFileInfo", {}, translation);
    Pad4(&children);
  }
  std::string block;
  AppendNode(&block, "VS_VERSION_INFO", fixed_bytes, children);
  return block;
}

bool ParseVersion(const std::string& text, uint64_t* version) {
  unsigned parts[4] = {0, 0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (count < 4) {
    std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      // Checked after each digit, so `value` can't overflow. A sixth digit is refused even when
      // the number is small: "000001" fails.
      if (value > 0xFFFF || i - start >= 5) return false;
      ++i;
    }
    if (i == start) return false;
    parts[count++] = value;
    if (i == text.size()) break;
    if (text[i] != '.') return false;
    ++i;
  }
  if (i != text.size()) return false;
  *version = static_cast<uint64_t>(parts[0]) << 48 | static_cast<uint64_t>(parts[1]) << 32 |
             static_cast<uint64_t>(parts[2]) << 16 | parts[3];
  return true;
}

// Walks from the root one key at a time, skipping backslashes, so "\" alone answers with the
// root's value, the fixed record. The result points into the caller's block and must not outlive
// it; on failure the outputs are left as they were.
bool VerQueryValue(const void* block, const char* sub_block, void** buffer, uint32_t* length) {
  if (block == nullptr || sub_block == nullptr) return false;
  const char* bytes = static_cast<const char*>(block);
  Node node;
  std::size_t root_length = 0;
  // The caller passes no size, so the root's own stated length is the outer bound of the whole
  // walk.
  if (!ReadNode(std::string_view(bytes, U16(bytes)), &node, &root_length)) return false;
  std::string_view path = sub_block;
  while (!path.empty()) {
    if (path.front() == '\\') {
      path.remove_prefix(1);
      continue;
    }
    std::size_t end = path.find('\\');
    std::string_view key = path.substr(0, end);
    if (!FindChild(node.children, key, &node)) return false;
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
  }
  if (buffer != nullptr) *buffer = const_cast<char*>(node.value.data());
  if (length != nullptr) *length = static_cast<uint32_t>(node.value.size());
  return true;
}

}  // namespace brev::versioninfo
