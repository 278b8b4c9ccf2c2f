// Text, transcript, SGML and HTML readers. Each keeps its state in the
// members of the reader position so that it is saved and restored with it.
#include "engine/readers/frame/text_readers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

#include "engine/frame/case_tables.h"
#include "engine/frame/index_configuration.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/text_encoding.h"

namespace brev::engine {

namespace {

// HTML 4 Latin-1 entity names of the codes 160..254 (175 is "hibar").
constexpr std::array<std::string_view, 95> kHtmlEntityNames = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "hibar",  "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn"};

// Windows-1252 bytes 0x80..0x9F and the Unicode characters they stand for.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Reads the digits up to the first other character, so the closing ';' does no harm; with no digit
// at all the result is 0. The cap at 1000000 keeps a long row of digits from overflowing. For
// "8364;" n is 0x20AC, the first entry of kCp1252High, which gives the byte 0x80. A character the
// table lacks becomes a blank.
std::uint8_t NumericReference(std::string_view digits_text) {
  long n = 0;
  std::size_t i = 0;
  for (; i < digits_text.size() && std::isdigit(static_cast<unsigned char>(digits_text[i])) != 0; ++i)
    n = std::min<long>(n * 10 + (digits_text[i] - '0'), 1000000);
  if (i == 0) return 0;
  if (n >= 1 && n <= 31) return ' ';
  if (n >= 32 && n <= 255) return static_cast<std::uint8_t>(n);
  if (n > 255) {
    for (std::size_t k = 0; k < kCp1252High.size(); ++k)
      if (kCp1252High[k] == n) return static_cast<std::uint8_t>(0x80 + k);
    return ' ';
  }
  return static_cast<std::uint8_t>(digits_text[0]);  // the number 0: its digit
}

// Secondary-position fields.
std::uint16_t Low(const ReaderState& r) { return static_cast<std::uint16_t>(r.position.secondary & 0xFFFF); }
// The 32 bits of secondary are used in two ways: Ascii_Text_Reader and Transcript_Reader keep a
// 16-bit value in each half, Raw_Html_Reader four single bytes. Both views cover the same bits, so
// a reader using one must not touch the other.
std::uint16_t High(const ReaderState& r) { return static_cast<std::uint16_t>(r.position.secondary >> 16); }
void SetLow(ReaderState& r, std::uint32_t v) { r.position.secondary = (r.position.secondary & 0xFFFF0000u) | (v & 0xFFFF); }
void SetHigh(ReaderState& r, std::uint32_t v) { r.position.secondary = (r.position.secondary & 0xFFFFu) | (v << 16); }

std::uint8_t Byte(const ReaderState& r, int n) { return static_cast<std::uint8_t>(r.position.secondary >> (8 * n)); }
void SetByte(ReaderState& r, int n, std::uint8_t v) {
  r.position.secondary = (r.position.secondary & ~(0xFFu << (8 * n))) | (static_cast<std::uint32_t>(v) << (8 * n));
}

// buffer_position counts from 1, so the block is used up once it passes buffer_count. A block that
// is not full was the last; after a full one the next is fetched, and a count of 0 or less then
// means the end.
bool BufferUsedUp(ReaderState& r) {
  if (r.buffer_position <= r.buffer_count) return false;
  if (r.buffer_count != kReaderBufferSize) return true;
  Fill_Reader_Buffer(r);
  return r.buffer_count <= 0;
}

// The text after '&': characters that are a digit, '#' or 'A' and above,
// then the first other one, at most 20, each taken by `next`.
template <class Next>
std::string CollectEntity(ReaderState& r, Next next) {
  // The character that ends the text is taken from the source and kept: "&amp;" gives "amp;", and
  // "&amp b" gives "amp " with the blank. The caller chooses the byte source, since the raw reader
  // must not pass through the line states of Ascii_Text_Reader.
  std::string text;
  while (text.size() < 20) {
    next(r);
    if (r.current == rc::kEnd) break;
    text.push_back(static_cast<char>(r.current));
    const std::uint8_t c = r.current;
    if (!(std::isdigit(c) != 0 || c == '#' || c >= 'A')) break;
  }
  return text;
}

// The element name of a tag text as collected (upper case, after '<'),
// without a leading '/'.
std::string_view Html_Tag_Name(std::string_view tag) {
  // "/TITLE>" gives TITLE. A comment or "!DOCTYPE" gives an empty name, which matches no element.
  if (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
  std::size_t n = 0;
  while (n < tag.size() && std::isalnum(static_cast<unsigned char>(tag[n])) != 0) ++n;
  return tag.substr(0, n);
}

// Elements that stand as blocks of their own: their tags part words, while
// the tags of inline elements (B, I, A, SPAN, FONT ...) do not.
bool Is_Html_Block_Element(std::string_view name) {
  static constexpr std::string_view kBlocks[] = {
      "ADDRESS", "ARTICLE",  "ASIDE",  "BLOCKQUOTE", "BODY",     "BR",      "BUTTON",  "CAPTION",  "CENTER",
      "DD",      "DETAILS",  "DIALOG", "DIR",        "DIV",      "DL",      "DT",      "FIELDSET", "FIGCAPTION",
      "FIGURE",  "FOOTER",   "FORM",   "FRAME",      "FRAMESET", "H1",      "H2",      "H3",       "H4",
      "H5",      "H6",       "HEAD",   "HEADER",     "HR",       "HTML",    "LEGEND",  "LI",       "MAIN",
      "MENU",    "NAV",      "NOSCRIPT", "OL",       "OPTION",   "P",       "PRE",     "SECTION",  "SELECT",
      "SUMMARY", "TABLE",    "TBODY",  "TD",         "TEXTAREA", "TFOOT",   "TH",      "THEAD",    "TITLE",
      "TR",      "UL"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

// Elements whose content is no text of the page: style sheets and scripts.
bool Is_Html_Raw_Text_Element(std::string_view name) { return name == "SCRIPT" || name == "STYLE"; }

// Reads past the content of a SCRIPT or STYLE element and its end tag; false
// when the document ends first.
bool Skip_Html_Raw_Text(ReaderState& r, std::string_view name) {
  // A window as long as "</SCRIPT" or "</STYLE" slides over the upper-cased content, so the end
  // tag is found in any case of letters and tags inside the script are passed over. On success the
  // reader stands on the '>' of the end tag.
  const std::string end = "</" + std::string(name);
  std::string last;
  for (;;) {
    Ascii_Text_Reader(r);
    if (r.current == rc::kEnd) return false;
    last.push_back(static_cast<char>(Upper_Case_Char(r.current)));
    if (last.size() > end.size()) last.erase(0, 1);
    if (last == end) break;
  }
  while (r.current != '>') {
    Ascii_Text_Reader(r);
    if (r.current == rc::kEnd) return false;
  }
  return true;
}

}  // namespace

// Takes the text with its closing character, as CollectEntity returns it. The four markup names
// need the ';', while for the table the last character is dropped whatever it is. Table names keep
// their case, because Auml and auml are different letters: "Auml;" is entry 36 and gives 196. An
// unknown name gives 0, and nbsp an ordinary blank.
std::uint8_t Html_Entity_Character(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '#') return NumericReference(text.substr(1));
  std::string upper;
  for (const char c : text) upper.push_back(static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(c))));
  if (upper == "AMP;") return '&';
  if (upper == "GT;") return '>';
  if (upper == "LT;") return '<';
  if (upper == "QUOT;") return '"';
  const std::string_view name = text.substr(0, text.size() - 1);
  for (std::size_t i = 0; i < kHtmlEntityNames.size(); ++i)
    if (kHtmlEntityNames[i] == name) return i == 0 ? ' ' : static_cast<std::uint8_t>(160 + i);
  return 0;
}

