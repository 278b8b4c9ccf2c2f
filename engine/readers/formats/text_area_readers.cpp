// Open Access, Q&A and MASS-11: files whose text lies in one area after a
// head of their own, with codes of the format inside it.
#include <cstring>

#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/formats/spreadsheet_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

constexpr std::int32_t kOpenAccessText = 1024;
constexpr std::int32_t kMass11Text = 500;

// Q&A: the text runs from the offset at 27 for the length at 31; its end
// is kept in reader_value, cut to the file.
bool Check_QA(ReaderState& r) {
  if (r.buffer_count >= 8 && std::memcmp(r.buffer.data(), "FFFFIIII", 8) == 0) {
    // These files hold their text as printable runs.
    r.reader = Read_Printable_Runs;
    return true;
  }
  if (r.buffer_count < 35 || std::memcmp(r.buffer.data(), "TBWP", 4) != 0) return false;
  const std::int64_t size = Record_File_Size(*r.file);
  const std::int64_t start = Buffer_Word32(r, 27);
  if (start > size) return false;
  r.reader_value = static_cast<std::int32_t>(std::min<std::int64_t>(start + Buffer_Word32(r, 31), size));
  Seek_Document_Reader(r, static_cast<std::int32_t>(start), 0, 0);
  return true;
}

// --- MASS-11 ---------------------------------------------------------------
// Records: a 16-bit length counting the type byte and the data (a record of
// odd length is followed by one pad byte), the type byte, the data. The
// tertiary word holds the record's bytes left (high half), the attribute
// byte (bits 8-15) and the type (low byte); the secondary word is 1 while
// the attribute holds for one character only.

constexpr std::uint8_t kSetOnce = 0x81, kSetOnceLong = 0x89, kSetRun = 0x85, kSetRunLong = 0x8D;
constexpr std::uint8_t kClear = 0x83, kClearLong = 0x8B;

std::uint32_t Record_Left(const ReaderState& r) { return static_cast<std::uint32_t>(r.position.tertiary) >> 16; }
std::uint8_t Record_Type(const ReaderState& r) { return static_cast<std::uint8_t>(r.position.tertiary); }
std::uint8_t Text_Attribute(const ReaderState& r) { return static_cast<std::uint8_t>(r.position.tertiary >> 8); }

void Set_Record(ReaderState& r, std::uint32_t left, std::uint8_t attribute, std::uint8_t type) {
  r.position.tertiary = static_cast<std::int32_t>(left << 16 | static_cast<std::uint32_t>(attribute) << 8 | type);
}

// The next byte of the current record; false at its end. The end of the
// data ends the record too.
bool Record_Byte(ReaderState& r, std::uint8_t& byte) {
  if (Record_Left(r) == 0) return false;
  if (!Next_Reader_Byte(r, byte)) {
    Set_Record(r, 0, 0, 0);
    return false;
  }
  Set_Record(r, Record_Left(r) - 1, Text_Attribute(r), Record_Type(r));
  return true;
}

bool Is_Text_Record(std::uint8_t type) { return type >= 3 && type <= 16 && type != 5; }

// What a character gives while the attribute marks codes.
std::uint8_t Mass11_Code(std::uint8_t c) {
  switch (c) {
    case ' ':
      return rc::kParagraph;
    case 'T':
      return rc::kTab;
    case 'C':
      return rc::kIndent;
    case '~':
    case 'F':
      return ' ';
    case 'P':
      return rc::kPage;
    case '-':
    case '#':
      return c;
    default:
      return 0;
  }
}

}  // namespace

void Read_Open_Access_Character(ReaderState& r) {
  std::uint8_t b = 0;
  for (;;) {
    if (!Next_Reader_Byte(r, b)) {
      r.current = rc::kEnd;
      return;
    }
    switch (b) {
      case 0x01:
        // A code of four more bytes.
        for (int i = 0; i < 4 && Next_Reader_Byte(r, b); ++i) {
        }
        continue;
      case 0x1F:
        r.current = ' ';
        return;
      case 0x1E:
        r.current = '-';
        return;
      case 0x00:
        r.current = rc::kLine;
        return;
      case 0x0D:
        r.current = rc::kParagraph;
        return;
      case 0xFF:
        continue;
      default:
        if (b < 0x20) continue;
        r.current = b >= 0x80 ? ' ' : b;
        return;
    }
  }
}

