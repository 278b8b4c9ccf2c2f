// Builds dBASE III, dBASE IV and FoxPro tables and memo files byte by byte
// from the formats' layouts, for the table reader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::engine::testing {

// A name should have at most 10 characters, as _DBASELOCK has: the type is written at byte 11 of
// the descriptor, and a zero must remain before it.
struct DBaseFieldSpec {
  std::string name;
  char type = 'C';
  std::uint8_t length = 10;
};

// Call Memo first and put the block number it returns into the record's memo field; Table and
// Memo_File then give two files that belong together. The version byte decides the memo layout:
// 0xF5 is FoxPro, bit 0x08 is dBASE IV, and the others are dBASE III.
class DBaseMaker {
 public:
  DBaseMaker(std::uint8_t version, std::vector<DBaseFieldSpec> fields, int memo_block = 512)
      : version_(version), fields_(std::move(fields)), memo_block_(memo_block) {
    // The header takes at least 512 bytes, so the first memo is block 1 with blocks of 512 and
    // block 8 with blocks of 64.
    memo_.assign(static_cast<std::size_t>(std::max(memo_block_, 512)), '\0');
    if (version_ == 0xF5) {
      // FoxPro keeps its block size here, high byte first: 64 is 00 40.
      memo_[6] = static_cast<char>(memo_block_ >> 8);
      memo_[7] = static_cast<char>(memo_block_);
    }
  }

  // Adds a memo and gives its block number, to be written into a record.
  std::string Memo(const std::string& text) {
    // Taken before the memo is appended; it is exact because each memo is padded to whole blocks.
    const std::size_t block = memo_.size() / static_cast<std::size_t>(memo_block_);
    std::string bytes;
    if (version_ == 0xF5) {
      bytes = std::string("\0\0\0\1", 4) + Big32(text.size()) + text;
    } else if ((version_ & 0x08) != 0) {
      bytes = std::string("\xFF\xFF\x08\0", 4) + Little32(text.size()) + text;
    } else {
      // A dBASE III memo has no length and ends at the 1A bytes.
      bytes = text + "\x1A\x1A";
    }
    // Rounds up: 607 bytes in blocks of 512 take 2 blocks.
    const std::size_t blocks = (bytes.size() + static_cast<std::size_t>(memo_block_) - 1) / memo_block_;
    bytes.resize(std::max<std::size_t>(blocks, 1) * static_cast<std::size_t>(memo_block_), '\0');
    memo_ += bytes;
    return std::to_string(block);
  }

  // A record of the given field values (padded or cut to each field),
  // flagged live (' ') or deleted ('*').
  void Record(const std::vector<std::string>& values, char flag = ' ') {
    std::string record(1, flag);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      std::string value = i < values.size() ? values[i] : "";
      const std::size_t length = fields_[i].length;
      // Numbers and memo block numbers stand right-aligned.
      if (fields_[i].type == 'M' || fields_[i].type == 'N') value.insert(0, length - std::min(value.size(), length), ' ');
      // Cuts a long value as well as padding a short one, since every record must have the length
      // given in the header.
      value.resize(fields_[i].length, ' ');
      record += value;
    }
    records_ += record;
    ++count_;
  }

  std::string Table() const {
    // The 1 is the deleted flag in front of the fields.
    std::size_t record_length = 1;
    for (const DBaseFieldSpec& f : fields_) record_length += f.length;
    const std::size_t header_length = 32 + 32 * fields_.size() + 1;
    std::string out(32, '\0');
    out[0] = static_cast<char>(version_);
    out[1] = 126;
    out[2] = 12;
    out[3] = 13;
    out.replace(4, 4, Little32(count_));
    out[8] = static_cast<char>(header_length);
    out[9] = static_cast<char>(header_length >> 8);
    out[10] = static_cast<char>(record_length);
    out[11] = static_cast<char>(record_length >> 8);
    for (const DBaseFieldSpec& f : fields_) {
      std::string d(32, '\0');
      d.replace(0, f.name.size(), f.name);
      d[11] = f.type;
      d[16] = static_cast<char>(f.length);
      out += d;
    }
    // Ends the field descriptors; it is the extra byte in header_length.
    out += '\x0D';
    return out + records_ + '\x1A';
  }
  const std::string& Memo_File() const { return memo_; }

  static std::string Little32(std::size_t v) {
    // Low byte first: 700 is BC 02 00 00.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  }
  static std::string Big32(std::size_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  }

 private:
  std::uint8_t version_;
  std::vector<DBaseFieldSpec> fields_;
  int memo_block_;
  std::string memo_;
  std::string records_;
  std::size_t count_ = 0;
};

}  // namespace brev::engine::testing
