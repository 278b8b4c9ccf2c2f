// Manuscript, Uniplex and Ami Pro: text files whose lines, tags and marks
// carry the layout. Every read-on stops at the end of the data.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

// --- Manuscript ------------------------------------------------------------
// The tertiary word is a stack of 2-bit states (2: a note, 3: hidden), top
// in the low bits; the secondary word's low 4 bits are the mode: 1 gives
// the steps unchanged, 2 skips lines up to the next one that begins with
// 'T' (a text line).

constexpr std::uint32_t kModeMask = 0xF;
constexpr std::uint32_t kRawMode = 1, kSkipToTextLine = 2;
constexpr std::int32_t kNote = 2, kHidden = 3;

struct ManuscriptStep {
  enum Kind { kNothing, kByte, kGiven } kind = kNothing;
  std::uint8_t c = 0;
};

ManuscriptStep Given(std::uint8_t c) { return {ManuscriptStep::kGiven, c}; }

ManuscriptStep Manuscript_Raw_Step(ReaderState& r) {
  std::uint8_t b = 0;
  if (!Next_Reader_Byte(r, b)) return Given(rc::kEnd);
  switch (b) {
    case 0x12: {
      // An attribute: a flag byte and one more byte.
      std::uint8_t flag = 0, ignored = 0;
      if (!Next_Reader_Byte(r, flag) || !Next_Reader_Byte(r, ignored)) return Given(rc::kEnd);
      return Given((flag & 1) != 0 ? rc::kBold : (flag & 4) != 0 ? rc::kItalic : rc::kPlain);
    }
    case 0x1E:
      return Given(' ');
    case 0x1A:
      return Given(rc::kTab);
    case 0x02:
      return Given(0x01);
    case 0x1C:
    case 0x1F:
      return {};
    case 0x13: {
      std::uint8_t first = 0, second = 0;
      if (!Next_Reader_Byte(r, first)) return Given(rc::kEnd);
      if (first == ')') {
        r.position.tertiary = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.position.tertiary) >> 2);
        return {};
      }
      if (!Next_Reader_Byte(r, second)) return Given(rc::kEnd);
      const bool note = first == '1' && second == '(';
      while (second != '(')
        if (!Next_Reader_Byte(r, second)) return Given(rc::kEnd);
      r.position.tertiary = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.position.tertiary) << 2) |
                            (note ? kNote : kHidden);
      if (!note) return {};
      r.position.secondary = (r.position.secondary & ~kModeMask) | kSkipToTextLine;
      return Given('[');
    }
    default:
      return {ManuscriptStep::kByte, b};
  }
}

// A step whose character is kept back while the top state is hidden.
ManuscriptStep Manuscript_Step(ReaderState& r) {
  ManuscriptStep step = Manuscript_Raw_Step(r);
  if ((r.position.tertiary & 3) == kHidden && !(step.kind == ManuscriptStep::kGiven && step.c == rc::kEnd))
    return {};
  return step;
}

// Skips to just after the 'T' that begins the next text line; false at the
// end of the data.
bool Skip_To_Text_Line(ReaderState& r) {
  bool line_start = false;
  std::uint8_t b = 0;
  while (Next_Reader_Byte(r, b)) {
    if (line_start && b == 'T') {
      r.position.secondary &= ~kModeMask;
      return true;
    }
    line_start = b == 0x0A || b == 0x0D;
  }
  return false;
}

bool Check_Manuscript(ReaderState& r) {
  r.position.secondary = kRawMode;
  std::string head;
  while (head.size() < 3) {
    const ManuscriptStep step = Manuscript_Step(r);
    if (step.kind == ManuscriptStep::kGiven && step.c == rc::kEnd) return false;
    if (step.kind != ManuscriptStep::kNothing && step.c > 0x20) head.push_back(static_cast<char>(step.c));
  }
  if (!(head[0] == '*' && (head[1] == 'R' || head[1] == 'r') && head[2] == '2')) return false;
  r.position.secondary = kSkipToTextLine;
  return true;
}

// --- Uniplex ---------------------------------------------------------------
// The secondary word: bit 0 a delivered line end, bit 1 an open skip (a
// dot line or an "@@" line), bit 16 the line begun. The tertiary word holds
// the count of '@' held back.

constexpr std::uint32_t kLineEndGiven = 1, kSkipping = 2, kLineBegun = 1u << 16;

