// Builds WordPerfect 5 and 6 documents from the layouts the readers read:
// the 16-byte header, WordPerfect 5 variable codes with carried text, and
// the WordPerfect 6 packet index with its text and summary packets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brev::engine::testing {

inline std::string Wp16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Wp32(std::uint32_t v) { return Wp16(v) + Wp16(v >> 16); }

// The header: signature, document start, product 1, file type 10, major
// version, not encrypted, the packet index area.
inline std::string Wp_Header(std::uint32_t start, int major, std::uint32_t index_area = 16) {
  return "\xFFWPC" + Wp32(start) + std::string{1, 10, static_cast<char>(major), 0} + Wp16(0) + Wp16(index_area);
}

inline std::string Wp5_Document(const std::string& body) { return Wp_Header(16, 0) + body; }

// A WordPerfect 5 variable code: code, subgroup, length of what follows,
// the data, and the three closing bytes (length and code again).
inline std::string Wp5_Code(std::uint8_t code, std::uint8_t group, const std::string& data) {
  const std::string tail = Wp16(static_cast<std::uint32_t>(data.size() + 3)).substr(0, 2) + static_cast<char>(code);
  return std::string{static_cast<char>(code), static_cast<char>(group)} +
         Wp16(static_cast<std::uint32_t>(data.size() + 3)) + data + tail;
}

// A footnote: subgroup 1 of 0xD6, seven bytes before its text.
inline std::string Wp5_Note(const std::string& text) { return Wp5_Code(0xD6, 1, std::string(7, '\x01') + text); }

// A WordPerfect 6 document: packets of data (type, bytes) listed in the
// index from number 1, then the body.
class Wp6Maker {
 public:
  // Adds a packet and gives its number.
  std::uint16_t Packet(std::uint8_t type, std::string data) {
    packets_.emplace_back(type, std::move(data));
    return static_cast<std::uint16_t>(packets_.size());
  }
  // A text packet: two bytes, the text's offset in the data (low and high
  // halves) and its length, then the text.
  std::uint16_t Text_Packet(const std::string& text) {
    return Packet(8, Wp16(0) + Wp16(10) + Wp16(0) + Wp16(static_cast<std::uint32_t>(text.size())) + Wp16(0) + text);
  }
  // A summary packet of (tag, name, value) fields in 16-bit characters.
  std::uint16_t Summary(const std::vector<std::tuple<std::uint16_t, std::string, std::string>>& fields) {
    std::string data;
    for (const auto& [tag, name, value] : fields) {
      std::string texts;
      for (const std::string* text : {&name, &value}) {
        for (char c : *text) texts += Wp16(static_cast<std::uint8_t>(c));
        texts += Wp16(0);
      }
      data += Wp16(static_cast<std::uint32_t>(texts.size() + 6)) + Wp16(tag) + Wp16(0) + texts;
    }
    return Packet(18, data);
  }
  // A code that carries the text of packet `number`.
  static std::string Carrying_Code(std::uint8_t code, std::uint8_t group, std::uint16_t number) {
    const std::string rest = std::string{'\x80', '\x01'} + Wp16(number) + std::string(4, '\0');
    return std::string{static_cast<char>(code), static_cast<char>(group)} +
           Wp16(static_cast<std::uint32_t>(rest.size() + 4)) + rest;
  }

  std::string Document(const std::string& body) const {
    const std::uint32_t index_area = 16;
    const std::uint32_t index_size = 14 * static_cast<std::uint32_t>(packets_.size() + 1);
    std::uint32_t data_at = index_area + index_size;
    std::string index = std::string{0, 0} + Wp16(static_cast<std::uint32_t>(packets_.size() + 1)) + std::string(10, 0);
    std::string data;
    for (const auto& [type, bytes] : packets_) {
      index += std::string{0, static_cast<char>(type)} + Wp16(0) + Wp16(0) +
               Wp32(static_cast<std::uint32_t>(bytes.size())) + Wp32(data_at + static_cast<std::uint32_t>(data.size()));
      data += bytes;
    }
    return Wp_Header(data_at + static_cast<std::uint32_t>(data.size()), 2, index_area) + index + data + body;
  }

 private:
  std::vector<std::pair<std::uint8_t, std::string>> packets_;
};

}  // namespace brev::engine::testing
