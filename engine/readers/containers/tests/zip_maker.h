// ZIP archives built in a test from their layout: members stored, shrunk,
// imploded or deflated, with or without data descriptors, CRCs and sizes as
// given.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_bytes.h"

namespace brev::engine::testing {

inline std::string Raw_Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bits written least significant first.
class Bit_Writer {
 public:
  void Put(std::uint32_t value, int width) {
    bits_ |= static_cast<std::uint64_t>(value) << count_;
    for (count_ += width; count_ >= 8; count_ -= 8, bits_ >>= 8) out_ += static_cast<char>(bits_ & 0xFF);
  }
  std::string Finish() {
    if (count_ > 0) out_ += static_cast<char>(bits_ & 0xFF);
    count_ = 0;
    bits_ = 0;
    return out_;
  }

 private:
  std::string out_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// The Shrunk method's LZW as a test encoder: codes of 9 bits that widen
// (code 256, 1) as the table grows, and partial clears (code 256, 2) as an
// archiver writes them: before the table is full, and with clear_at also
// after the code that ends at that input position. A clear comes only after
// a code that is no leaf, so the entry the decoder adds next has a prefix
// that the clear kept.
inline std::string Shrink(const std::string& data, std::size_t clear_at = std::string::npos) {
  constexpr int kCodes = 8192;
  constexpr int kNearlyFull = kCodes - 256;
  Bit_Writer out;
  int size = 9;
  std::vector<int> prefix(kCodes, -1);
  std::vector<int> suffix(kCodes, 0);
  std::map<std::pair<int, int>, int> codes;
  int next_free = 257;
  auto find_free = [&] {
    while (next_free < kCodes && prefix[static_cast<std::size_t>(next_free)] != -1) ++next_free;
  };
  auto emit = [&](int code) {
    while (code >= (1 << size)) {
      out.Put(256, size);
      out.Put(1, size);
      ++size;
    }
    out.Put(static_cast<std::uint32_t>(code), size);
  };
  auto parents = [&] {
    std::vector<bool> parent(kCodes, false);
    for (int c = 257; c < kCodes; ++c)
      if (prefix[static_cast<std::size_t>(c)] >= 257) parent[static_cast<std::size_t>(prefix[static_cast<std::size_t>(c)])] = true;
    return parent;
  };
  auto partial_clear = [&](const std::vector<bool>& parent) {
    for (int c = 257; c < kCodes; ++c) {
      if (prefix[static_cast<std::size_t>(c)] == -1 || parent[static_cast<std::size_t>(c)]) continue;
      codes.erase({prefix[static_cast<std::size_t>(c)], suffix[static_cast<std::size_t>(c)]});
      prefix[static_cast<std::size_t>(c)] = -1;
    }
    next_free = 257;
    find_free();
  };
  if (data.empty()) return {};
  int w = static_cast<unsigned char>(data[0]);
  for (std::size_t i = 1; i < data.size(); ++i) {
    const int c = static_cast<unsigned char>(data[i]);
    if (const auto found = codes.find({w, c}); found != codes.end()) {
      w = found->second;
      continue;
    }
    emit(w);
    find_free();
    if (i >= clear_at || next_free >= kNearlyFull) {
      const std::vector<bool> parent = parents();
      if (w < 257 || parent[static_cast<std::size_t>(w)]) {
        out.Put(256, size);
        out.Put(2, size);
        partial_clear(parent);
        clear_at = std::string::npos;
      }
    }
    find_free();
    if (next_free < kCodes) {
      prefix[static_cast<std::size_t>(next_free)] = w;
      suffix[static_cast<std::size_t>(next_free)] = c;
      codes[{w, c}] = next_free;
    }
    w = c;
  }
  emit(w);
  return out.Finish();
}

// A Shannon-Fano code for the Imploded method as a test encoder makes it:
// bit lengths near -log2 of each value's share (every value gets a code, none
// longer than 16 bits), then shortened, most frequent first, until the code
// space is full; codes assigned as the ZIP application note describes.
struct Implode_Tree {
  std::vector<int> lengths;
  std::vector<std::uint32_t> codes;  // the bits in the order they are written

