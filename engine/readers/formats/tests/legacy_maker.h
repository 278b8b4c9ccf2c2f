// Builds documents of the older word processors byte by byte from their
// layouts: EBCDIC text, DCA structured fields, DisplayWrite block files,
// Word for DOS and Works headers, ProWrite headers, the block chains of
// MultiMate and Wang, Framework frames, and the heads and records of Q&A,
// MASS-11 and Open Access.
#pragma once

#include <cstdint>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace brev::engine::testing {

// ASCII letters, digits and blanks as EBCDIC.
inline std::string Ebcdic(const std::string& text) {
  std::string out;
  for (char c : text) {
    std::uint8_t e = 0x40;
    if (c >= 'a' && c <= 'i') e = static_cast<std::uint8_t>(0x81 + c - 'a');
    if (c >= 'j' && c <= 'r') e = static_cast<std::uint8_t>(0x91 + c - 'j');
    if (c >= 's' && c <= 'z') e = static_cast<std::uint8_t>(0xA2 + c - 's');
    if (c >= 'A' && c <= 'I') e = static_cast<std::uint8_t>(0xC1 + c - 'A');
    if (c >= 'J' && c <= 'R') e = static_cast<std::uint8_t>(0xD1 + c - 'J');
    if (c >= 'S' && c <= 'Z') e = static_cast<std::uint8_t>(0xE2 + c - 'S');
    if (c >= '0' && c <= '9') e = static_cast<std::uint8_t>(0xF0 + c - '0');
    out += static_cast<char>(e);
  }
  return out;
}

inline std::string Big16(std::size_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Little32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A structured field: length (with its head), type, data.
inline std::string Field(std::uint16_t type, const std::string& data) {
  return Big16(data.size() + 4) + Big16(type) + data;
}
// A text field: one flag byte, then the text.
inline std::string Text_Field(const std::string& ebcdic) { return Field(0xE807, std::string(1, '\x01') + ebcdic); }

inline std::string Dca_Document(const std::string& fields) {
  return std::string("\x00\x05\xE1\x03\x00", 5) + fields + Field(0xE106, "");
}

// A DisplayWrite file: block 0 with the signature and the first index
// block, then each entry's bytes in data blocks of 510 bytes after a 2-byte
// head. Entries beyond `per_index` go to a further index block.
inline std::string DisplayWrite_File(const std::vector<std::string>& entries, std::size_t per_index = 8) {
  std::vector<std::string> blocks(1, std::string(512, '\0'));
  blocks[0].replace(0, 11, std::string("\x80\x00\x00\x09\x20\x00\x4F\x7B\x4A\x5D\x18", 11));
  // The second index block, when there is one, is block 1.
  const bool two = entries.size() > per_index;
  if (two) blocks.emplace_back(512, '\0');
  std::vector<std::pair<std::size_t, std::size_t>> placed;  // first block, length
  for (const std::string& entry : entries) {
    placed.emplace_back(blocks.size(), entry.size());
    for (std::size_t at = 0; at < std::max<std::size_t>(entry.size(), 1); at += 510) {
      std::string block = std::string(2, '\0') + entry.substr(at, 510);
      block.resize(512, '\0');
      blocks.push_back(block);
    }
  }
  const auto index = [&](std::string& block, std::size_t start, std::size_t from, std::size_t to, bool last) {
    block.replace(start, 2, last ? std::string("\xFF\xFF", 2) : Big16(1));
    block[start + 2] = static_cast<char>(to - from);
    for (std::size_t i = from; i < to; ++i)
      block.replace(start + 6 + 7 * (i - from), 4, Big16(placed[i].first) + Big16(placed[i].second));
  };
  index(blocks[0], 83, 0, std::min(entries.size(), per_index), !two);
  if (two) index(blocks[1], 6, per_index, entries.size(), true);
  std::string out;
  for (const std::string& block : blocks) out += block;
  return out;
}

// Word for DOS and Write: the header's signature and text end, the text
// from byte 128.
inline std::string Dos_Word_Document(const std::string& text) {
  std::string header(128, '\0');
  header.replace(0, 8, std::string("\x31\xBE\x00\x00\x00\xAB\x00\x00", 8));
  header.replace(14, 4, Little32(static_cast<std::uint32_t>(128 + text.size())));
  return header + text + std::string(20, '\x55');  // what follows the text is not text
}

// Works: 01 FE, the text's start at byte 34 and its end at byte 38.
inline std::string Works_Document(const std::string& text) {
  std::string header(256, '\0');
  header[0] = '\x01';
  header[1] = '\xFE';
  header.replace(34, 4, Little32(256));
  header.replace(38, 4, Little32(static_cast<std::uint32_t>(256 + text.size())));
  return header + text + std::string(20, '\x55');
}

inline std::string ProWrite_Document(const std::string& text) {
  std::string header(1024, '\0');
  header.replace(0, 6, std::string("\x10\x00\x20\x00\x30\x00", 6));
  return header + text;
}

// A MultiMate file with 16-bit numbers: block 0 with the '/' marks, the
// page table in block 1, then each page's text in chained blocks of 510
// bytes after a 2-byte head naming the next block (1 ends the page).
inline std::string MultiMate_File(const std::vector<std::string>& pages) {
  std::vector<std::string> blocks(2, std::string(512, '\0'));
  blocks[0][414] = blocks[0][417] = '/';
  blocks[0][511] = 4;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    blocks[1].replace(2 * p, 2, std::string{static_cast<char>(blocks.size()), static_cast<char>(blocks.size() >> 8)});
    const std::size_t count = std::max<std::size_t>((pages[p].size() + 509) / 510, 1);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t next = i + 1 < count ? blocks.size() + 1 : 1;
      std::string block = std::string{static_cast<char>(next), static_cast<char>(next >> 8)} +
                          pages[p].substr(std::min(pages[p].size(), 510 * i), 510);
      block.resize(512, '\0');
      blocks.push_back(block);
    }
  }
  std::string out;
  for (const std::string& block : blocks) out += block;
  return out;
}

