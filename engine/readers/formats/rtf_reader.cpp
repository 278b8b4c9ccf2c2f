// Rich Text Format reader.
#include "engine/readers/formats/rtf_reader.h"

#include <string>
#include <string_view>

#include "engine/frame/case_tables.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/settings.h"

namespace brev::engine {
namespace {

// Longer words are still read to their end, but the characters past 80 are dropped.
constexpr std::size_t kControlWordLimit = 80;

std::uint16_t Pending(const ReaderState& r) { return static_cast<std::uint16_t>(r.position.secondary & 0xFFFF); }
// Replaces only the low half, because the raw flag in the high half must outlive each character.
void Set_Pending(ReaderState& r, std::uint8_t c) { r.position.secondary = (r.position.secondary & 0xFFFF0000u) | c; }
bool Raw(const ReaderState& r) { return (r.position.secondary >> 16) != 0; }
bool Is_Ansi_Text(const ReaderState& r) { return (r.position.tertiary & 0xFFFF) != 0; }

// Until the ANSI flag is set, upper bytes go through the table, which starts at 0x80: 0x84 takes
// entry 4.
std::uint8_t Through_Code_Page(const ReaderState& r, std::uint8_t c) {
  return c >= 0x80 && !Is_Ansi_Text(r) ? State().oem_to_ansi[c - 0x80] : c;
}

// Digits and the minus sign belong to the word, so a parameter stays attached: "b0" arrives as
// "B0" and is told apart from "B". The star lets "\*" form a word of its own.
bool Is_Word_Character(std::uint8_t c) {
  return c == '*' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Destinations whose whole group is not text.
bool Is_Skipped_Destination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {"*",  "STYLESHEET", "PICT",   "INFO",      "FONTTBL", "COLORTBL",
                                                  "XE", "TC",         "OBJECT", "BKMKSTART", "BKMKEND"};
  for (std::string_view s : kSkipped)
    if (word == s) return true;
  return false;
}

// The character a control word delivers; 0 for words without one.
std::uint8_t Control_Word_Character(ReaderState& r, std::string_view w) {
  // The whole word is compared, parameter included, so "B" matches but "B1" gives 0. Words must
  // already be in upper case.
  if (w == "PAR" || w == "SECT" || w == "ASCII10" || w == "ASCII13" || w == "ROW") return rc::kParagraph;
  if (w == "TAB" || w == "CELL") return rc::kTab;
  if (w == "PAGE") return rc::kPage;
  if (w == "LINE") return rc::kLine;
  if (w == "BULLET") return 0x95;
  if (w == "LQUOTE" || w == "RQUOTE") return '\'';
  if (w == "LDBLQUOTE" || w == "RDBLQUOTE") return '"';
  if (w == "PLAIN" || w == "B0" || w == "I0" || w == "U0") return rc::kPlain;
  if (w == "B") return rc::kBold;
  if (w == "I") return rc::kItalic;
  if (w == "U" || w == "UL") return rc::kUnderline;
  // Delivers no character, but switches off the table in Through_Code_Page for the text that
  // follows.
  if (w == "ANSI") r.position.tertiary = static_cast<std::int32_t>((r.position.tertiary & ~0xFFFF) | 1);
  return 0;
}

// Skips the rest of the group a destination opened; current is the
// character that ended the destination's word. Leaves the character after
// the group's closing brace.
void Skip_Group(ReaderState& r) {
  // Starts at 1 because the group's opening brace was consumed before its destination word.
  int depth = 1;
  while (r.current != rc::kEnd && depth != 0) {
    if (r.current == '\\') Read_Reader_Byte(r);
    if (r.current == '}') {
      --depth;
    } else if (r.current == '{') {
      ++depth;
    }
    Read_Reader_Byte(r);
  }
  // The character that ended the word was already handled here as current; left pending, it would
  // be delivered a second time.
  Set_Pending(r, 0);
}

}  // namespace

void Read_RTF_Character(ReaderState& r) {
  if (const std::uint16_t pending = Pending(r); pending != 0) {
    r.current = static_cast<std::uint8_t>(pending);
  } else {
    Read_Reader_Byte(r);
  }
  // A pending character is used once. It goes through the same steps as a fresh byte, so a
  // backslash that ended one word starts the next.
  Set_Pending(r, 0);
  if (Raw(r)) return;
  for (;;) {
    const std::uint8_t c = r.current;
    if (c == '{' || c == '}' || c == '\n' || c == '\r') {
      // Markup delivers 0 and uses up a call; it is not skipped within the loop.
      r.current = 0;
      return;
    }
    if (c != '\\') {
      r.current = Through_Code_Page(r, c);
      return;
    }
    Read_Reader_Byte(r);
    if (r.end_of_data) return;
    switch (r.current) {
      case '~': r.current = ' '; return;
      case '_': r.current = '-'; return;
      case '\\': case '{': case '}': case '-': case '\t': case ':': return;
      case '\'': {
        // Two digits are appended to "00", so \'e9 gives "00e9" and the byte 0xE9, which then
        // passes the code page like plain text.
        std::string digits = "00";
        Read_Reader_Byte(r);
        digits.push_back(static_cast<char>(r.current));
        Read_Reader_Byte(r);
        digits.push_back(static_cast<char>(r.current));
        r.current = Through_Code_Page(r, static_cast<std::uint8_t>(Hex_To_Word(digits) & 0xFF));
        return;
      }
      default: break;
    }
    std::string word(1, static_cast<char>(Upper_Case_Char(r.current)));
    for (Read_Reader_Byte(r); Is_Word_Character(r.current) && !r.end_of_data; Read_Reader_Byte(r))
      if (word.size() < kControlWordLimit) word.push_back(static_cast<char>(Upper_Case_Char(r.current)));
    // One blank after a word is only its delimiter and is swallowed. Anything else is text or
    // markup: in "\par\tab" the second backslash becomes pending.
    if (r.current != ' ') Set_Pending(r, r.current);
    if (Is_Skipped_Destination(word)) {
      Skip_Group(r);
      // current already holds the character behind the group, so the loop goes on without reading.
      continue;
    }
    r.current = Control_Word_Character(r, word);
    return;
  }
}

bool Is_RTF_Document(ReaderState& r) {
  r.position.secondary = 0x10000;  // raw: the signature is read as bytes
  std::string start;
  while (start.size() < 5) {
    Read_RTF_Character(r);
    if (r.current == rc::kEnd) break;
    if (r.current > 0x20) start.push_back(static_cast<char>(Upper_Case_Char(r.current)));
  }
  Seek_Document_Reader(r, 0, 0, 0);
  // Also drops the raw flag; if it stayed set, the reader would deliver the markup as text.
  r.position = ReaderPosition{};
  return start == "{\\RTF";
}

}  // namespace brev::engine
