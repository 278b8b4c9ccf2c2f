// The EBCDIC family: Final-Form Text straight from the file, DCA revisable
// text in structured fields, and DisplayWrite's block files of structured
// fields. All three share the text step: control sequences skipped, bytes
// through Ebcdic_Table, a syllable hyphen swallowing the line end after it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

const std::array<std::uint8_t, 256> Ebcdic_Table = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0D, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x20, 0x20, 0x83, 0x84, 0x85, 0xA0, 0x61, 0x86, 0x87, 0xA4, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21,  //
    0x26, 0x82, 0x88, 0x89, 0x8A, 0xA1, 0x8C, 0x8B, 0x8D, 0xE1, 0x5D, 0x24, 0x2A, 0x29, 0x3B, 0x5E,  //
    0x2D, 0x2F, 0x41, 0x8E, 0x41, 0x41, 0x41, 0x8F, 0x80, 0xA5, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,  //
    0x6F, 0x90, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,  //
    0x4F, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xAE, 0xAF, 0x64, 0x79, 0x70, 0xF1,  //
    0xF8, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xA6, 0xA7, 0x91, 0x20, 0x92, 0x2A,  //
    0xE6, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xAD, 0xA8, 0x44, 0x59, 0x50, 0x52,  //
    0x9B, 0x9C, 0x9D, 0xFA, 0x43, 0x15, 0x14, 0xAC, 0xAB, 0x33, 0xAA, 0x7C, 0x2D, 0x22, 0x27, 0x78,  //
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xCA, 0x93, 0x94, 0x95, 0xA2, 0x6F,  //
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x31, 0x96, 0x81, 0x97, 0xA3, 0x98,  //
    0x5C, 0xF6, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xFD, 0x4F, 0x99, 0x4F, 0x4F, 0x4F,  //
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x33, 0x55, 0x9A, 0x55, 0x55, 0x00,  //
};

namespace {

constexpr std::uint8_t kControlPrefix = 0x2B;
constexpr std::uint8_t kRequiredNewLine = 0xFF;  // the table's marker for EBCDIC 0x06
constexpr std::uint8_t kSyllableHyphen = 0xCA;
constexpr std::uint16_t kTextField = 0xE807;
constexpr std::uint16_t kEndField = 0xE106;
constexpr std::int64_t kEbcdicBlock = 512;
constexpr std::int64_t kEbcdicBlockText = 510;

// Where a reader takes its next byte from; false at the end of its data.
using ByteSource = bool (*)(ReaderState& r, std::uint8_t& byte);

// The tertiary word: bit 0 notes a syllable hyphen waiting for its line
// end; from bit 8 on, DisplayWrite counts the index blocks it went to.
constexpr std::int32_t kHyphenWaiting = 1;
constexpr int kIndexStepShift = 8;

// The common text step on byte `b`: control sequences are skipped, the byte
// goes through the table. A syllable hyphen swallows the line end right
// after it and nothing else.
std::uint8_t Ebcdic_Text(ReaderState& r, std::uint8_t b, ByteSource next) {
  while (b == kControlPrefix) {
    std::uint8_t ignored = 0, length = 0;
    if (!next(r, ignored) || !next(r, length)) return rc::kEnd;
    for (int i = 1; i < length; ++i)
      if (!next(r, ignored)) return rc::kEnd;
    if (!next(r, b)) return rc::kEnd;
  }
  const std::uint8_t c = Ebcdic_Table[b];
  if (c == kSyllableHyphen) {
    r.position.tertiary |= kHyphenWaiting;
    return 0;
  }
  if ((r.position.tertiary & kHyphenWaiting) != 0 && c != 0) {
    r.position.tertiary &= ~kHyphenWaiting;
    if (c == 0x0D) return 0;
  }
  return c;
}

// The next byte of a text field of structured fields: field heads are read
// while no text is left (the low half of the secondary word).
bool Field_Byte(ReaderState& r, std::uint8_t& byte, ByteSource next) {
  for (;;) {
    const std::uint32_t left = r.position.secondary & 0xFFFF;
    if (left > 0) {
      r.position.secondary = (r.position.secondary & ~0xFFFFu) | (left - 1);
      return next(r, byte);
    }
    std::uint8_t head[4];
    for (std::uint8_t& h : head)
      if (!next(r, h)) return false;
    const int length = head[0] << 8 | head[1];
    const int type = head[2] << 8 | head[3];
    if (type == kEndField) return false;
    if (type == kTextField) {
      std::uint8_t flag = 0;
      if (!next(r, flag)) return false;
      r.position.secondary = (r.position.secondary & ~0xFFFFu) | static_cast<std::uint32_t>(std::max(length - 5, 0));
      continue;
    }
    std::uint8_t ignored = 0;
    for (int i = 4; i < length; ++i)
      if (!next(r, ignored)) return false;
  }
}

// --- DisplayWrite block files ----------------------------------------------
// The byte count holds the entry (high half) and the byte k of the entry
// (low half); the secondary word's high half the index block (0: the first,
// in block 0). The current data block is kept in the reader buffer's first
// half and the index block in its second half; reader_value and
// reader_value2 name them (-1: none).

std::int64_t Index_Start(std::uint32_t index_block) { return index_block == 0 ? 83 : 6; }

bool Load_Ebcdic_Block(ReaderState& r, std::int64_t block, std::size_t half, std::int32_t& loaded) {
  if (loaded == block) return true;
  std::vector<std::uint8_t> bytes;
  const std::int64_t size = r.file ? Record_File_Size(*r.file) : 0;
  if (block < 0 || block * kEbcdicBlock >= size) return false;
  const auto length = static_cast<std::size_t>(std::min(kEbcdicBlock, size - block * kEbcdicBlock));
  if (!Read_Document_Bytes(r, block * kEbcdicBlock, length, bytes)) return false;
  bytes.resize(kEbcdicBlock, 0);
  std::memcpy(r.buffer.data() + half * kEbcdicBlock, bytes.data(), kEbcdicBlock);
  loaded = static_cast<std::int32_t>(block);
  return true;
}

std::uint32_t Big16(const ReaderState& r, std::size_t at) {
  return static_cast<std::uint32_t>(r.buffer[at] << 8 | r.buffer[at + 1]);
}

bool Block_Byte(ReaderState& r, std::uint8_t& byte) {
  const std::int64_t blocks = r.file ? Record_File_Size(*r.file) / kEbcdicBlock + 1 : 0;
  for (;;) {
    auto entry = static_cast<std::uint32_t>(r.position.offset) >> 16;
    auto k = static_cast<std::uint32_t>(r.position.offset) & 0xFFFF;
    const std::uint32_t index_block = r.position.secondary >> 16;
    if (!Load_Ebcdic_Block(r, index_block, 1, r.reader_value2)) return false;
    const std::size_t start = static_cast<std::size_t>(kEbcdicBlock + Index_Start(index_block));
    const std::uint32_t count = r.buffer[start + 2];
    if (entry > count || entry == 0 || start + 6 + 7 * entry > 2 * kEbcdicBlock) {
      // On to the next index block; a chain longer than the file has blocks ends the document.
      const std::uint32_t next = Big16(r, start);
      const std::int64_t steps = (r.position.tertiary >> kIndexStepShift) + 1;
      if (next == 0xFFFF || next == 0 || steps > blocks) return false;
      r.position.tertiary =
          static_cast<std::int32_t>(steps << kIndexStepShift) | (r.position.tertiary & kHyphenWaiting);
      r.position.secondary = next << 16 | (r.position.secondary & 0xFFFF);
      r.position.offset = 0x00010001;
      continue;
    }
    const std::size_t at = start + 6 + 7 * (entry - 1);
    const std::uint32_t first = Big16(r, at);
    const std::uint32_t length = Big16(r, at + 2);
    if (k > length) {
      r.position.offset = static_cast<std::int32_t>((entry + 1) << 16 | 1);
      continue;
    }
    const std::int64_t block = (k - 1) / kEbcdicBlockText + first;
    if (!Load_Ebcdic_Block(r, block, 0, r.reader_value)) return false;
    byte = r.buffer[static_cast<std::size_t>(2 + (k - 1) % kEbcdicBlockText)];
    r.position.offset = static_cast<std::int32_t>(entry << 16 | (k + 1));
    return true;
  }
}

bool DisplayWrite_Byte(ReaderState& r, std::uint8_t& byte) { return Field_Byte(r, byte, Block_Byte); }
bool DCA_Byte(ReaderState& r, std::uint8_t& byte) { return Field_Byte(r, byte, Next_Reader_Byte); }

bool Starts_With(const ReaderState& r, const char* bytes, std::size_t n) {
  return r.buffer_count >= static_cast<std::int16_t>(n) && std::memcmp(r.buffer.data(), bytes, n) == 0;
}

}  // namespace