// Each line feed ends a paragraph. A carriage return falls under the other codes below 0x15 and
// becomes kNothing, so a CR LF pair still ends just one.
void Source_Text_Reader(ReaderState& r) {
  Read_Reader_Byte(r);
  if (r.current == rc::kEnd) return;
  if (r.current == 0x0A) {
    r.current = rc::kParagraph;
  } else if (r.current < 0x15 && r.current != rc::kTab) {
    r.current = rc::kNothing;
  }
}

// Single line ends stay lines, an empty line starts a paragraph. The low half holds the state: 0
// within a line, 1 after a line end, 2 after an empty line; the high half counts the indent. For
// "a", two line feeds, two blanks and "b", the b is held back in tertiary and kParagraph delivered
// in its place; the next calls then give two blanks and the b.
void Ascii_Text_Reader(ReaderState& r) {
  // While a character is held back no byte is read and the offset stands still: first the counted
  // blanks come out, then the character itself.
  if (r.position.tertiary != 0) {
    const std::uint16_t blanks = High(r);
    if (blanks > 0) {
      SetHigh(r, blanks - 1u);
      r.current = ' ';
    } else {
      r.current = static_cast<std::uint8_t>(r.position.tertiary);
      r.position.tertiary = 0;
    }
    return;
  }
  if (BufferUsedUp(r)) {
    r.current = rc::kEnd;
    return;
  }
  std::uint8_t c = r.buffer[static_cast<std::size_t>(r.buffer_position - 1)];
  std::uint16_t state = Low(r);
  if (c == 0x0A) {
    c = rc::kLine;
    // Blanks and tabs leave the state alone, so a line holding nothing else still counts as empty.
    if (state == 0) {
      state = 1;
    } else if (state == 1) {
      state = 2;
      c = rc::kNothing;
    }
    // Only the indent of the line that holds the text counts, so each further line end clears it.
    SetHigh(r, 0);
  } else if (c == rc::kTab && state == 2) {
    // A tab counts as 5 blanks of indent.
    SetHigh(r, High(r) + 5u);
  } else if (c < 0x15 && c != rc::kTab && c != rc::kPage && c != rc::kEnd) {
    c = rc::kNothing;
  }
  ++r.position.offset;
  ++r.buffer_position;
  if (c == ' ' && state == 2) SetHigh(r, High(r) + 1u);
  if (c > 0x20 || c == 0x15) {
    if (state == 1) {
      state = 0;
    } else if (state == 2) {
      r.position.tertiary = c;
      c = rc::kParagraph;
      state = 0;
    }
  }
  SetLow(r, state);
  r.current = c;
}