// A Wang WP Plus file: byte 0 0xFF, the first text block named at 2,048 +
// 25, each text block with its next block at 2 and its text end at 6.
inline std::string Wang_Plus_File(const std::vector<std::string>& texts) {
  std::vector<std::string> blocks(5, std::string(512, '\0'));
  blocks[0][0] = '\xFF';
  blocks[4][25] = 5;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string block(512, '\0');
    const std::size_t next = i + 1 < texts.size() ? 6 + i : 0;
    block[2] = static_cast<char>(next);
    block[6] = static_cast<char>(24 + texts[i].size());
    block.replace(24, texts[i].size(), texts[i]);
    blocks.push_back(block);
  }
  std::string out;
  for (const std::string& block : blocks) out += block;
  return out;
}

// A Wang word-processing file: block 0 with the page list at 264, each
// page's text from byte 0x50 of its first block and from byte 0 of the
// blocks it goes on in; bytes 1022-1023 name the next block (0xFFFF ends
// the page), 0x1F ends a page's text early.
inline std::string Wang_File(const std::vector<std::string>& pages) {
  std::vector<std::string> blocks(1, std::string(1024, '\0'));
  const auto put16 = [](std::string& block, std::size_t at, std::size_t v) {
    block[at] = static_cast<char>(v);
    block[at + 1] = static_cast<char>(v >> 8);
  };
  for (std::size_t p = 0; p < pages.size(); ++p) {
    put16(blocks[0], 264 + 2 * p, blocks.size());
    std::size_t at = 0;
    for (std::size_t start = 0x50;; start = 0) {
      std::string block(1024, '\0');
      const std::string part = pages[p].substr(at, 1022 - start);
      block.replace(start, part.size(), part);
      at += part.size();
      const bool last = at >= pages[p].size();
      if (last && start + part.size() < 1022) block[start + part.size()] = '\x1F';
      put16(block, 1022, last ? 0xFFFF : blocks.size() + 1);
      blocks.push_back(block);
      if (last) break;
    }
  }
  put16(blocks[0], 264 + 2 * pages.size(), 0xFFFF);
  std::string out;
  for (const std::string& block : blocks) out += block;
  return out;
}

// A Framework frame: link word (its own length in 16-byte units), three
// bytes, the type; for types 0, 4 and 9 the data length, the head length
// and the head's further bytes; then the data, padded to a whole unit.
inline std::string Framework_Frame(std::uint8_t type, const std::string& data, const std::string& head = "") {
  std::string frame(6, '\0');
  frame[5] = static_cast<char>(type);
  if (type == 0 || type == 4 || type == 9) {
    frame += std::string{static_cast<char>(data.size()), static_cast<char>(data.size() >> 8),
                         static_cast<char>(10 + head.size()), 0} +
             head;
  }
  frame += data;
  frame.resize((frame.size() + 15) / 16 * 16, '\0');
  frame[0] = static_cast<char>(frame.size() / 16);
  frame[1] = static_cast<char>(frame.size() / 16 >> 8);
  return frame;
}

// A Framework III file: its 48-byte head, then the frames from frame 3.
inline std::string Framework_File(const std::vector<std::string>& frames) {
  std::string out(48, '\0');
  out[6] = '\xED';
  out[7] = '\xFB';
  for (const std::string& frame : frames) out += frame;
  return out;
}

// A Q&A document: "TBWP", the text's offset at 27 and length at 31.
inline std::string QA_Document(const std::string& text, const std::string& after = "") {
  std::string head(64, '\0');
  head.replace(0, 4, "TBWP");
  head.replace(27, 4, Little32(64));
  head.replace(31, 4, Little32(static_cast<std::uint32_t>(text.size())));
  return head + text + after;
}

// A MASS-11 record: length (type byte and data), type, data, a pad byte
// after an odd length.
inline std::string Mass11_Record(std::uint8_t type, const std::string& data) {
  const std::size_t length = 1 + data.size();
  std::string record = std::string{static_cast<char>(length), static_cast<char>(length >> 8),
                                   static_cast<char>(type)} +
                       data;
  if (length % 2 != 0) record.push_back('\0');
  return record;
}

inline std::string Mass11_Document(const std::string& records) {
  std::string head(500, '\0');
  head[0] = 0x5A;
  return head + records;
}

inline std::string Open_Access_Document(const std::string& text) {
  std::string head(1024, '\0');
  head.replace(0, 4, "\x03LT2");
  return head + text;
}

}  // namespace brev::engine::testing