std::uint8_t Uniplex_Byte(std::uint8_t b) {
  switch (b) {
    case 0x0A:
    case 0xB0:
      return rc::kLine;
    case 0x0D:
    case 0x81:
    case 0x84:
    case 0x86:
    case 0x8B:
    case 0x92:
    case 0x94:
    case 0x96:
    case 0x98:
    case 0xAD:
      return 0;
    case 0x83:
    case 0x85:
    case 0xA0:
      return ' ';
    case 0x89:
      return rc::kTab;
    case 0x8A:
      return rc::kParagraph;
    default:
      return b;
  }
}

void Set_Flag(ReaderState& r, std::uint32_t flag, bool on) {
  r.position.secondary = on ? r.position.secondary | flag : r.position.secondary & ~flag;
}

// --- Ami Pro ---------------------------------------------------------------
// The tertiary word is 1 once the text's start marker is passed; the
// secondary word counts the open header and note groups (low half) and is
// 1 in its high half when the last character delivered was not a paragraph
// mark.

constexpr std::string_view kTextStart = "\r\n[edoc]\r\n";
constexpr std::uint32_t kGroupMask = 0xFFFF;
constexpr std::uint32_t kInLine = 1u << 16;

// Reads past the text's start marker; false when the file has none.
bool Skip_To_Ami_Pro_Text(ReaderState& r) {
  std::size_t matched = 0;
  std::uint8_t b = 0;
  while (matched < kTextStart.size()) {
    if (!Next_Reader_Byte(r, b)) return false;
    if (b == static_cast<std::uint8_t>(kTextStart[matched])) {
      ++matched;
    } else {
      matched = b == static_cast<std::uint8_t>(kTextStart[0]) ? 1 : 0;
    }
  }
  r.position.tertiary = 1;
  return true;
}

// The rest of a tag after '<' and `read` (its characters so far): what it
// gives, or nothing. Nested tags are counted; the tag's length decides.
std::optional<std::uint8_t> Ami_Pro_Tag(ReaderState& r, std::string read) {
  int depth = 1;
  std::size_t length = 1;
  std::string kept;
  const auto take = [&](std::uint8_t c) {
    ++length;
    if (kept.size() < 4) kept.push_back(static_cast<char>(c));
    if (c == '<') ++depth;
    if (c == '>') --depth;
  };
  for (char c : read) take(static_cast<std::uint8_t>(c));
  std::uint8_t c = 0;
  while (depth > 0) {
    if (!Next_Reader_Byte(r, c)) return rc::kEnd;
    take(c);
  }
  if (length == 4 && (kept[0] == '\\' || kept[0] == '/'))
    return static_cast<std::uint8_t>(kept[1] + (kept[0] == '\\' ? 0x80 : 0x40));
  if (length == 3) return kept[0] == ';' ? '>' : kept[0] == ':' ? 0 : static_cast<std::uint8_t>(kept[0]);
  return std::nullopt;
}

// The next character of the text, before the line-start mark is noted.
std::uint8_t Ami_Pro_Character(ReaderState& r) {
  int line_feeds = 0;
  std::uint8_t b = 0;
  for (;;) {
    if (!Next_Reader_Byte(r, b)) return rc::kEnd;
    if (b == 0x0D) continue;
    if (b == 0x0A) {
      if (++line_feeds == 2) return rc::kParagraph;
      continue;
    }
    if (b == '@' && (r.position.secondary & kInLine) == 0) {
      // A style name at the start of a line; "@@" is the character.
      if (!Next_Reader_Byte(r, b)) return rc::kEnd;
      if (b == '@') return '@';
      while (b != '@')
        if (!Next_Reader_Byte(r, b)) return rc::kEnd;
      continue;
    }
    if (b == '>') {
      // The end of a header or note group; outside one, the end of the text.
      if ((r.position.secondary & kGroupMask) == 0) return rc::kEnd;
      --r.position.secondary;
      continue;
    }
    if (b != '<') return b;
    std::uint8_t c = 0;
    if (!Next_Reader_Byte(r, c)) return rc::kEnd;
    if (c == '<' || c == '>') return c;
    std::string read(1, static_cast<char>(c));
    if (c == ':') {
      std::uint8_t d = 0;
      if (!Next_Reader_Byte(r, d)) return rc::kEnd;
      if (d == 'F' || d == 'H') {
        if ((r.position.secondary & kGroupMask) != kGroupMask) ++r.position.secondary;
        return rc::kParagraph;
      }
      read.push_back(static_cast<char>(d));
    }
    if (const auto given = Ami_Pro_Tag(r, read)) return *given;
  }
}

}  // namespace