// The low half counts line ends since the last printing character, and tertiary keeps two switches
// that escape sequences turn on, 1 for S and 2 for U. A second line end in a row is a paragraph
// only with the first switch on; from the third on it always is.
void Transcript_Reader(ReaderState& r) {
  Read_Reader_Byte(r);
  std::uint8_t c = r.current;
  if (c == rc::kEnd) return;
  std::uint16_t line_ends = Low(r);
  if (c == 0x0A) {
    c = rc::kLine;
    ++line_ends;
    if (line_ends == 2) c = (r.position.tertiary & 1) != 0 ? rc::kParagraph : rc::kNothing;
    if (line_ends >= 3) c = rc::kParagraph;
    SetLow(r, line_ends);
  } else if (c == 0x1B) {
    // An escape followed by S or U sets a switch and delivers nothing. Followed by digits it sets
    // the page number, and the character after the digits is the one delivered: escape, 12, x sets
    // page 12 and gives x.
    Read_Reader_Byte(r);
    if (r.current == 'S' || r.current == 'U') {
      r.position.tertiary |= r.current == 'S' ? 1 : 2;
      c = rc::kNothing;
    } else {
      std::string digits;
      while (std::isdigit(r.current) != 0 && digits.size() < 10) {
        digits.push_back(static_cast<char>(r.current));
        Read_Reader_Byte(r);
      }
      if (!digits.empty()) r.page = static_cast<std::int16_t>(std::stol(digits));
      c = r.current;
    }
  } else if (c == rc::kTab || c == rc::kPage || c == ' ') {
    // delivered as it is
  } else if (c < 0x15) {
    c = rc::kNothing;
  } else {
    // The high half is 1 for a printing character that comes first after a line end or first in
    // the document, and 0 for those after it; the second switch keeps it at 0. Blanks, tabs and
    // page ends change neither half.
    const bool after_line_end = line_ends > 0 || r.position.offset == 1;
    SetHigh(r, after_line_end && (r.position.tertiary & 2) == 0 ? 1 : 0);
    SetLow(r, 0);
  }
  r.current = c;
}

