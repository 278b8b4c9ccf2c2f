// Builds drawings byte by bit from the layouts the drawing reader reads:
// the header with its section locators, the objects as bit streams, and the
// object map of modular numbers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brev::engine::testing {

class DwgBits {
 public:
  DwgBits& B(int bit) {
    bits_.push_back(bit != 0);
    return *this;
  }
  DwgBits& BB(int value) { return B(value >> 1 & 1).B(value & 1); }
  DwgBits& RC(std::uint8_t byte) {
    for (int i = 7; i >= 0; --i) B(byte >> i & 1);
    return *this;
  }
  DwgBits& RD(double value) {
    std::uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    for (std::uint8_t byte : raw) RC(byte);
    return *this;
  }
  DwgBits& RL(std::int32_t value) {
    for (int i = 0; i < 4; ++i) RC(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
    return *this;
  }
  DwgBits& BS(std::int32_t value) {
    if (value == 0) return BB(2);
    if (value == 256) return BB(3);
    if (value > 0 && value < 256) return BB(1).RC(static_cast<std::uint8_t>(value));
    return BB(0).RC(static_cast<std::uint8_t>(value)).RC(static_cast<std::uint8_t>(value >> 8));
  }
  DwgBits& BL(std::int32_t value) { return value == 0 ? BB(2) : BB(0).RL(value); }
  DwgBits& BD(double value) { return value == 0.0 ? BB(2) : value == 1.0 ? BB(1) : BB(0).RD(value); }
  // A handle of one byte with code `code`.
  DwgBits& H(std::uint8_t handle, int code = 0) {
    for (int i = 3; i >= 0; --i) B(code >> i & 1);
    for (int i = 3; i >= 0; --i) B(1 >> i & 1);
    return RC(handle);
  }
  DwgBits& T(const std::string& text) {
    BS(static_cast<std::int32_t>(text.size()));
    for (char c : text) RC(static_cast<std::uint8_t>(c));
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out((bits_.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return out;
  }

 private:
  std::vector<bool> bits_;
};

// One entity's bytes: the common data of its version, then the fields the
// caller adds.
inline DwgBits Dwg_Entity(bool ac1015, std::int32_t type, int handle_code = 0) {
  DwgBits bits;
  bits.BS(type);
  if (ac1015) {
    bits.RL(0).H(7, handle_code).BS(0).B(0).BB(0).BL(0).B(0).BS(0).BD(0).BB(0).BB(0).BS(0).RC(0);
  } else {
    bits.H(7, handle_code).BS(0).B(0).RL(0).BB(0).BL(0).B(0).B(0).BS(0).BD(0).BS(0);
  }
  return bits;
}

// The fields of a TEXT (and the start of ATTRIB and ATTDEF) with `text`.
inline DwgBits& Dwg_Text_Fields(DwgBits& bits, bool ac1015, const std::string& text, std::uint8_t flags = 0) {
  if (!ac1015) {
    bits.BD(0).RD(1).RD(2).RD(3).RD(4);
    for (int i = 0; i < 9; ++i) bits.BD(i % 2 == 0 ? 0.0 : 2.5);
    return bits.T(text);
  }
  bits.RC(flags);
  if ((flags & 0x01) == 0) bits.RD(0.5);
  bits.RD(10).RD(20);
  if ((flags & 0x02) == 0) bits.BB(0).BB(1).RC(1).RC(2).RC(3).RC(4);  // two DD: the default, then four bytes
  bits.B(1).B(0).RD(0.25);                                               // BE (0,0,1), BT
  if ((flags & 0x04) == 0) bits.RD(1);
  if ((flags & 0x08) == 0) bits.RD(2);
  bits.RD(3);
  if ((flags & 0x10) == 0) bits.RD(4);
  return bits.T(text);
}

class DwgMaker {
 public:
  explicit DwgMaker(std::string version) : version_(std::move(version)) {}

  // Adds an object's bytes, padded to `size` bytes when that is larger.
  void Object(std::vector<std::uint8_t> bytes, std::size_t size = 0) {
    if (bytes.size() < size) bytes.resize(size, 0);
    objects_.push_back(std::move(bytes));
  }

  std::string File(std::int32_t locators = 1) const {
    const std::size_t header = 25 + 9 * static_cast<std::size_t>(locators) + 34;
    std::string body;
    std::vector<std::int64_t> locations;
    for (const auto& object : objects_) {
      locations.push_back(static_cast<std::int64_t>(header + body.size()));
      body += Modular_Short(object.size());
      body.append(object.begin(), object.end());
    }
    // The map: one section of (handle, location) offsets with a check value,
    // then the section of size 2 that ends it.
    std::string section;
    std::int64_t handle = 0, location = 0;
    for (std::size_t i = 0; i < locations.size(); ++i) {
      section += Modular_Char(static_cast<std::int64_t>(i + 1) - handle);
      section += Modular_Char(locations[i] - location);
      handle = static_cast<std::int64_t>(i + 1);
      location = locations[i];
    }
    section += "\xAB\xCD";
    std::string map;
    map += static_cast<char>(section.size() >> 8);
    map += static_cast<char>(section.size());
    map += section + std::string("\x00\x02", 2);
    const std::size_t map_offset = header + body.size();
    std::string out = version_ + std::string(15, '\0');
    out += Le32(locators);
    for (std::int32_t i = 0; i < locators; ++i) {
      const bool is_map = i == locators - 1;
      out += static_cast<char>(is_map ? 2 : 0);
      out += Le32(is_map ? static_cast<std::int32_t>(map_offset) : 0);
      out += Le32(is_map ? static_cast<std::int32_t>(map.size()) : 0);
    }
    out += std::string(34, '\0');
    return out + body + map;
  }

  static std::string Modular_Char(std::int64_t value) {
    std::string out;
    const bool negative = value < 0;
    std::uint64_t v = static_cast<std::uint64_t>(negative ? -value : value);
    while (v >= 0x40) {
      out += static_cast<char>(0x80 | (v & 0x7F));
      v >>= 7;
    }
    out += static_cast<char>(v | (negative ? 0x40 : 0));
    return out;
  }
  static std::string Modular_Short(std::size_t v) {
    std::string out;
    while (v >= 0x4000) {
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>(0x80 | ((v >> 8) & 0x7F));
      v >>= 15;
    }
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0x3F);
    return out;
  }
  static std::string Le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
  }

 private:
  std::string version_;
  std::vector<std::vector<std::uint8_t>> objects_;
};

}  // namespace brev::engine::testing