void Read_QA_Character(ReaderState& r) {
  std::uint8_t b = 0;
  for (;;) {
    if (r.position.offset >= r.reader_value || !Next_Reader_Byte(r, b)) {
      r.current = rc::kEnd;
      return;
    }
    if (b != 0xFF) break;
    std::uint8_t code = 0;
    if (r.position.offset >= r.reader_value || !Next_Reader_Byte(r, code)) continue;
    switch (code) {
      case 0x01:
        r.current = rc::kParagraph;
        return;
      case 0x80:
        r.current = rc::kBold;
        return;
      case 0x85:
        r.current = rc::kItalic;
        return;
      case 0x81:
        r.current = rc::kUnderline;
        return;
      case 0x90:
      case 0x95:
      case 0x91:
        r.current = rc::kPlain;
        return;
      default:
        break;
    }
  }
  r.current = (b < 0x20 && b != rc::kEnd) || b >= 0x80 ? ' ' : b;
}

void Read_MASS11_Character(ReaderState& r) {
  std::uint8_t b = 0;
  for (;;) {
    if (Record_Left(r) == 0) {
      if (Record_Type(r) == 4 || Record_Type(r) == 11) {
        // These records end a line.
        Set_Record(r, 0, 0, 0);
        r.current = rc::kLine;
        return;
      }
      std::uint8_t low = 0, high = 0, type = 0;
      if (!Next_Reader_Byte(r, low) || !Next_Reader_Byte(r, high) || !Next_Reader_Byte(r, type)) {
        r.current = rc::kEnd;
        return;
      }
      const std::uint32_t length = static_cast<std::uint32_t>(low | high << 8);
      Set_Record(r, length == 0 ? 0 : length - 1 + (length & 1), 0, type);
      r.position.secondary = 0;
      continue;
    }
    if (!Record_Byte(r, b) || !Is_Text_Record(Record_Type(r))) {
      if (r.end_of_data) {
        r.current = rc::kEnd;
        return;
      }
      continue;
    }
    if (b == kSetOnce || b == kSetOnceLong || b == kSetRun || b == kSetRunLong) {
      std::uint8_t attribute = 0, extra = 0;
      if (!Record_Byte(r, attribute)) continue;
      if (b == kSetOnceLong || b == kSetRunLong) Record_Byte(r, extra);
      Set_Record(r, Record_Left(r), attribute, Record_Type(r));
      r.position.secondary = b == kSetOnce || b == kSetOnceLong ? 1 : 0;
      continue;
    }
    if (b == kClear || b == kClearLong) {
      Set_Record(r, Record_Left(r), 0, Record_Type(r));
      continue;
    }
    const std::uint8_t attribute = Text_Attribute(r);
    if (r.position.secondary == 1) {
      Set_Record(r, Record_Left(r), 0, Record_Type(r));
      r.position.secondary = 0;
    }
    if (attribute < 0xFE && (attribute & 0x04) != 0) {
      r.current = Mass11_Code(b);
    } else {
      r.current = b < 0x20 ? 0 : b;
    }
    return;
  }
}

ReaderFormat Open_Access_Reader_Format() {
  return Reader_Format_Of(Read_Open_Access_Character, [](ReaderState& r) {
    if (r.buffer_count < 4 || std::memcmp(r.buffer.data(), "\x03LT2", 4) != 0) return false;
    Seek_Document_Reader(r, kOpenAccessText, 0, 0);
    return true;
  });
}

ReaderFormat QA_Reader_Format() { return Reader_Format_Of(Read_QA_Character, Check_QA); }

ReaderFormat MASS11_Reader_Format() {
  return Reader_Format_Of(Read_MASS11_Character, [](ReaderState& r) {
    if (r.buffer_count < 2 || r.buffer[0] != 0x5A || r.buffer[1] != 0) return false;
    Seek_Document_Reader(r, kMass11Text, 0, 0);
    return true;
  });
}

}  // namespace brev::engine