// A tag leaves nothing behind, not even a blank, and the loop goes on to the next character. Of
// the entities only amp, gt and lt give a character, in any case of letters; other names are read
// and dropped.
void Sgml_Text_Reader(ReaderState& r) {
  for (;;) {
    Ascii_Text_Reader(r);
    if (r.current == '<') {
      while (r.current != '>' && r.current != rc::kEnd) Ascii_Text_Reader(r);
      if (r.current == rc::kEnd) return;
      continue;
    }
    if (r.current == '&') {
      std::string text;
      while (text.size() < 20) {
        Ascii_Text_Reader(r);
        if (r.current == rc::kEnd) return;
        text.push_back(static_cast<char>(Upper_Case_Char(r.current)));
        if (r.current < 'A') break;
      }
      if (text == "AMP;" || text == "GT;" || text == "LT;") {
        r.current = text == "AMP;" ? '&' : text == "GT;" ? '>' : '<';
        return;
      }
      continue;
    }
    return;
  }
}

// Line ends and tabs in the source count as blanks, since in HTML only tags make lines and
// paragraphs. One call may read past many tags, because the loop runs until there is something to
// deliver.
void Html_Text_Reader(ReaderState& r) {
  for (;;) {
    Read_Reader_Byte(r);
    std::uint8_t c = r.current;
    if (c == 0x0A || c == rc::kTab) {
      r.current = ' ';
      return;
    }
    // The end code has to lie above 0x0D, or it would be turned into kNothing here and callers
    // would not see the end.
    if (c <= 0x0D) {
      r.current = rc::kNothing;
      return;
    }
    if (c == '<') {
      std::string tag;
      std::string last;  // the last three characters, whatever the tag's length
      std::size_t length = 0;
      // Only 20 characters of a tag are kept, so the end of a comment is looked for in the last
      // three. In a comment holding "a > b" the first '>' does not end it. The minimum of 6 keeps
      // the two opening dashes from also serving as the closing ones.
      do {
        Ascii_Text_Reader(r);
        if (r.current == rc::kEnd) return;
        const char upper = static_cast<char>(Upper_Case_Char(r.current));
        if (tag.size() < 20) tag.push_back(upper);
        last = (last + upper).substr(last.size() == 3 ? 1 : 0);
        ++length;
      } while (r.current != '>' || (tag.rfind("!--", 0) == 0 && !(length >= 6 && last == "-->")));
      // The '>' is part of the text, so these names match only without attributes; a BR with
      // attributes falls to the block elements below and gives a blank. "/H" covers the end tags
      // of headings.
      if (tag == "BR>" || tag == "LI>" || tag.rfind("/H", 0) == 0) {
        r.current = rc::kLine;
        return;
      }
      if (tag == "P>" || tag.rfind("HR", 0) == 0 || tag.rfind("P ", 0) == 0) {
        r.current = rc::kParagraph;
        return;
      }
      const std::string_view name = Html_Tag_Name(tag);
      // The name is a view into tag, which must stay unchanged until the last use below. A failed
      // skip returns with the end code as the current character.
      if (Is_Html_Raw_Text_Element(name) && tag[0] != '/' && !Skip_Html_Raw_Text(r, name)) return;
      // The blank keeps the words of two neighbouring table cells apart, while a letter in B tags
      // stays joined to the rest of its word.
      if (Is_Html_Block_Element(name)) {
        r.current = ' ';
        return;
      }
      continue;
    }
    if (c == '&') {
      const std::string text = CollectEntity(r, Ascii_Text_Reader);
      // Only an '&' as the very last character ends here. If the document stops within a name,
      // that text is still looked up first.
      if (r.current == rc::kEnd && text.empty()) return;
      c = Html_Entity_Character(text);
    }
    r.current = c;
    return;
  }
}