void Read_FFT_Character(ReaderState& r) {
  std::uint8_t b = 0;
  r.current = Next_Reader_Byte(r, b) ? Ebcdic_Text(r, b, Next_Reader_Byte) : rc::kEnd;
}

void Read_DCA_Character(ReaderState& r) {
  std::uint8_t b = 0;
  if (!DCA_Byte(r, b)) {
    r.current = rc::kEnd;
    return;
  }
  const std::uint8_t c = Ebcdic_Text(r, b, DCA_Byte);
  // A required new line ends the line rather than joining its words.
  r.current = c == kRequiredNewLine ? rc::kLine : c;
}

void Read_DisplayWrite_Character(ReaderState& r) {
  for (;;) {
    std::uint8_t b = 0;
    if (!DisplayWrite_Byte(r, b)) {
      r.current = rc::kEnd;
      return;
    }
    const std::uint8_t c = Ebcdic_Text(r, b, DisplayWrite_Byte);
    if (c == 0) continue;
    r.current = c == kRequiredNewLine ? rc::kParagraph : c;
    return;
  }
}

ReaderFormat FFT_Reader_Format() { return Reader_Format_Of(Read_FFT_Character); }

ReaderFormat DCA_Reader_Format() {
  return Reader_Format_Of(Read_DCA_Character, [](ReaderState& r) { return Starts_With(r, "\x00\x05\xE1\x03", 4); });
}

// DisplayWrite 4 and 5 share one reader.
ReaderFormat DisplayWrite_Reader_Format() {
  ReaderFormat display_write = Reader_Format_Of(Read_DisplayWrite_Character, [](ReaderState& r) {
    if (!Starts_With(r, "\x80\x00\x00\x09\x20\x00\x4F\x7B\x4A\x5D\x18", 11)) return false;
    r.block_size = static_cast<std::int16_t>(kEbcdicBlock);
    r.position = ReaderPosition{0x00010001, 0, 0};
    r.reader_value = r.reader_value2 = -1;
    return true;
  });
  // The reader's own blocks: a saved position is enough to go on from.
  display_write.seek = [](ReaderState& r) -> std::optional<std::int32_t> {
    r.reader_value = r.reader_value2 = -1;
    return 0;
  };
  return display_write;
}

}  // namespace brev::engine