  explicit Implode_Tree(const std::vector<std::size_t>& counts) {
    const std::size_t n = counts.size();
    std::size_t total = 0;
    for (const std::size_t c : counts) total += c;
    const double weight = total == 0 ? 0.0 : (65536.0 - static_cast<double>(n)) / static_cast<double>(total);
    const double sum = static_cast<double>(n) + static_cast<double>(total) * weight;
    lengths.resize(n);
    std::uint32_t used = 0;
    for (std::size_t v = 0; v < n; ++v) {
      const double share = (1.0 + static_cast<double>(counts[v]) * weight) / sum;
      lengths[v] = std::clamp(static_cast<int>(std::ceil(-std::log2(share) - 1e-9)), 1, 16);
      used += 1u << (16 - lengths[v]);
    }
    while (used < 65536u) {
      std::size_t best = n;
      for (std::size_t v = 0; v < n; ++v)
        if (lengths[v] > 1 && used + (1u << (16 - lengths[v])) <= 65536u && (best == n || counts[v] > counts[best]))
          best = v;
      used += 1u << (16 - lengths[best]);
      --lengths[best];
    }
    // Codes: in the stable ascending order of the lengths, counted up from the last.
    std::vector<std::size_t> order(n);
    for (std::size_t v = 0; v < n; ++v) order[v] = v;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
    codes.resize(n);
    std::uint32_t code = 0, increment = 0;
    int last = 0;
    for (std::size_t i = n; i-- > 0;) {
      code += increment;
      const int length = lengths[order[i]];
      if (length != last) {
        last = length;
        increment = 1u << (16 - length);
      }
      std::uint32_t reversed = 0;  // the code's most significant bit is written first
      for (int b = 0; b < 16; ++b) reversed |= ((code >> b) & 1u) << (15 - b);
      codes[order[i]] = reversed;
    }
  }
  void Put(Bit_Writer& out, std::size_t value) const { out.Put(codes[value], lengths[value]); }
  // The bit lengths as runs of equal lengths, at most 16 a run.
  void Put_Description(Bit_Writer& out) const {
    std::vector<std::uint32_t> runs;
    for (std::size_t v = 0; v < lengths.size();) {
      std::size_t k = 1;
      while (v + k < lengths.size() && k < 16 && lengths[v + k] == lengths[v]) ++k;
      runs.push_back(static_cast<std::uint32_t>(((k - 1) << 4) | static_cast<std::size_t>(lengths[v] - 1)));
      v += k;
    }
    out.Put(static_cast<std::uint32_t>(runs.size() - 1), 8);
    for (const std::uint32_t run : runs) out.Put(run, 8);
  }
};

// The Imploded method as a test encoder: greedy matches within the 4 or 8 KB
// dictionary (zeros before the start count as data, so a member that begins
// with zeros matches them), literals raw or through the literal tree.
inline std::string Implode(const std::string& data, bool large_dictionary, bool literal_tree) {
  const std::size_t dictionary = large_dictionary ? 8192 : 4096;
  const int low_bits = large_dictionary ? 7 : 6;
  const std::size_t minimum = literal_tree ? 3 : 2;
  const std::size_t maximum = minimum + 63 + 255;
  const std::string text = std::string(dictionary, '\0') + data;
  struct Token {
    std::size_t literal_or_distance;
    std::size_t length;  // 0 for a literal
  };
  std::vector<Token> tokens;
  std::vector<std::vector<std::size_t>> seen(65536);  // positions by their first two bytes
  auto key = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(text[at])) << 8 |
           static_cast<unsigned char>(text[at + 1]);
  };
  for (std::size_t at = 0; at + 1 < dictionary; ++at) seen[key(at)].push_back(at);
  for (std::size_t at = dictionary; at < text.size();) {
    std::size_t best_length = 0, best_distance = 0;
    if (at + 1 < text.size()) {
      const std::vector<std::size_t>& candidates = seen[key(at)];
      for (std::size_t c = candidates.size(), tries = 0; c-- > 0 && tries < 64; ++tries) {
        const std::size_t from = candidates[c];
        if (at - from > dictionary) break;
        std::size_t length = 0;
        while (length < maximum && at + length < text.size() && text[from + length] == text[at + length]) ++length;
        if (length > best_length) {
          best_length = length;
          best_distance = at - from;
        }
      }
    }
    const std::size_t step = best_length >= minimum ? best_length : 1;
    if (best_length >= minimum) {
      tokens.push_back({best_distance - 1, best_length});
    } else {
      tokens.push_back({static_cast<unsigned char>(text[at]), 0});
    }
    for (std::size_t i = 0; i < step; ++i, ++at)
      if (at + 1 < text.size()) seen[key(at)].push_back(at);
  }
  std::vector<std::size_t> literal_counts(256), length_counts(64), distance_counts(64);
  for (const Token& t : tokens) {
    if (t.length == 0) {
      ++literal_counts[t.literal_or_distance];
    } else {
      ++length_counts[std::min<std::size_t>(t.length - minimum, 63)];
      ++distance_counts[t.literal_or_distance >> low_bits];
    }
  }
  const Implode_Tree literals(literal_counts), lengths(length_counts), distances(distance_counts);
  Bit_Writer out;
  if (literal_tree) literals.Put_Description(out);
  lengths.Put_Description(out);
  distances.Put_Description(out);
  for (const Token& t : tokens) {
    if (t.length == 0) {
      out.Put(1, 1);
      if (literal_tree) {
        literals.Put(out, t.literal_or_distance);
      } else {
        out.Put(static_cast<std::uint32_t>(t.literal_or_distance), 8);
      }
      continue;
    }
    out.Put(0, 1);
    out.Put(static_cast<std::uint32_t>(t.literal_or_distance & ((1u << low_bits) - 1)), low_bits);
    distances.Put(out, t.literal_or_distance >> low_bits);
    const std::size_t length = t.length - minimum;
    lengths.Put(out, std::min<std::size_t>(length, 63));
    if (length >= 63) out.Put(static_cast<std::uint32_t>(length - 63), 8);
  }
  return out.Finish();
}