void Read_Manuscript_Character(ReaderState& r) {
  for (;;) {
    const std::uint32_t mode = r.position.secondary & kModeMask;
    if (mode == kRawMode) {
      const ManuscriptStep step = Manuscript_Step(r);
      r.current = step.kind == ManuscriptStep::kNothing ? 0 : step.c;
      return;
    }
    if (mode == kSkipToTextLine && !Skip_To_Text_Line(r)) {
      r.current = rc::kEnd;
      return;
    }
    ManuscriptStep step = Manuscript_Step(r);
    if (step.kind == ManuscriptStep::kNothing) continue;
    if (step.kind == ManuscriptStep::kGiven) {
      r.current = step.c;
      return;
    }
    const bool state_open = r.position.tertiary != 0;
    switch (step.c) {
      case 0x1D:
        r.current = state_open ? ' ' : rc::kParagraph;
        return;
      case 0x01:
      case 0x10: {
        // A code of one or two more bytes; 0x10 gives a tab.
        const std::uint8_t code = step.c;
        for (int i = 0; i < (code == 0x01 ? 1 : 2); ++i) {
          step = Manuscript_Step(r);
          if (step.kind == ManuscriptStep::kGiven && step.c == rc::kEnd) {
            r.current = rc::kEnd;
            return;
          }
        }
        if (code == 0x01) continue;
        r.current = rc::kTab;
        return;
      }
      case 0x09:
        r.current = rc::kTab;
        return;
      case 0x00:
        if (state_open) {
          // The note ends; what follows up to its closing is hidden.
          r.position.tertiary |= kHidden;
          r.current = ']';
        } else {
          r.current = rc::kParagraph;
          r.position.secondary = (r.position.secondary & ~kModeMask) | kSkipToTextLine;
        }
        return;
      default:
        r.current = step.c >= 0x20 && step.c <= 0x82 ? step.c : ' ';
        return;
    }
  }
}

void Read_Uniplex_Character(ReaderState& r) {
  std::uint8_t b = 0;
  for (;;) {
    if (!Next_Reader_Byte(r, b)) {
      r.current = rc::kEnd;
      return;
    }
    std::uint8_t c = Uniplex_Byte(b);
    if (c == rc::kLine && (r.position.secondary & kLineEndGiven) != 0) c = rc::kParagraph;
    const bool line_start = (r.position.secondary & kLineBegun) == 0;
    if (c == '@') {
      // Held back: "@@" at the start of a line opens a skip.
      ++r.position.tertiary;
      if (line_start && r.position.tertiary == 2) {
        r.position.tertiary = 0;
        Set_Flag(r, kSkipping, true);
      }
      c = 0;
    } else if (c != 0 && r.position.tertiary > 0) {
      // A held '@' is given before this byte, which is read again.
      --r.position.tertiary;
      Unread_Reader_Byte(r);
      c = '@';
    }
    if (c == '.' && line_start) Set_Flag(r, kSkipping, true);
    if (c == rc::kLine || c == rc::kParagraph) {
      Set_Flag(r, kLineBegun, false);
      Set_Flag(r, kSkipping, false);
    } else if (c != 0) {
      Set_Flag(r, kLineBegun, true);
    }
    if (c != 0) Set_Flag(r, kLineEndGiven, c == rc::kLine);
    if ((r.position.secondary & kSkipping) != 0) continue;
    r.current = c;
    return;
  }
}

void Read_Ami_Pro_Character(ReaderState& r) {
  if (r.position.tertiary == 0 && !Skip_To_Ami_Pro_Text(r)) {
    r.current = rc::kEnd;
    return;
  }
  r.current = Ami_Pro_Character(r);
  if (r.current != 0) Set_Flag(r, kInLine, r.current != rc::kParagraph);
}

ReaderFormat Manuscript_Reader_Format() { return Reader_Format_Of(Read_Manuscript_Character, Check_Manuscript); }

ReaderFormat Uniplex_Reader_Format() { return Reader_Format_Of(Read_Uniplex_Character); }

ReaderFormat Ami_Pro_Reader_Format() {
  return Reader_Format_Of(Read_Ami_Pro_Character, [](ReaderState& r) {
    return r.buffer_count >= 11 && std::memcmp(r.buffer.data(), "[ver]\r\n\t4\r\n", 11) == 0;
  });
}

}  // namespace brev::engine
