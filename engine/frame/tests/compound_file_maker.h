// Makes compound files (structured storage) for tests: a tree of storages
// and streams. Every stream lies in regular 512-byte sectors (the mini
// stream cutoff is 0), siblings are chained to the right, so the files are
// small and valid without a mini stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brev::engine::testing {

// Only the half that matches the flag is used: Make_Compound_File skips the data of a storage and
// the children of a stream.
struct Compound_Node {
  std::string name;
  bool storage = false;
  std::vector<std::uint8_t> data;        // a stream's bytes
  std::vector<Compound_Node> children;   // a storage's elements

  static Compound_Node Stream(std::string name, const std::string& bytes) {
    return {std::move(name), false, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), {}};
  }
  static Compound_Node Storage(std::string name, std::vector<Compound_Node> children) {
    return {std::move(name), true, {}, std::move(children)};
  }
};

// Lays out header, FAT, directory and stream data in that order, so sector s begins at byte (s +
// 1) * 512. A first walk numbers the nodes, which fixes the sector counts; a second writes entries
// and data. One stream of 600 bytes gives one FAT, one directory and two data sectors: 2,560 bytes
// with the header.
inline std::vector<std::uint8_t> Make_Compound_File(const std::vector<Compound_Node>& root) {
  using Bytes = std::vector<std::uint8_t>;
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
  auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [](Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  // Directory entries in depth-first order; entry 0 is the root.
  struct Flat {
    const Compound_Node* node;
    std::uint32_t right = kFree, child = kFree;
  };
  std::vector<Flat> entries{{nullptr}};
  // Returns the id of the first child, or kFree for an empty storage. The lambda takes itself as
  // an argument because it cannot name itself.
  auto add = [&](auto& self, const std::vector<Compound_Node>& children) -> std::uint32_t {
    std::uint32_t first = kFree, previous = kFree;
    for (const Compound_Node& node : children) {
      // Entries are reached by id, not by reference, since each push_back, here or in the
      // recursion, may move the vector.
      const auto id = static_cast<std::uint32_t>(entries.size());
      entries.push_back({&node});
      if (previous == kFree) {
        first = id;
      } else {
        entries[previous].right = id;
      }
      previous = id;
      if (node.storage) {
        const std::uint32_t child = self(self, node.children);
        entries[id].child = child;
      }
    }
    return first;
  };
  entries[0].child = add(add, root);
  // An entry takes 128 bytes, four to a sector, rounded up: five entries need two sectors.
  const std::uint32_t directory_sectors = static_cast<std::uint32_t>((entries.size() + 3) / 4);
  std::uint32_t data_sectors = 0;
  for (const Flat& e : entries)
    if (e.node != nullptr && !e.node->storage) data_sectors += static_cast<std::uint32_t>((e.node->data.size() + 511) / 512);
  // The FAT must also have entries for its own sectors. With 127 other sectors one FAT sector is
  // just enough (128 entries); with 128 a second is needed.
  std::uint32_t fat_sectors = 1;
  while (fat_sectors * 128 < fat_sectors + directory_sectors + data_sectors) ++fat_sectors;

  Bytes header(512, 0);
  const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(header.data(), signature, 8);
  put16(header, 24, 0x3E);
  put16(header, 26, 3);
  put16(header, 28, 0xFFFE);
  put16(header, 30, 9);
  put16(header, 32, 6);
  put32(header, 44, fat_sectors);
  put32(header, 48, fat_sectors);  // the directory follows the FAT
  put32(header, 56, 0);            // no stream goes to the mini stream
  put32(header, 60, kEnd);
  put32(header, 64, 0);
  put32(header, 68, kEnd);
  // The header has room for 109 FAT sector numbers and no further list is written, so a tree must
  // fit in 109 * 128 = 13,952 sectors.
  for (std::uint32_t i = 0; i < 109; ++i) put32(header, 76 + 4 * i, i < fat_sectors ? i : kFree);

  // Filling with 0xFF leaves every entry not set below equal to kFree.
  Bytes fat(static_cast<std::size_t>(fat_sectors) * 512, 0xFF);
  for (std::uint32_t s = 0; s < fat_sectors; ++s) put32(fat, 4 * s, kFatSector);
  auto chain = [&](std::uint32_t first, std::uint32_t count) {
    // Each sector points to the next and the last holds kEnd: chain(5, 3) writes 5 -> 6, 6 -> 7, 7
    // -> end.
    for (std::uint32_t s = first; s < first + count; ++s) put32(fat, 4 * s, s + 1 < first + count ? s + 1 : kEnd);
  };
  chain(fat_sectors, directory_sectors);
  Bytes directory(static_cast<std::size_t>(directory_sectors) * 512, 0);
  Bytes data;
  std::uint32_t next_sector = fat_sectors + directory_sectors;
  for (std::size_t id = 0; id < entries.size(); ++id) {
    const Flat& e = entries[id];
    const std::size_t base = id * 128;
    const std::string name = e.node == nullptr ? "Root Entry" : e.node->name;
    // The name field is 64 bytes, hence at most 31 characters and a zero. The length stored below
    // is in bytes and counts that zero: 8 for "Big".
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) put16(directory, base + 2 * i, static_cast<std::uint8_t>(name[i]));
    put16(directory, base + 64, static_cast<std::uint16_t>(2 * (std::min<std::size_t>(name.size(), 31) + 1)));
    directory[base + 66] = e.node == nullptr ? 5 : e.node->storage ? 1 : 2;
    put32(directory, base + 68, kFree);
    put32(directory, base + 72, e.right);
    put32(directory, base + 76, e.child);
    std::uint32_t start = kEnd, size = 0;
    // An empty stream keeps kEnd and size 0 and takes no sector, in line with the count in
    // data_sectors.
    if (e.node != nullptr && !e.node->storage && !e.node->data.empty()) {
      const auto count = static_cast<std::uint32_t>((e.node->data.size() + 511) / 512);
      start = next_sector;
      size = static_cast<std::uint32_t>(e.node->data.size());
      chain(start, count);
      next_sector += count;
      Bytes padded = e.node->data;
      padded.resize(static_cast<std::size_t>(count) * 512, 0);
      // Data is appended in the same order as next_sector hands out numbers; otherwise the start
      // sectors would point at other streams' bytes.
      data.insert(data.end(), padded.begin(), padded.end());
    }
    put32(directory, base + 116, start);
    put32(directory, base + 120, size);
  }
  Bytes file;
  file.reserve(header.size() + fat.size() + directory.size() + data.size());
  for (const Bytes* part : {&header, &fat, &directory, &data}) file.insert(file.end(), part->begin(), part->end());
  return file;
}

}  // namespace brev::engine::testing