struct Member {
  std::string name;
  std::string data;
  unsigned method = 8;
  unsigned flags = 0;
  enum { kNone, kWithSignature, kWithoutSignature } descriptor = kNone;
  std::int64_t crc_change = 0;
  std::int64_t listed_size = -1;  // the directory's uncompressed size, when not the real one
  std::size_t shrink_clear_at = std::string::npos;  // method 1: where the partial clear comes
  std::optional<std::string> packed{};  // the compressed bytes, when not the method's encoding of data
  std::size_t cut = 0;                // compressed bytes left out at the end
  std::int64_t header_size_change = 0;  // added to the local header's uncompressed size
};

inline constexpr unsigned kDosTime = 0x5A8B6000;  // 2025-04-11 12:00:00

inline std::string Make_Zip(const std::vector<Member>& members) {
  std::string body;
  std::string directory;
  for (const Member& m : members) {
    std::string packed = m.packed                ? *m.packed
                         : m.method == 8   ? Raw_Deflate(m.data)
                         : m.method == 1 ? Shrink(m.data, m.shrink_clear_at)
                         : m.method == 6 ? Implode(m.data, (m.flags & 2) != 0, (m.flags & 4) != 0)
                                         : m.data;
    packed.resize(packed.size() - std::min(m.cut, packed.size()));
    const auto crc = static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()),
                                                 static_cast<uInt>(m.data.size())) + m.crc_change);
    const bool descriptor = m.descriptor != Member::kNone;
    const unsigned flags = m.flags | (descriptor ? 8u : 0u);
    const auto offset = static_cast<unsigned>(body.size());
    const auto name_length = static_cast<unsigned>(m.name.size());
    const std::string sizes = Le32(static_cast<unsigned>(packed.size())) +
                              Le32(static_cast<unsigned>(static_cast<std::int64_t>(m.data.size()) + m.header_size_change));
    body += Le32(0x04034B50) + Le16(20) + Le16(flags) + Le16(m.method) + Le32(kDosTime) +
            (descriptor ? Le32(0) + Le32(0) + Le32(0) : Le32(crc) + sizes) + Le16(name_length) + Le16(0) + m.name +
            packed;
    if (m.descriptor == Member::kWithSignature) body += Le32(0x08074B50);
    if (descriptor) body += Le32(crc) + sizes;
    const unsigned listed = m.listed_size >= 0 ? static_cast<unsigned>(m.listed_size) : static_cast<unsigned>(m.data.size());
    directory += Le32(0x02014B50) + Le16(20) + Le16(20) + Le16(flags) + Le16(m.method) + Le32(kDosTime) + Le32(crc) +
                 Le32(static_cast<unsigned>(packed.size())) + Le32(listed) + Le16(name_length) + Le16(0) + Le16(0) +
                 Le16(0) + Le16(0) + Le32(0x20) + Le32(offset) + m.name;
  }
  const auto count = static_cast<unsigned>(members.size());
  return body + directory + Le32(0x06054B50) + Le16(0) + Le16(0) + Le16(count) + Le16(count) +
         Le32(static_cast<unsigned>(directory.size())) + Le32(static_cast<unsigned>(body.size())) + Le16(0);
}

}  // namespace brev::engine::testing
