// Word for DOS with Works and Write, XyWrite and ProWrite: text files with
// codes of their own in the text.
#include <cstring>

#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

constexpr std::int32_t kWordTextStart = 128;
constexpr std::int32_t kProWriteTextStart = 1024;

// The text of Word for DOS, Works and Write runs from `start` to the text
// end, kept in reader_value.
bool Start_Word_Text(ReaderState& r, std::uint32_t start, std::uint32_t end) {
  // The end is kept in a signed 32-bit field, where a larger value would turn negative and end the
  // text at once.
  if (start > 0x7FFFFFFF || end > 0x7FFFFFFF) return false;
  r.reader_value = static_cast<std::int32_t>(end);
  Seek_Document_Reader(r, static_cast<std::int32_t>(start), 0, 0);
  return true;
}

bool Check_Word_For_DOS(ReaderState& r) {
  // 18 bytes cover the signature and the end offset at bytes 14 to 17.
  if (r.buffer_count < 18 || std::memcmp(r.buffer.data(), "\x31\xBE\x00\x00\x00\xAB\x00\x00", 8) != 0) return false;
  return Start_Word_Text(r, kWordTextStart, Buffer_Word32(r, 14));
}

bool Check_Works(ReaderState& r) {
  Seek_Document_Reader(r, 0, 0, 0);
  if (r.buffer_count < 42) return false;
  // Only a plain file must begin with 01 FE; inside a stream these two bytes are not tested.
  if (!r.stream && !(r.buffer[0] == 0x01 && r.buffer[1] == 0xFE)) return false;
  return Start_Word_Text(r, Buffer_Word32(r, 34), Buffer_Word32(r, 38));
}

bool Check_ProWrite(ReaderState& r) {
  if (r.buffer_count < 6) return false;
  const auto& b = r.buffer;
  // Three little-endian words, each from 0 to 127.
  if (b[1] != 0 || b[3] != 0 || b[5] != 0 || b[0] > 0x7F || b[2] > 0x7F || b[4] > 0x7F) return false;
  Seek_Document_Reader(r, kProWriteTextStart, 0, 0);
  return true;
}

}  // namespace

void Read_DOS_Word_Character(ReaderState& r) {
  std::uint8_t c = 0;
  // The end offset is exclusive, and testing it first leaves the byte there unread.
  if (r.position.offset >= r.reader_value || !Next_Reader_Byte(r, c)) {
    r.current = rc::kEnd;
    return;
  }
  switch (c) {
    case 0x0A:
      r.current = rc::kParagraph;
      break;
    case 0x0B:
      r.current = rc::kLine;
      break;
    case 0xFF:
      r.current = ' ';
      break;
    case 0xC4:
      r.current = '-';
      break;
    default:
      r.current = c < 0x20 && c != 0x0C && c != 0x09 ? 0 : c;
  }
}

// Codes are consumed within one call, so no state outlasts it. The three bytes after 0xFF are
// dropped unseen: FF AE 41 42 43 gives 'C', with no bracket opened. Brackets AE and AF nest, a
// stray AF is ignored, and an unclosed AE hides the rest of the text.
void Read_XyWrite_Character(ReaderState& r) {
  int skip = 0;
  int depth = 0;
  std::uint8_t c = 0;
  while (Next_Reader_Byte(r, c)) {
    if (skip > 0) {
      --skip;
      continue;
    }
    if (c == 0xFF) {
      skip = 3;
      continue;
    }
    if (c == 0xAE) {
      ++depth;
      continue;
    }
    if (c == 0xAF) {
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0 || c == '~') continue;
    r.current = c == 0x0D ? rc::kParagraph : ((c < 0x20 && c != 0x09) || c >= 0x80) ? ' ' : c;
    return;
  }
  r.current = rc::kEnd;
}

void Read_ProWrite_Character(ReaderState& r) {
  std::uint8_t c = 0;
  for (;;) {
    if (!Next_Reader_Byte(r, c)) {
      r.current = rc::kEnd;
      return;
    }
    if (c == 0x07) {
      std::uint8_t length = 0;
      if (!Next_Reader_Byte(r, length)) continue;
      // The length counts the 0x07 and itself, so 5 skips three more bytes and anything below 3
      // skips none.
      for (int i = 2; i < length && Next_Reader_Byte(r, c); ++i) {
      }
      continue;
    }
    if (c >= 0x80) {
      std::uint8_t x = 0;
      if (!Next_Reader_Byte(r, x)) continue;
      if (c == 0xFF && x == 0xC0) {
        c = ' ';
      } else if (x >= 0x80 && x <= 0x8F) {
        // The pair C1 85 gives 0x41, 'A'. The result still passes through the classes below, so 81
        // 80 acts as code 1.
        c &= 0x7F;
      } else {
        continue;
      }
    }
    break;
  }
  const bool after_blank = r.position.secondary != 0;
  std::uint8_t out = 0;
  if (c <= 3) {
    const bool hard = (c & 1) != 0;
    // Odd codes are hard line ends. A paragraph comes after an earlier hard end, even with text
    // between, or at a soft end after a blank: from a fresh start, 01 'b' 00 gives line, 'b',
    // paragraph.
    out = r.position.tertiary != 0 || (!hard && after_blank) ? rc::kParagraph : rc::kLine;
    r.position.tertiary = hard ? 1 : 0;
  } else if ((c >= 0x0C && c <= 0x0E) || c == 0x1A || (c >= 0x20 && c <= 0x7F)) {
    out = c;
  } else {
    out = ' ';
  }
  // Two blanks in a row: the second is told apart.
  if (out == ' ' && after_blank) out = 0x01;
  // The 0x01 does not count as a blank, so three blanks come out as blank, 0x01, blank.
  r.position.secondary = out == ' ' ? 1 : 0;
  r.current = out;
}

// Word for DOS and Windows Write share one reader.
ReaderFormat Dos_Word_Reader_Format() { return Reader_Format_Of(Read_DOS_Word_Character, Check_Word_For_DOS); }

// The Works stream's name begins with the byte 3 in the files; "MN0" is the
// name detection lists.
ReaderFormat Works_Reader_Format() {
  ReaderFormat works = Reader_Format_Of(Read_DOS_Word_Character, Check_Works);
  works.streams = {"\x03MN0", "MN0"};
  return works;
}

ReaderFormat XyWrite_Reader_Format() { return Reader_Format_Of(Read_XyWrite_Character); }

// The check also moves the reader past the first 1024 bytes, so it has to run before the first
// character is read.
ReaderFormat ProWrite_Reader_Format() { return Reader_Format_Of(Read_ProWrite_Character, Check_ProWrite); }

}  // namespace brev::engine
