// ZIP archives built in a test from their layout: members stored or
// deflated, with or without data descriptors, CRCs and sizes as given.
#pragma once

#include <zlib.h>

#include <cstdint>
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

struct Member {
  std::string name;
  std::string data;
  unsigned method = 8;
  unsigned flags = 0;
  enum { kNone, kWithSignature, kWithoutSignature } descriptor = kNone;
  std::int64_t crc_change = 0;
  std::int64_t listed_size = -1;  // the directory's uncompressed size, when not the real one
};

inline constexpr unsigned kDosTime = 0x5A8B6000;  // 2025-04-11 12:00:00

inline std::string Make_Zip(const std::vector<Member>& members) {
  std::string body;
  std::string directory;
  for (const Member& m : members) {
    const std::string packed = m.method == 8 ? Raw_Deflate(m.data) : m.data;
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