// Delivers the tags themselves as text and puts line and paragraph codes around them. Tertiary
// holds the last four characters, by which tags are recognised while they pass. Since a call
// delivers one character, a second one waits in the kPending byte, and a code due after the tag
// waits in kBreak until its '>'.
void Raw_Html_Reader(ReaderState& r) {
  constexpr int kInTag = 0, kPending = 1, kBreak = 2, kMode = 3;
  constexpr std::uint8_t kPre = 1, kScript = 2;
  if (const std::uint8_t pending = Byte(r, kPending); pending != 0) {
    SetByte(r, kPending, 0);
    r.current = pending;
    return;
  }
  const std::uint32_t previous = static_cast<std::uint32_t>(r.position.tertiary);
  Read_Reader_Byte(r);
  std::uint8_t c = r.current;
  if (c == rc::kEnd) return;
  if (c == 0x0A) c = (previous >> 24) == 0x0D ? rc::kNothing : rc::kLine;
  const bool in_tag = Byte(r, kInTag) != 0;
  std::uint8_t mode = Byte(r, kMode);
  // In tags and scripts an '&' is delivered as it stands, with no lookup of entities.
  if (c == '&' && !in_tag && mode != kScript) {
    const std::string text = CollectEntity(r, Read_Reader_Byte);
    std::string upper;
    for (const char ch : text) upper.push_back(static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(ch))));
    if (upper == "GT;") {
      r.current = '>';
    } else if (upper == "LT;") {
      r.current = '<';
      SetByte(r, kPending, ' ');
    } else {
      r.current = Html_Entity_Character(text);
    }
    return;
  }
  // Upper-cased only within tags, so the comparisons below hold for any case of letters.
  std::uint32_t four = (previous << 8) | (in_tag ? Upper_Case_Char(c) : c);
  r.position.tertiary = static_cast<std::int32_t>(four);
  if (in_tag) {
    auto last = [&](int n) {
      std::string s;
      for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((four >> (8 * i)) & 0xFF));
      return s;
    };
    const std::string all = last(4);
    const std::string three = last(3);
    // With summary indexing the tag is treated as ended right after these characters, so that the
    // rest of it is read like text outside tags.
    if ((all == "<MET" || three == "</!") && Index_Configuration_In_Force().summary_indexing) {
      SetByte(r, kInTag, 0);
      SetByte(r, kBreak, rc::kParagraph);
    }
    // The '<' must be the first or second of the four, so a pattern matches only at the beginning
    // of a tag. While in script mode none of these tags counts.
    if (mode != kScript && (all[0] == '<' || all[1] == '<')) {
      if (three == "<P>" || three == "<P " || three == "<HR" || three == "<OL" || three == "<UL" ||
          three == "</H" || all == "</TD" || all == "</TH" || all == "</TI" || all == "<LI>")
        SetByte(r, kBreak, rc::kParagraph);
      if (all[0] == '<') {
        if (all == "<BR>") SetByte(r, kBreak, rc::kLine);
        if (all == "<PRE") mode = kPre;
        if (all == "<SCR") mode = kScript;
        if (all == "</PR") mode = 0;
      }
    }
    // Stands outside the condition above, which is false in script mode; inside it the mode could
    // not be left.
    if (all == "</SC") mode = 0;
    SetByte(r, kMode, mode);
  }
  // The call gives the line code and the '<' comes with the next one. For "<P>x" the calls deliver
  // kLine, '<', 'P', '>', kParagraph and 'x'. Within PRE and scripts kNothing replaces the line
  // code, so a tag there does not break the line.
  if (c == '<' && !in_tag) {
    SetByte(r, kInTag, 1);
    SetByte(r, kPending, '<');
    c = mode == kPre || mode == kScript ? rc::kNothing : rc::kLine;
  } else if (c == '>' && Byte(r, kInTag) != 0) {
    // Comes after the pattern checks because "<BR>" and "<P>" are complete only with this '>', and
    // the code they set must go out right behind it.
    SetByte(r, kInTag, 0);
    SetByte(r, kPending, Byte(r, kBreak));
    SetByte(r, kBreak, 0);
  }
  r.current = c;
}

