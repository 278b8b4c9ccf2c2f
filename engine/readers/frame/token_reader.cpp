// The token reader and the line builder.
#include "engine/readers/frame/token_reader.h"

#include <algorithm>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"

namespace brev::engine {

namespace {

// Returns -1 for a byte that is no layout code, so callers test for 0 or more. The numbers 9 to 13
// must keep this order, because Place_Token takes kind - 9 as the index into its table of style
// codes.
int LayoutKind(std::uint8_t c) {
  switch (c) {
    case rc::kEnd: return token::kEnd;
    case rc::kLine: return token::kLine;
    case rc::kParagraph: return token::kParagraph;
    case rc::kPage: return token::kPage;
    case rc::kTab: return token::kTab;
    case rc::kIndent: return token::kIndent;
    case rc::kPlain: return 9;
    case rc::kBold: return 10;
    case rc::kItalic: return 11;
    case rc::kUnderline: return 12;
    case rc::kFifth: return 13;
    default: return -1;
  }
}

void AppendChar(std::string& line, char c) {
  if (line.size() < 255) line.push_back(c);
}

void AppendChar(Line_Length& line, char) {
  if (line.size() < 255) ++line.length;
}

// Other text carries its 0x01 codes into the line as 0x00.
void AppendText(std::string& line, std::string_view text, bool other) {
  // Text that would pass 255 characters is left out whole, not cut. Line_Length applies the same
  // test, so both kinds of line keep equal sizes.
  if (line.size() + text.size() > 255) return;
  line.append(text);
  if (other) std::replace(line.end() - static_cast<std::ptrdiff_t>(text.size()), line.end(), '\x01', '\x00');
}

void AppendText(Line_Length& line, std::string_view text, bool) {
  if (line.size() + text.size() <= 255) line.length += text.size();
}

// Places one token into a line, its text or only its length: everything but
// the line's bytes is decided alike for both.
template <class Line>
LayoutResult Place_Token(ReaderState& r, std::int16_t& column, Line& line, int maximum, std::string_view token_text,
                         int kind, bool hit, int width, bool& paragraph_start) {
  LayoutResult result;
  // A word is fitted into two columns less than other text. With width 60 a word gets w = 58 and
  // is cut to 56 characters, other text to 58.
  const int w = kind == token::kWord ? width - 2 : width;
  if (static_cast<int>(token_text.size()) > w - 2)
    token_text = token_text.substr(0, static_cast<std::size_t>(std::max(w - 2, 0)));
  if (paragraph_start && !line.empty()) {
    Raise_Internal_Error("HrWpLine-102");
    return result;
  }
  const std::size_t cap = static_cast<std::size_t>(std::clamp(maximum, 0, 255));
  auto append = [&](char c) {
    if (line.size() < cap) AppendChar(line, c);
  };
  // The head of a new line is three codes, the second telling whether a paragraph starts here,
  // then d - 1 zero bytes of indent and the current style. An indent of 5 gives 4 zero bytes and
  // column 6.
  if (line.empty()) {
    column = 2;
    AppendChar(line, '\x02');
    AppendChar(line, paragraph_start ? '\x10' : '\x00');
    AppendChar(line, '\x00');
    int d = std::max(r.left_indent, r.temporary_indent);
    // An indent that leaves no room for the first token is dropped. The column then starts at 1
    // and the token, already cut to w - 2, fits; with the indent kept it could be refused on each
    // new line without end.
    if ((kind == token::kWord || kind == token::kOther) && d + static_cast<int>(token_text.size()) + 2 > w) d = 0;
    for (int i = 1; i < d; ++i) append('\x00');
    column = static_cast<std::int16_t>(column + (d - 1));
    append(static_cast<char>(r.attribute));
  }
  // Cleared before the switch, so that a paragraph token can set it again for the line after this
  // one.
  paragraph_start = false;
  switch (kind) {
    case token::kWord:
    case token::kOther:
      if (column + static_cast<int>(token_text.size()) > w) {
        result.consumed = false;
        result.line_complete = true;
        break;
      }
      // A hit is enclosed in 0x06 and 0x02. As 0x02 is also the code for plain text, a running
      // style is put back after it; none of these codes moves the column.
      if (hit) append('\x06');
      if (line.size() + token_text.size() <= cap) AppendText(line, token_text, kind == token::kOther);
      column = static_cast<std::int16_t>(column + token_text.size());
      if (hit) {
        append('\x02');
        if (r.attribute != rc::kPlain) append(static_cast<char>(r.attribute));
      }
      break;
    case token::kEnd:
      result.line_complete = true;
      result.consumed = false;
      break;
    case token::kLine:
      r.temporary_indent = 1;
      result.line_complete = true;
      break;
    case token::kParagraph:
      r.left_indent = 1;
      r.temporary_indent = 1;
      paragraph_start = true;
      result.line_complete = true;
      break;
    case token::kPage:
      result.line_complete = true;
      result.page_break = true;
      ++r.page;
      break;
    case token::kTab:
    case token::kIndent: {
      if (State().Part<LineOptions>().keep_tab_codes) {
        append(kind == token::kTab ? '\x09' : '\x08');
        break;
      }
      // From column 10 the stop is 12: three blanks go in and the column becomes 13. From column
      // 12 the stop is 13, giving two blanks and column 14.
      int stop = column % 6 == 0 ? column + 1 : (column / 6 + 1) * 6;
      if (stop > width) {
        // A stop past the width is carried over: with width 80 and column 79 the stop is 84, no
        // blanks are added, and an indent token leaves 4 as the left indent of the following
        // lines.
        stop -= width;
        result.line_complete = true;
      } else {
        for (int i = 0; i < stop - column + 1; ++i) append(' ');
        column = static_cast<std::int16_t>(column + (stop - column + 1));
      }
      if (kind == token::kTab) {
        r.temporary_indent = 1;
      } else {
        r.left_indent = static_cast<std::uint8_t>(std::clamp(stop, 0, 255));
      }
      break;
    }
    case token::kNothing:
      break;
    case 9: case 10: case 11: case 12: case 13: {
      static constexpr char kCodes[] = {0x02, 0x03, 0x04, 0x05, 0x07};
      r.attribute = static_cast<std::uint8_t>(kCodes[kind - 9]);
      if (line.size() < static_cast<std::size_t>(kMaxLineWidth)) append(kCodes[kind - 9]);
      break;
    }
    default:
      Raise_Internal_Error("HrWpLine-01");
      break;
  }
  return result;
}

}  // namespace

std::function<bool(ReaderState&)>& Corrupt_Document_Hook() {
  static std::function<bool(ReaderState&)> hook;
  return hook;
}

void Next_Paragraph_Number(ReaderState& r) {
  ++r.paragraph;
  if (r.paragraph == 0) r.paragraph_limit = true;
}

void Abort_Corrupt_Document(ReaderState& r) {
  if (Corrupt_Document_Hook() && Corrupt_Document_Hook()(r)) return;
  Raise_Error(326, "");
  Set_Abort_Flag(0);
}

// r.current is a look-ahead: the first character must be read before the first call, and after a
// run it holds the character that ended it. An end code stays there, so further calls give the end
// again.
int Read_Next_Token(ReaderState& r, std::string& text, int maximum) {
  text.clear();
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maximum, 0, kMaxTokenLength));
  const bool margin = (r.position.secondary >> 16) == 1;
  const int layout = LayoutKind(r.current);
  if (layout >= 0) {
    if (layout == token::kParagraph && r.word != 0) {
      Next_Paragraph_Number(r);
      r.word = 0;
    }
    if (layout == token::kPage) {
      r.current = rc::kNothing;
    } else if (layout != token::kEnd) {
      Read_Reader_Character(r);
    }
    r.io_result = 0;
    return layout;
  }
  if (!r.word_rules_loaded) {
    r.word_rules = Current_Word_Rules();
    r.word_rules_loaded = true;
  }
  const Word_Rules& rules = r.word_rules;
  const auto& classes = rules.classes;
  const bool dots = rules.dot_handling;
  int kind = token::kOther;
  if (classes[r.current] != 0) {
    const std::uint8_t language = rules.language;
    const bool double_byte = Is_Double_Byte_Language(language);
    const bool first_lead = double_byte && Is_Lead_Byte(r.current);  // only asked for double-byte text
    bool markup = false;
    const bool watch_markup = r.format == format::kHtmlRaw || r.format == format::kFlash;
    std::uint8_t c = r.current;
    int cls = classes[c];
    while (cls != 0) {
      // For raw HTML and Flash, one character with these position bits turns the whole run into
      // other text, which takes no word number.
      if (watch_markup && ((r.position.secondary & 0x0F) != 0 || (r.position.secondary >> 24) == 2)) markup = true;
      if (text.size() < limit) text.push_back(static_cast<char>(c));
      if (cls == 2 && !(dots && c == '.')) kind = token::kWord;
      Read_Reader_Character(r);
      c = r.current;
      cls = LayoutKind(c) >= 0 ? 0 : classes[c];
      if (double_byte) {
        // A run does not mix double-byte and single-byte characters. The next test must follow
        // this one, since it takes the end back for a trail byte that would otherwise be parted
        // from its lead byte.
        if (Is_Lead_Byte(c) != first_lead) cls = 0;
        if (text.size() % 2 == 1 && Is_Lead_Byte(static_cast<std::uint8_t>(text.back())) && Is_Trail_Byte(c)) cls = 2;
        // In Chinese and Japanese a two-byte character is a word of its own.
        if (Is_Chinese_Or_Japanese(language) && text.size() == 2 && first_lead) cls = 0;
      }
    }
    if (markup) kind = token::kOther;
    if (kind == token::kWord) {
      if (r.format == format::kTranscript && margin && !text.empty() && text[0] >= '0' && text[0] <= '9') {
        kind = token::kOther;
      } else {
        ++r.word;
        ++r.word_count;
        if (r.word == 0) {
          Next_Paragraph_Number(r);
          r.word_limit = true;
        }
        // A word takes at least one byte, so more words than bytes means corrupt data. The end
        // token stops the caller; a size of 0 turns the test off.
        if (r.document_size > 0 && r.word_count > r.document_size) {
          Abort_Corrupt_Document(r);
          kind = token::kEnd;
        }
      }
    }
  } else {
    while (LayoutKind(r.current) < 0 && classes[r.current] == 0) {
      if (text.size() < limit) text.push_back(static_cast<char>(r.current));
      Read_Reader_Character(r);
    }
  }
  r.io_result = 0;
  return kind;
}

LayoutResult Apply_Layout_Code(ReaderState& r, std::int16_t& column, std::string& line, int maximum,
                               std::string_view token_text, int kind, bool hit, int width, bool& paragraph_start) {
  return Place_Token(r, column, line, maximum, token_text, kind, hit, width, paragraph_start);
}

LayoutResult Apply_Layout_Code(ReaderState& r, std::int16_t& column, Line_Length& line, int maximum,
                               std::string_view token_text, int kind, bool hit, int width, bool& paragraph_start) {
  return Place_Token(r, column, line, maximum, token_text, kind, hit, width, paragraph_start);
}

}  // namespace brev::engine
