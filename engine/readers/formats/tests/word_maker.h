// Builds Word documents from the layouts the Word reader reads: the Word
// stream with its file information block and text, the piece table, the
// compound file that holds them, and the standard property sets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compound_file_maker.h"
#include "test_bytes.h"

namespace brev::engine::testing {

struct Piece {
  std::string bytes;  // as stored: 8-bit characters or UTF-16 units
  bool wide = false;
};

// A Word stream (FIB + text at 1,024) and its CLX for the pieces; the CLX
// lies at `clx_at` of the returned table (the main stream itself when
// `clx_in_main`). `length_extra` spoils the piece table's length.
struct WordStreams {
  std::string main;
  std::string table;
};
inline WordStreams Make_Word(std::uint16_t id, const std::vector<Piece>& pieces, std::uint32_t text_length,
                             std::size_t clx_field, int long_length, bool clx_in_main, int length_extra = 0) {
  WordStreams w;
  w.main.assign(1024, '\0');
  Put16(w.main, 0, id);
  Put32(w.main, 24, 1024);
  Put32(w.main, id == 0xA5EC ? 76 : 52, text_length);
  std::vector<std::uint32_t> offsets;
  std::uint32_t start = 0;
  std::vector<std::uint32_t> starts{0};
  for (const Piece& p : pieces) {
    offsets.push_back(p.wide ? static_cast<std::uint32_t>(w.main.size())
                             : (static_cast<std::uint32_t>(w.main.size()) * 2) | 0x40000000u);
    w.main += p.bytes;
    start += static_cast<std::uint32_t>(p.wide ? p.bytes.size() / 2 : p.bytes.size());
    starts.push_back(start);
  }
  std::string clx("\x01\x02\x00xy", 5);  // a property run, skipped
  clx.push_back('\x02');
  const auto length = static_cast<std::uint32_t>(4 + 12 * pieces.size() + length_extra);
  std::string body;
  for (std::uint32_t s : starts) Put32(body, body.size(), s);
  for (std::uint32_t o : offsets) {
    Put16(body, body.size(), 0);
    Put32(body, body.size(), o);
    Put16(body, body.size(), 0);
  }
  Put16(clx, clx.size(), length);
  if (long_length != 0) Put16(clx, clx.size(), 0);
  clx += body;
  std::string& holder = clx_in_main ? w.main : w.table;
  const auto clx_at = static_cast<std::uint32_t>(holder.size());
  holder += clx;
  Put32(w.main, clx_field, clx_at);
  Put16(w.main, clx_field + 4, static_cast<std::uint32_t>(clx.size()));
  return w;
}

inline std::string Compound(const WordStreams& w, const std::string& table_name = "0Table",
                            std::vector<Compound_Node> more = {}) {
  std::vector<Compound_Node> nodes{Compound_Node::Stream("WordDocument", w.main)};
  if (!table_name.empty()) nodes.push_back(Compound_Node::Stream(table_name, w.table));
  for (auto& n : more) nodes.push_back(std::move(n));
  const auto bytes = Make_Compound_File(nodes);
  return std::string(bytes.begin(), bytes.end());
}

// A property set of one section holding 8-bit strings, by identifier.
inline std::string Property_Set(const std::vector<std::pair<std::uint32_t, std::string>>& strings) {
  std::string set(48, '\0');
  Put32(set, 0, 0x0000FFFE);
  Put32(set, 24, 1);
  Put32(set, 44, 48);
  std::string section(8 + 8 * strings.size(), '\0');
  Put32(section, 4, static_cast<std::uint32_t>(strings.size()));
  for (std::size_t i = 0; i < strings.size(); ++i) {
    Put32(section, 8 + 8 * i, strings[i].first);
    Put32(section, 12 + 8 * i, static_cast<std::uint32_t>(section.size()));
    std::string value(8, '\0');
    Put32(value, 0, 30);
    Put32(value, 4, static_cast<std::uint32_t>(strings[i].second.size() + 1));
    section += value + strings[i].second + '\0';
  }
  return set + section;
}

}  // namespace brev::engine::testing
