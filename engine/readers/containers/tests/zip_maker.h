// ZIP archives built in a test from their layout: members stored or
// deflated, with or without data descriptors, CRCs and sizes as given.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <map>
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

// The Shrunk method's LZW as a test encoder: codes of 9 bits that widen
// (code 256, 1) as the table grows; with clear_at, a partial clear (code
// 256, 2) after the code that ends at that input position.
inline std::string Shrink(const std::string& data, std::size_t clear_at = std::string::npos) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  int size = 9;
  auto put = [&](int code, int width) {
    bits |= static_cast<std::uint32_t>(code) << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8) out += static_cast<char>(bits & 0xFF);
  };
  std::vector<int> prefix(8192, -1);
  std::vector<int> suffix(8192, 0);
  std::map<std::pair<int, int>, int> codes;
  int next_free = 257;
  auto find_free = [&] {
    while (next_free < 8192 && prefix[static_cast<std::size_t>(next_free)] != -1) ++next_free;
  };
  auto emit = [&](int code) {
    while (code >= (1 << size)) {
      put(256, size);
      put(1, size);
      ++size;
    }
    put(code, size);
  };
  auto partial_clear = [&] {
    std::vector<bool> parent(8192, false);
    for (int c = 257; c < 8192; ++c)
      if (prefix[static_cast<std::size_t>(c)] >= 257) parent[static_cast<std::size_t>(prefix[static_cast<std::size_t>(c)])] = true;
    for (int c = 257; c < 8192; ++c) {
      if (prefix[static_cast<std::size_t>(c)] == -1 || parent[static_cast<std::size_t>(c)]) continue;
      codes.erase({prefix[static_cast<std::size_t>(c)], suffix[static_cast<std::size_t>(c)]});
      prefix[static_cast<std::size_t>(c)] = -1;
    }
    next_free = 257;
    find_free();
  };
  if (data.empty()) return out;
  int w = static_cast<unsigned char>(data[0]);
  for (std::size_t i = 1; i < data.size(); ++i) {
    const int c = static_cast<unsigned char>(data[i]);
    if (const auto found = codes.find({w, c}); found != codes.end()) {
      w = found->second;
      continue;
    }
    emit(w);
    if (i >= clear_at) {
      put(256, size);
      put(2, size);
      partial_clear();
      clear_at = std::string::npos;
    }
    find_free();
    if (next_free < 8192) {
      prefix[static_cast<std::size_t>(next_free)] = w;
      suffix[static_cast<std::size_t>(next_free)] = c;
      codes[{w, c}] = next_free;
    }
    w = c;
  }
  emit(w);
  if (count > 0) out += static_cast<char>(bits & 0xFF);
  return out;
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
};

inline constexpr unsigned kDosTime = 0x5A8B6000;  // 2025-04-11 12:00:00

inline std::string Make_Zip(const std::vector<Member>& members) {
  std::string body;
  std::string directory;
  for (const Member& m : members) {
    const std::string packed = m.method == 8   ? Raw_Deflate(m.data)
                               : m.method == 1 ? Shrink(m.data, m.shrink_clear_at)
                                               : m.data;
    const auto crc = static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()),
                                                 static_cast<uInt>(m.data.size())) + m.crc_change);
    const bool descriptor = m.descriptor != Member::kNone;
    const unsigned flags = m.flags | (descriptor ? 8u : 0u);
    const auto offset = static_cast<unsigned>(body.size());
    const auto name_length = static_cast<unsigned>(m.name.size());
    const std::string sizes = Le32(static_cast<unsigned>(packed.size())) + Le32(static_cast<unsigned>(m.data.size()));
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
