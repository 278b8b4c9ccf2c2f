// WordStar 3 to 7 and WordStar 2000. The line-start mark of WordStar lives
// in the secondary word; every read-on stops at the end of the data.
#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCodeMark = 0x7F;

// One step of WordStar: the character a byte gives; `dot` is set when the
// byte starts a dot command.
std::uint8_t WordStar_Step(ReaderState& r, bool& dot) {
  std::uint8_t b = 0;
  if (!Next_Reader_Byte(r, b)) return rc::kEnd;
  switch (b) {
    case 0x1A:
      return rc::kEnd;
    case 0x0D:
      r.position.secondary = 0;
      return rc::kParagraph;
    case 0x8D:
    case 0x0A:
    case 0x8A:
    case 0x1E:
      return 0;
    case 0x9A:
    case 0x0F:
      return ' ';
    case 0xA0:
      return 0x01;
    case 0x09:
      return rc::kTab;
    case kEsc: {
      std::uint8_t first = 0, second = 0;
      if (!Next_Reader_Byte(r, first) || !Next_Reader_Byte(r, second)) return rc::kEnd;
      r.position.secondary = 1;
      return first;
    }
    case 0x1D: {
      std::uint8_t low = 0, high = 0;
      if (!Next_Reader_Byte(r, low) || !Next_Reader_Byte(r, high)) return rc::kEnd;
      for (int i = 0, n = low | high << 8; i < n; ++i)
        if (!Next_Reader_Byte(r, b)) return rc::kEnd;
      r.position.secondary = 1;
      return ' ';
    }
    default:
      break;
  }
  b &= 0x7F;
  if (b == '.' && r.position.secondary == 0) dot = true;
  r.position.secondary = 1;
  return b < 0x1B ? 0 : b;
}

}  // namespace

void Read_WordStar_Character(ReaderState& r) {
  bool dot = false;
  std::uint8_t c = WordStar_Step(r, dot);
  if (c == 0x1F) {
    // A soft hyphen: the word goes on at the next character.
    while (c != rc::kEnd && c <= 0x20) c = WordStar_Step(r, dot);
  } else if (dot) {
    // A dot command: its line is dropped up to its paragraph mark.
    while (c != rc::kEnd && c != rc::kParagraph) c = WordStar_Step(r, dot);
  }
  r.current = c;
}

void Read_WordStar2000_Character(ReaderState& r) {
  std::uint8_t b = 0;
  if (!Next_Reader_Byte(r, b)) {
    r.current = rc::kEnd;
    return;
  }
  if (b == kCodeMark) {
    std::uint8_t kind = 0;
    int length = 0;
    while (Next_Reader_Byte(r, b) && b != kCodeMark) {
      if (length++ == 0) kind = b;
    }
    if (r.end_of_data) {
      r.current = rc::kEnd;
    } else if (length != 1) {
      r.current = length == 0 ? 0 : ' ';
    } else {
      r.current = kind == 0x01 ? rc::kEnd : kind == 0x14 ? rc::kIndent : 0;
    }
    return;
  }
  r.current = b == 0x0A ? rc::kParagraph : b == 0x09 ? rc::kTab : (b < 0x20 || b >= 0x80) ? 0 : b;
}

ReaderFormat WordStar_Reader_Format() { return Reader_Format_Of(Read_WordStar_Character); }

ReaderFormat WordStar5_Reader_Format() {
  return Reader_Format_Of(Read_WordStar_Character, [](ReaderState& r) {
    return r.buffer_count >= 2 && r.buffer[0] == 0x1D && r.buffer[1] == 0x7D;
  });
}

ReaderFormat WordStar2000_Reader_Format() { return Reader_Format_Of(Read_WordStar2000_Character); }

}  // namespace brev::engine