// Reads the raw bytes from the start, takes the text of the first TITLE element, at most 150
// characters, and sets the reader back to the start. Without such an element meta_title becomes
// empty.
void Extract_Html_Title(ReaderState& r) {
  Seek_Document_Reader(r, 0, 0, 0);
  auto next = [&]() {
    Read_Reader_Byte(r);
    return r.current;
  };
  // Read_Tag_Text: skip to '<', collect to '>' or the first '"'.
  auto read_tag = [&]() {
    std::string tag;
    while (next() != '<' && r.current != rc::kEnd) {
    }
    while (r.current != rc::kEnd) {
      next();
      if (r.current == rc::kEnd) break;
      tag.push_back(static_cast<char>(r.current));
      if (r.current == '>' || r.current == '"') break;
    }
    return tag;
  };
  auto upper = [](std::string text) {
    for (char& ch : text) ch = static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(ch)));
    return text;
  };
  std::string title;
  for (;;) {
    const std::string tag = read_tag();
    if (r.current == rc::kEnd) break;
    if (upper(tag.substr(0, 5)) != "TITLE") continue;
    // Skips blanks and control codes before the title; its first character is then already in
    // r.current, which is why the loop below reads on only at its end.
    while (next() < '!' && r.current != rc::kEnd) {
    }
    while (r.current != rc::kEnd && title.size() < 150) {
      // A tag within the title is left out, and only /TITLE ends it.
      if (r.current == '<') {
        std::string inner;
        while (next() != '>' && r.current != rc::kEnd) inner.push_back(static_cast<char>(r.current));
        if (upper(inner).rfind("/TITLE", 0) == 0) break;
      } else {
        title.push_back(r.current < ' ' ? ' ' : static_cast<char>(r.current));
      }
      next();
    }
    break;
  }
  r.meta_title = title;
  Seek_Document_Reader(r, 0, 0, 0);
}

// Runs Html_Text_Reader over a reader state of its own, with the string as its stream. Zero bytes
// are left out, but the line and paragraph codes made from tags stay in the result.
std::string Html_Text_Of(std::string_view html) {
  ReaderState r;
  r.stream = std::make_shared<OleStream>();
  r.stream->data.assign(html.begin(), html.end());
  Reset_Byte_Source(r);
  std::string out;
  // Every call takes at least one byte; the guard only bounds a reader fault.
  for (std::size_t guard = 0; guard <= html.size() + 16; ++guard) {
    Html_Text_Reader(r);
    if (r.current == rc::kEnd) break;
    if (r.current != 0) out += static_cast<char>(r.current);
  }
  return out;
}

// Reports success even when no title is found or wanted, so a document is not refused for it.
bool Take_Html_Meta_Title(ReaderState& r) {
  if (Index_Configuration_In_Force().meta_titles) Extract_Html_Title(r);
  return true;
}

namespace {

// The checks of the text formats: the text's encoding converted (markup
// left as it stands where the reader skips it), and an HTML title taken.
bool Convert_Plain_Text(ReaderState& r) {
  Convert_Document_Text(r, false);
  return true;
}
bool Convert_Markup_Text(ReaderState& r) {
  Convert_Document_Text(r, true);
  return true;
}
// The conversion has to come first, so that the title is read from the converted text and is in
// the engine's code page too.
bool Convert_Html_Text(ReaderState& r) {
  Convert_Document_Text(r, true);
  return Take_Html_Meta_Title(r);
}

}  // namespace

// Each format pairs the reader that delivers characters with the step run on the opened document.
// HTML and raw HTML share that step and differ only in their reader.
ReaderFormat Ascii_Reader_Format() { return Reader_Format_Of(Ascii_Text_Reader, Convert_Plain_Text); }
ReaderFormat Source_Reader_Format() { return Reader_Format_Of(Source_Text_Reader, Convert_Plain_Text); }
ReaderFormat Transcript_Reader_Format() { return Reader_Format_Of(Transcript_Reader, Convert_Plain_Text); }
ReaderFormat SGML_Reader_Format() { return Reader_Format_Of(Sgml_Text_Reader, Convert_Markup_Text); }
ReaderFormat HTML_Reader_Format() { return Reader_Format_Of(Html_Text_Reader, Convert_Html_Text); }
ReaderFormat Raw_HTML_Reader_Format() { return Reader_Format_Of(Raw_Html_Reader, Convert_Html_Text); }

}  // namespace brev::engine
