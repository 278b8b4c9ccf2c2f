/*
 * Turns WordPerfect files into a stream of single bytes: each call of a reader function leaves one
 * character, control code or 0 for nothing in r.current. The reader formats at the end pair a
 * reader with an open check, and the check for later files validates the header, stores the layout
 * in reader_value and reader_value2 and picks the version 5 or 6 reader. A reader takes a source
 * byte and passes function codes to helpers that consume their operands. Text carried inside a
 * code is read by the same routines while counters in r.position track what is left, so parsing
 * can resume between any two calls.
 */
#include "engine/readers/formats/wordperfect_readers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/frame/document_formats.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/index_configuration.h"
#include "engine/readers/formats/byte_fields.h"
#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

// WordPerfect_Character_Sets by character number: set 1 in ANSI, sets 3, 4,
// 6 and 8 in code page 437.
constexpr std::uint8_t kSet1[] = {
    0x60, 0x2E, 0x7E, 0x5E, 0x2D, 0x2F, 0x27, 0x3A, 0x2D, 0x27, 0x27, 0x27, 0x2C, 0x2C, 0xF8, 0xFA, 0x22,
    0x20, 0x20, 0x20, 0x20, 0x5F, 0x20, 0xDF, 0x6B, 0x6A, 0xC1, 0xE1, 0xC2, 0xE2, 0xC4, 0xE4, 0xC0, 0xE0,
    0xC5, 0xE5, 0xC6, 0xE6, 0xC7, 0xE7, 0xC9, 0xE9, 0xCA, 0xEA, 0xCB, 0xEB, 0xC8, 0xE8, 0xCD, 0xED, 0xCE,
    0xEE, 0xCF, 0xEF, 0xCC, 0xEC, 0xD1, 0xF1, 0xD3, 0xF3, 0xD4, 0xF4, 0xD6, 0xF6, 0xD2, 0xF2, 0xDA, 0xFA,
    0xDB, 0xFB, 0xDC, 0xFC, 0xD9, 0xF9, 0x59, 0xFF, 0xC3, 0xE3, 0xD0, 0xF0, 0xD8, 0xF8, 0xD5, 0xF5, 0xDD, 0xFD};
constexpr std::uint8_t kSet3[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDD, 0xDC, 0xDE, 0xDF, 0xC4, 0xB3, 0xDA, 0xBF,
                                  0xD9, 0xC0, 0xC3, 0xC2, 0xB4, 0xC1, 0xC5, 0xCD, 0xBA, 0xC9, 0xBB, 0xBC,
                                  0xC8, 0xCC, 0xCB, 0xB9, 0xCA, 0xCE, 0xD5, 0xB8, 0xBE, 0xD4, 0xD6, 0xB7,
                                  0xBD, 0xD3, 0xC6, 0xD2, 0xB5, 0xD0, 0xC7, 0xD1, 0xB6, 0xCF, 0xD7, 0xD8};
// Version 5 text uses only numbers 6 to 21 of this table, see Wp5_Extended_Character; version 6
// text uses all of it.
constexpr std::uint8_t kSet4[] = {0xF9, 0xF8, 0xFE, 0xFA, 0x2A, 0x14, 0x15, 0xAD, 0xA8, 0xAE, 0xAF, 0x9C, 0x9D,
                                  0x9E, 0x9F, 0xA6, 0xA7, 0xAB, 0xAC, 0x9B, 0xFD, 0xFC, 0x52, 0x63, 0x20, 0x20,
                                  0x33, 0x27, 0x27, 0x27, 0x22, 0x22, 0x22, 0x2D, 0x2D, 0x3C, 0x3E, 0xF8};
// A zero entry here or in set 8 comes back as 0, so nothing is delivered, whereas a number past
// the end of a table gives a blank.
constexpr std::uint8_t kSet6[] = {0x2D, 0xF1, 0xF3, 0xF2, 0xEC, 0x2F, 0x2F, 0x5C, 0xF6, 0xB3, 0x3C, 0x3E, 0x7E, 0xF7,
                                  0xF0, 0xEE, 0xEF, 0xBA, 0xE4, 0xEC, 0xBF, 0x00, 0x1B, 0x18, 0x19, 0x00, 0x12, 0x10,
                                  0x11, 0x1E, 0x1F, 0xFA, 0xFA, 0xF8, 0xF9, 0x8F, 0xF8, 0xE6, 0x2D, 0x78};
constexpr std::uint8_t kSet8[] = {0x41, 0xE0, 0x42, 0xE1, 0x42, 0x42, 0xE2, 0x79, 0x00, 0xEB, 0x45, 0xEE, 0x5A,
                                  0x00, 0x48, 0x00, 0xE9, 0xE9, 0x49, 0x00, 0x4B, 0x4B, 0x00, 0x00, 0x4D, 0xE6,
                                  0x4E, 0x76, 0xF0, 0x00, 0x4F, 0x6F, 0x00, 0xE3, 0x50, 0x70, 0xE4, 0xE5, 0xE4,
                                  0x00, 0x54, 0xE7, 0x59, 0x75, 0xE8, 0xE8, 0x58, 0x78, 0x00, 0x00, 0xEA};

// WordPerfect 6: bytes 0x01-0x20, the end-of-line group 0xD0 by subgroup,
// and the lengths of the fixed-length codes 0xF0-0xFF.
constexpr std::uint8_t kWp6Low[] = {0xE5, 0xC5, 0xE6, 0xC6, 0xE4, 0xC4, 0xE1, 0xE0, 0xE2, 0xE3, 0xC3,
                                    0xE7, 0xC7, 0xEB, 0xE9, 0xC9, 0xE8, 0xEA, 0xED, 0xF1, 0xD1, 0xF8,
                                    0xD8, 0xF5, 0xD5, 0xF6, 0xD6, 0xFC, 0xDC, 0xFA, 0xF9, 0xDF};
// Indexed by the group byte 0 to 28; Wp6_Variable_Code checks the bound and delivers 0 for higher
// groups.
constexpr std::uint8_t kWp6EndOfLine[] = {0x00, 0x20, 0x20, 0x0C, 0x0E, 0x0E, 0x0C, 0x0E, 0x0C, 0x0C,
                                          0x09, 0x0D, 0x0D, 0x0D, 0x0E, 0x0E, 0x0E, 0x00, 0x00, 0x00,
                                          0x20, 0x20, 0x0C, 0x0E, 0x0E, 0x0C, 0x08, 0x0C, 0x0C};
// The lengths count the code and its group byte, so Wp6_Fixed_Code skips two fewer. The 0 of 0xFF
// gives a negative skip, which reads nothing.
constexpr std::uint8_t kWp6Fixed[] = {0x03, 0x05, 0x03, 0x03, 0x03, 0x03, 0x04, 0x04,
                                      0x04, 0x05, 0x05, 0x06, 0x06, 0x08, 0x08, 0x00};
// WordPerfect 4.2: fixed-length codes 0xC0-0xCF, the code included.
constexpr std::uint8_t kWp42Fixed[] = {6, 4, 3, 5, 5, 6, 4, 6, 8, 42, 3, 6, 4, 3, 4, 3};

constexpr std::size_t kIndexEntrySize = 14;
constexpr std::size_t kWpMetaTitleSize = 150;
// The lowest bit above the 16-bit count of carried text in the tertiary word, so both can change
// independently.
constexpr std::uint32_t kHiddenText = 0x10000;

// With a line width of 81 or more the document's own line ends are kept; with a smaller width they
// become blanks and the paragraph flows on.
std::uint8_t Line_End_Or_Blank(const ReaderState& r) { return r.line_width >= 81 ? rc::kLine : ' '; }

// The next byte of the source; false at the end of the data.
std::uint16_t Next16(ReaderState& r) {
  // Words are stored low byte first: 0x34 then 0x12 gives 0x1234. No failure is reported here, so
  // callers that depend on the value test r.end_of_data afterwards.
  std::uint8_t low = 0, high = 0;
  Next_Reader_Byte(r, low);
  Next_Reader_Byte(r, high);
  return static_cast<std::uint16_t>(low | high << 8);
}

// A zero or negative count reads nothing. Callers rely on this when they pass the remainder of a
// code whose stated length is shorter than what was already read.
void Skip(ReaderState& r, std::int64_t n) {
  std::uint8_t ignored = 0;
  for (std::int64_t i = 0; i < n && Next_Reader_Byte(r, ignored); ++i) {
  }
}

// Reads on to the next occurrence of `code`, never past the end.
void Skip_To(ReaderState& r, std::uint8_t code) {
  // The matching byte is consumed too, so reading goes on behind the closing code.
  std::uint8_t byte = 0;
  while (Next_Reader_Byte(r, byte) && byte != code) {
  }
}

void Deliver(ReaderState& r, std::uint8_t c) { r.current = c; }

// Requiring 16 bytes also lets Check_WordPerfect_Document read header words up to offset 15
// without another bounds check.
bool Is_WordPerfect_Header(const ReaderState& r) {
  return r.buffer_count >= 16 && std::memcmp(r.buffer.data(), "\xFFWPC", 4) == 0 && r.buffer[8] == 1 &&
         r.buffer[9] == 10;
}


// --- WordPerfect 4.2 -------------------------------------------------------

std::uint8_t Wp42_Character(ReaderState& r, std::uint8_t c) {
  if (c >= 0xC0 && c <= 0xCF) {
    // The table counts the code byte, which is already consumed: 0xC0 has length 6, so 5 bytes are
    // skipped.
    Skip(r, kWp42Fixed[c - 0xC0] - 1);
    return ' ';
  }
  // Must be tested before the range from 0xD0 below, which would otherwise swallow text up to the
  // next 0xE1. The character comes first and the byte after it is dropped.
  if (c == 0xE1) {
    std::uint8_t character = 0;
    Next_Reader_Byte(r, character);
    Skip(r, 1);
    return character < 0x15 ? ' ' : character;
  }
  // Codes from here on have no length; the same byte that opens one also closes it.
  if (c >= 0xD0) {
    Skip_To(r, c);
    return ' ';
  }
  switch (c) {
    case 0xA9:
    case 0xAB:
      return '-';
    case 0x09:
    case 0x0C:
    case 0x0D:
      return c;
    case 0x99:
    case 0xBC:
    case 0xBD:
      return 0;
    case 0x9D:
      return rc::kBold;
    case 0x94:
      return rc::kItalic;
    case 0x9C:
    case 0x95:
      return rc::kPlain;
    case 0x0A:
    case 0x8C:
      return rc::kParagraph;
    default:
      return c < 0x20 || c >= 0x80 ? ' ' : c;
  }
}

// --- WordPerfect 5 ---------------------------------------------------------

// Opens the text a variable code carries: skips the code's fixed part and
// delivers the opening character; nothing when the code carries no text.
bool Open_Wp5_Carried_Text(ReaderState& r, std::uint8_t code, std::uint8_t group, std::int64_t length) {
  // A value of -1 means no text was found. In each branch the bytes skipped, the text and the
  // closing bytes add up to length, so that reading ends exactly behind the code.
  std::int64_t text = -1;
  std::int64_t closing = 3;
  std::uint8_t opening = '[';
  const std::int32_t start = r.position.offset;  // after the length
  if (code == 0xD5) {
    Skip(r, 18);
    // With length 40, 18 bytes are skipped, 19 are text and 3 close the code.
    text = length - 21;
  } else if (code == 0xD6 && group == 0) {
    std::uint8_t n = 0;
    Skip(r, 3);
    Next_Reader_Byte(r, n);
    Skip(r, 2 * n + 11);
    // The bytes before the text are 3, the count n itself and 2n + 11, together 2n + 15; the 3
    // closing bytes make it 2n + 18.
    text = length - (2 * n + 18);
  } else if (code == 0xD6 && group == 1) {
    Skip(r, 7);
    text = length - 10;
  } else if (code == 0xD9 && group == 2) {
    Skip(r, 3);
    text = length - 6;
  } else if (code == 0xDA) {
    Skip(r, 115);
    const std::uint16_t m = Next16(r);
    Skip(r, m);
    // Group 4 states its text length explicitly and gets no brackets; with m zero, text stays -1
    // and the whole code is skipped below.
    if (group != 4) {
      text = length - m - 120;
    } else if (m != 0) {
      Skip(r, 10);
      const std::uint16_t t = Next16(r);
      text = t + 1;
      // 115 + 2 + m + 10 + 2 bytes precede the text, which is m + 129; the text takes t + 1, and
      // the rest closes the code.
      closing = length - m - 130 - t;
      opening = 0;
    }
  } else {
    return false;
  }
  // Both counts must fit the 16-bit halves of the secondary word.
  if (text < 0 || closing < 0 || text > 0xFFFF || closing > 0xFFFF) {
    // Nothing carried: the rest of the code is skipped.
    Skip(r, length - (r.position.offset - start));
    Deliver(r, 0);
    return true;
  }
  // Nonzero even for empty text, since closing is then 3. The next call of
  // Read_WordPerfect5_Character therefore sees that carried text is open.
  r.position.secondary = static_cast<std::uint32_t>(text) << 16 | static_cast<std::uint32_t>(closing);
  Deliver(r, opening);
  return true;
}

std::uint8_t Wp5_Extended_Character(int character, int set) {
  if (set == 0) return static_cast<std::uint8_t>(character);
  // Numbers outside 6 to 21 become blanks although the table has entries for them.
  if (set == 4 && (character < 6 || character > 21)) return ' ';
  if (set == 1 || set == 3 || set == 4 || set == 6 || set == 8) return WordPerfect_Character(set, character);
  return ' ';
}

// One character of WordPerfect 5 text; `carried` inside carried text.
void Wp5_Next(ReaderState& r, bool carried) {
  std::uint8_t c = 0;
  if (!Next_Reader_Byte(r, c)) return Deliver(r, rc::kEnd);
  if (c >= 0x20 && c <= 0x7E) return Deliver(r, c);
  switch (c) {
    case 0x0A:
    case 0x99:
      return Deliver(r, rc::kParagraph);
    case 0xA9:
    case 0xAA:
    case 0xAB:
      return Deliver(r, '-');
    case 0x0D:
      return Deliver(r, Line_End_Or_Blank(r));
    case 0xA0:
    case 0x93:
      return Deliver(r, ' ');
    case 0x0C:
    case 0x0B:
    case 0x91:
    case 0x8C:
      // Inside brackets a page break is reduced to a line break, so a note does not split the page
      // it stands on.
      return Deliver(r, carried ? rc::kLine : rc::kPage);
    default:
      break;
  }
  if (c < 0xC0) return Deliver(r, 0);
  if (c == 0xC0) {
    std::uint8_t character = 0, set = 0;
    Next_Reader_Byte(r, character);
    Next_Reader_Byte(r, set);
    // The code is four bytes long: 0xC0, the character number, its set and one more byte.
    Skip(r, 1);
    return Deliver(r, Wp5_Extended_Character(character, set));
  }
  if (c == 0xC1) {
    Skip(r, 8);
    return Deliver(r, rc::kTab);
  }
  if (c == 0xC2) {
    Skip(r, 10);
    return Deliver(r, rc::kIndent);
  }
  if (c == 0xC3 || c == 0xC4) {
    std::uint8_t attribute = 0;
    Next_Reader_Byte(r, attribute);
    Skip(r, 1);
    // The end of any attribute returns to plain, whichever attribute it names; overlapping
    // attributes are not tracked.
    if (c == 0xC4) return Deliver(r, rc::kPlain);
    return Deliver(r, attribute == 12  ? rc::kBold
                      : attribute == 8 ? rc::kItalic
                      : attribute == 14 ? rc::kUnderline
                                        : rc::kPlain);
  }
  if (c >= 0xC5 && c <= 0xC7) {
    // Skips 4, 5 or 6 bytes for 0xC5, 0xC6 and 0xC7.
    Skip(r, c - 0xC5 + 4);
    return Deliver(r, 0);
  }
  // 0xC8 to 0xCF run up to the next occurrence of the same byte.
  if (c <= 0xCF) {
    Skip_To(r, c);
    return Deliver(r, 0);
  }
  std::uint8_t group = 0;
  Next_Reader_Byte(r, group);
  // Counts the bytes after this word, unlike the version 6 length, which starts at the code byte.
  const std::uint16_t length = Next16(r);
  if (r.end_of_data) return Deliver(r, rc::kEnd);
  // Carried text does not nest, as the secondary word holds the counts of one level only. A code
  // inside it that could carry text is skipped by its length.
  if (!carried && Open_Wp5_Carried_Text(r, c, group, length)) return;
  const std::int32_t data = r.position.offset;
  std::uint8_t result = 0;
  if (c == 0xD3 && group == 4) {
    Skip(r, 2);
    // The second word of the data is the page number; masking the top bit keeps the signed value
    // from going negative.
    r.page = static_cast<std::int16_t>(Next16(r) & 0x7FFF);
  } else if (c == 0xDC) {
    result = group == 0 ? rc::kLine : group == 1 ? rc::kParagraph : ' ';
  }
  // Skips only what the branches above left unread of the code.
  Skip(r, length - (r.position.offset - data));
  Deliver(r, result);
}

// --- WordPerfect 6 ---------------------------------------------------------

struct Wp6Layout {
  std::int64_t index_area = 16;
  std::int64_t document_start = 0;
};

// Check_WordPerfect_Document must have run first, as it stores both offsets in the reader state.
Wp6Layout Layout_Of(const ReaderState& r) { return {r.reader_value, r.reader_value2}; }

// The 14-byte entry of a packet.
bool Read_Packet_Entry(ReaderState& r, std::uint32_t number, std::vector<std::uint8_t>& entry) {
  // With the index at 16, entry 2 starts at 16 + 2 * 14 = 44.
  return Read_Document_Bytes(r, Layout_Of(r).index_area + static_cast<std::int64_t>(number) * kIndexEntrySize,
                 kIndexEntrySize, entry);
}

// Entry 0 is the header of the index and holds the count, itself included, so valid packets run
// from 1 to count - 1. An unreadable header gives 0, and the loops over packets do not start.
std::uint32_t Packet_Count(ReaderState& r) {
  std::vector<std::uint8_t> header;
  return Read_Packet_Entry(r, 0, header) ? Little16(header, 2) : 0;
}

// The document summary's fields as text lines, and the title.
void Read_Wp6_Summary(ReaderState& r, std::string& text, std::string& title) {
  static const struct {
    std::uint16_t tag;
    const char* name;
  } kFixed[] = {{1, "Abstract"}, {5, "Author"}, {17, "Title"}, {26, "Keywords"}, {46, "Subject"}, {48, "Typist"}};
  const Index_Configuration in_force = Index_Configuration_In_Force();
  const std::uint32_t count = Packet_Count(r);
  std::vector<std::uint8_t> entry;
  for (std::uint32_t i = 1; i < count && Read_Packet_Entry(r, i, entry); ++i) {
    // Type 18 is the summary packet; the first one found is used and the search ends there.
    if (entry[1] != 18) continue;
    // The entry's data, as far as the file holds it.
    const std::int64_t offset = Little32(entry, 10);
    // Clipping to the file's size keeps a damaged length from requesting bytes that do not exist;
    // a start beyond the end gives a negative size and is refused below.
    const std::int64_t size = std::min<std::int64_t>(Little32(entry, 6), Document_Source_Size(r) - offset);
    std::vector<std::uint8_t> data;
    if (size <= 0 || !Read_Document_Bytes(r, offset, static_cast<std::size_t>(size), data)) return;
    std::size_t at = 0;
    while (at + 6 <= data.size()) {
      const std::size_t field_length = Little16(data, at);
      const std::uint16_t tag = static_cast<std::uint16_t>(Little16(data, at + 2));
      // The length includes the 6-byte field header. A smaller value is damaged, and a zero would
      // keep the loop at the same place forever.
      if (field_length < 6) return;
      const std::size_t end = std::min(at + field_length, data.size());
      std::string name;
      for (const auto& fixed : kFixed)
        if (fixed.tag == tag) name = fixed.name;
      // Besides the six known tags, those above 100 are taken, with the name stored in the field
      // itself.
      if (!name.empty() || tag > 100) {
        std::size_t p = at + 6;
        const auto read_text = [&] {
          std::string out;
          // Takes 16-bit units up to a zero, keeping the low byte of each. Since p ends behind the
          // zero, the first call yields the name and the second the value.
          for (; p + 2 <= end; p += 2) {
            const std::uint32_t unit = Little16(data, p);
            if (unit == 0) {
              p += 2;
              break;
            }
            out.push_back(static_cast<char>(unit & 0xFF));
          }
          return out;
        };
        const std::string own_name = read_text();
        const std::string value = read_text();
        // A name stored in the document takes precedence over the fixed one.
        if (!own_name.empty()) name = own_name;
        if (tag == 17 && in_force.meta_titles) title = value.substr(0, kWpMetaTitleSize);
        if (!value.empty() && in_force.summary_indexing)
          text += name + ": " + value + static_cast<char>(rc::kParagraph);
      }
      at += field_length;
    }
    return;
  }
}

// The text of a packet: its offset and length; false when the packet holds
// none. Chains of packets end after as many steps as the file has packets.
bool Find_Packet_Text(ReaderState& r, std::uint32_t number, std::int64_t& offset, std::uint32_t& length) {
  const std::uint32_t count = Packet_Count(r);
  std::vector<std::uint8_t> entry, data;
  // The step limit ends a chain that points back to itself; packet 0 is the index header and never
  // a valid target.
  for (std::uint32_t step = 0; step <= count && number != 0 && number < count; ++step) {
    if (!Read_Packet_Entry(r, number, entry)) return false;
    const std::int64_t data_offset = Little32(entry, 10);
    // Type 27 only refers on: the word at offset 2 of its data is the number of the next packet to
    // try.
    if (entry[1] == 27) {
      if (!Read_Document_Bytes(r, data_offset + 2, 2, data)) return false;
      number = Little16(data, 0);
      continue;
    }
    if (entry[1] != 8 || !Read_Document_Bytes(r, data_offset + 2, 6, data)) return false;
    // The text's offset is relative to the packet's data and stored as two words, low word first.
    // The outputs may already be set when the range check below refuses, so callers must test the
    // result first.
    offset = data_offset + (Little16(data, 0) | Little16(data, 2) << 16);
    length = Little16(data, 4);
    return offset + length <= Document_Source_Size(r);
  }
  return false;
}

bool Carries_Text(std::uint8_t code, std::uint8_t group) {
  return (code == 0xD7 && (group == 0 || group == 2)) || (code == 0xD6 && group < 4) ||
         (code == 0xD4 && group == 29) || (code == 0xDF && group > 1);
}

// A variable code: its character, or the opening of its carried text.
void Wp6_Variable_Code(ReaderState& r, std::uint8_t code, bool carried) {
  // The length counts from the code byte, which has already been read, hence the step back by one.
  const std::int32_t start = r.position.offset - 1;
  std::uint8_t group = 0;
  Next_Reader_Byte(r, group);
  const std::uint16_t length = Next16(r);
  if (r.end_of_data) return Deliver(r, rc::kEnd);
  // Code, group and length take 4 bytes, so a smaller stated length is raised to 4 and the end
  // never lies before the current position.
  const std::int32_t end = start + std::max<std::int32_t>(length, 4);
  std::uint8_t result = 0;
  if (code == 0xD0) {
    result = group < sizeof kWp6EndOfLine ? kWp6EndOfLine[group] : 0;
  } else if (code == 0xD8 && group == 2) {
    Skip(r, 5);
    r.page = static_cast<std::int16_t>(Next16(r) & 0x7FFF);
  } else if (code == 0xE0) {
    // Group 0 is a plain blank; otherwise bit 0x20 tells an indent from a tab.
    result = group == 0 ? ' ' : (group & 0x20) != 0 ? rc::kIndent : rc::kTab;
  } else if (!carried && Carries_Text(code, group)) {
    // The packet's number follows the code's flags and its count of numbers.
    std::uint8_t flags = 0, numbers = 0;
    Next_Reader_Byte(r, flags);
    Next_Reader_Byte(r, numbers);
    // The top flag bit says that packet numbers follow; only the first is used, and 0 stands for
    // none.
    const std::uint32_t packet = (flags & 0x80) != 0 && numbers > 0 ? Next16(r) : 0;
    std::int64_t offset = 0;
    std::uint32_t text_length = 0;
    const bool found = packet != 0 && Find_Packet_Text(r, packet, offset, text_length);
    // The hidden-text half is kept across every seek below, otherwise a jump into a note would
    // reveal hidden text.
    const std::uint32_t hidden = static_cast<std::uint32_t>(r.position.tertiary) & ~0xFFFFu;
    if (packet == 0) {
      // Only the closing bracket follows.
      Seek_Document_Reader(r, end, static_cast<std::uint32_t>(end), static_cast<std::int32_t>(hidden));
      return Deliver(r, 0);
    }
    if (!found) {
      // A zero secondary word means that no carried text is open, so reading goes on behind the
      // code and no closing bracket appears.
      Seek_Document_Reader(r, end, 0, static_cast<std::int32_t>(hidden));
      return Deliver(r, 0);
    }
    // Jumps to the packet's text, with the place to return to in the secondary word. The length is
    // capped at 0xFFFF so that it cannot spill into the hidden-text half.
    Seek_Document_Reader(r, static_cast<std::int32_t>(offset), static_cast<std::uint32_t>(end),
                         static_cast<std::int32_t>(hidden | std::min<std::uint32_t>(text_length, 0xFFFF)));
    return Deliver(r, '[');
  }
  Skip(r, end - r.position.offset);
  Deliver(r, result);
}

void Wp6_Fixed_Code(ReaderState& r, std::uint8_t code) {
  std::uint8_t group = 0;
  Next_Reader_Byte(r, group);
  std::uint8_t result = 0;
  if (code == 0xF0) {
    std::uint8_t set = 0;
    Next_Reader_Byte(r, set);
    if (set == 0) {
      result = group;
    } else if (set == 1 || set == 3 || set == 4 || set == 6 || set == 8) {
      result = WordPerfect_Character(set, group);
      // Sets other than 1 are tabled in code page 437, so their upper half is converted: 0xB0 is
      // looked up at index 0x30. Values below 0x80 stay as they are.
      if (set != 1 && result >= 0x80) result = State().oem_to_ansi[result - 0x80];
    } else {
      result = ' ';
    }
    return Deliver(r, result);
  }
  Skip(r, kWp6Fixed[code - 0xF0] - 2);
  if (code == 0xF2) {
    result = group == 8 ? rc::kItalic : group == 12 ? rc::kBold : group == 14 ? rc::kUnderline : 0;
  } else if (code == 0xF3) {
    result = rc::kPlain;
  } else if (code == 0xF1 && group <= 1) {
    auto tertiary = static_cast<std::uint32_t>(r.position.tertiary);
    // Group 0 starts hidden text and group 1 ends it; both keep the low half, which counts carried
    // text.
    tertiary = group == 0 ? tertiary | kHiddenText : tertiary & 0xFFFFu;
    r.position.tertiary = static_cast<std::int32_t>(tertiary);
  }
  Deliver(r, result);
}

void Wp6_Next(ReaderState& r, bool carried) {
  std::uint8_t c = 0;
  if (!Next_Reader_Byte(r, c)) return Deliver(r, rc::kEnd);
  // Includes 0x20, which is the last entry of the table and not a blank; blanks arrive as 0x80 and
  // the like.
  if (c >= 0x01 && c <= 0x20) return Deliver(r, kWp6Low[c - 1]);
  if (c >= 0x21 && c <= 0x7F) return Deliver(r, c);
  // 0xCE carries a group and a length like the codes from 0xD0, so it must be taken out before the
  // single-byte codes below.
  if (c == 0xCE || (c >= 0xD0 && c <= 0xEF)) return Wp6_Variable_Code(r, c, carried);
  if (c >= 0xF0) return Wp6_Fixed_Code(r, c);
  switch (c) {
    case 0xCF:
      return Deliver(r, Line_End_Or_Blank(r));
    case 0x80:
    case 0x81:
    case 0x8E:
      return Deliver(r, ' ');
    case 0x84:
      return Deliver(r, '-');
    case 0x87:
    case 0x89:
    case 0xCB:
    case 0xCC:
      return Deliver(r, rc::kParagraph);
    case 0x86:
    case 0x88:
      return Deliver(r, rc::kLine);
    case 0xC7:
    case 0xCA:
    case 0xCD:
      return Deliver(r, rc::kPage);
    default:
      return Deliver(r, 0);
  }
}

}  // namespace

std::uint8_t WordPerfect_Character(int set, int number) {
  // Any number outside the table gives a blank. Set 1, number 23 gives 0xDF; set 2 has no table
  // and is always blank.
  const auto from = [number](const auto& table) -> std::uint8_t {
    return number >= 0 && static_cast<std::size_t>(number) < std::size(table) ? table[number] : ' ';
  };
  switch (set) {
    case 1:
      return from(kSet1);
    case 3:
      return from(kSet3);
    case 4:
      return from(kSet4);
    case 6:
      return from(kSet6);
    case 8:
      return from(kSet8);
    default:
      return ' ';
  }
}

void Read_WordPerfect42_Character(ReaderState& r) {
  std::uint8_t c = 0;
  if (!Next_Reader_Byte(r, c)) return Deliver(r, rc::kEnd);
  Deliver(r, Wp42_Character(r, c));
}

void Read_WordPerfect5_Character(ReaderState& r) {
  const std::uint32_t carried = r.position.secondary;
  if (carried == 0) return Wp5_Next(r, false);
  const std::uint32_t text = carried >> 16;
  const std::uint32_t closing = carried & 0xFFFF;
  // The text is used up: the closing bytes are dropped and normal reading resumes. Bracketed codes
  // have 3 closing bytes, which is how the bracket is recognised here.
  if (text == 0) {
    Skip(r, closing);
    r.position.secondary = 0;
    return Deliver(r, closing == 3 ? ']' : 0);
  }
  const std::int32_t before = r.position.offset;
  Wp5_Next(r, true);
  // Counts source bytes, not characters: with 19 left, a four-byte extended character leaves 15.
  // The minimum of 1 makes the count shrink on every call, and a code running past the text leaves
  // 0.
  const auto used = static_cast<std::uint32_t>(std::max(r.position.offset - before, 1));
  r.position.secondary = (text > used ? text - used : 0) << 16 | closing;
  if (r.current == rc::kEnd) r.position.secondary = 0;
}

void Read_WordPerfect6_Character(ReaderState& r) {
  // Offset -1 marks the summary phase, in which the secondary word indexes the rendered summary
  // instead of holding a return offset.
  if (r.position.offset == -1) {
    MemoryImage& summary = r.image;
    // Also renders again when the image is empty in mid-summary, so a restored position finds the
    // text it points into.
    if (r.position.secondary == 0 || summary.length == 0) {
      std::string text, title;
      Read_Wp6_Summary(r, text, title);
      summary.length = 0;
      Append_Memory_Image_String(summary, text);
      summary.active = false;
      if (!title.empty()) r.meta_title = title;
    }
    if (r.position.secondary < static_cast<std::uint32_t>(summary.length)) {
      Deliver(r, summary.buffer[r.position.secondary]);
      ++r.position.secondary;
      return;
    }
    // Behind the last summary byte the same call goes on to deliver the document's first
    // character.
    Seek_Document_Reader(r, static_cast<std::int32_t>(Layout_Of(r).document_start), 0, 0);
  }
  const std::uint32_t resume = r.position.secondary;
  const auto tertiary = static_cast<std::uint32_t>(r.position.tertiary);
  const bool hidden = (tertiary & ~0xFFFFu) != 0;
  if (resume != 0 && (tertiary & 0xFFFF) == 0) {
    // The carried text is done: back to where the code ended.
    Seek_Document_Reader(r, static_cast<std::int32_t>(resume), 0, static_cast<std::int32_t>(tertiary));
    // The bracket is withheld in hidden text, as the final test of this function does for the
    // opening one.
    return Deliver(r, hidden ? 0 : ']');
  }
  const std::int32_t before = r.position.offset;
  Wp6_Next(r, resume != 0);
  if (resume != 0) {
    // A page break inside a note must not count as one of the document.
    if (r.current == rc::kPage) r.current = ' ';
    const auto used = static_cast<std::uint32_t>(std::max(r.position.offset - before, 1));
    const std::uint32_t left = tertiary & 0xFFFF;
    // Read again after Wp6_Next, since a code in the carried text may have switched hidden text on
    // or off; the count comes from the value saved before.
    const std::uint32_t now = static_cast<std::uint32_t>(r.position.tertiary) & ~0xFFFFu;
    r.position.tertiary = static_cast<std::int32_t>(now | (left > used ? left - used : 0));
    // The end is not passed on, because the main text still follows; with the count at 0, the next
    // call returns to the resume offset.
    if (r.current == rc::kEnd) {
      r.position.tertiary = static_cast<std::int32_t>(now);  // the text ran past the file: close it
      r.current = 0;
    }
  }
  // Hidden text is still parsed and only its output is blanked, since the code that ends it must
  // be seen. The end of data passes through, or reading would not stop.
  if ((static_cast<std::uint32_t>(r.position.tertiary) & ~0xFFFFu) != 0 && r.current != rc::kEnd) r.current = 0;
}

bool Check_WordPerfect_Document(ReaderState& r) {
  if (!Is_WordPerfect_Header(r)) return false;
  const auto word = [&r](std::size_t at) { return static_cast<std::uint32_t>(r.buffer[at] | r.buffer[at + 1] << 8); };
  if (word(12) != 0) return false;  // encrypted
  // A 32-bit offset from two words, low word first; it must lie behind the 16-byte header and
  // within the file.
  const std::int64_t start = word(4) | word(6) << 16;
  if (start < 16 || start > Document_Source_Size(r)) return false;
  // An index offset below 16 would point into the header and is raised to 16.
  r.reader_value = static_cast<std::int32_t>(std::max<std::uint32_t>(word(14), 16));
  r.reader_value2 = static_cast<std::int32_t>(start);
  // Major version 2 marks the version 6 layout; any other value is read as version 5.
  if (r.buffer[10] == 2) {
    r.reader = Read_WordPerfect6_Character;
    if (const Index_Configuration in_force = Index_Configuration_In_Force();
        in_force.summary_indexing || in_force.meta_titles) {
      // Begins with the summary phase, and Read_WordPerfect6_Character seeks to the document start
      // when that is finished. With both settings off, reading starts at the text directly.
      r.position = ReaderPosition{-1, 0, 0};
      return true;
    }
  } else {
    r.reader = Read_WordPerfect5_Character;
  }
  Seek_Document_Reader(r, static_cast<std::int32_t>(start), 0, 0);
  return true;
}

bool Check_WordPerfect42_Document(ReaderState& r) {
  // Files without the header are accepted unchecked, as there is nothing else here to recognise
  // 4.2 by.
  if (!Is_WordPerfect_Header(r)) return true;
  // A later WordPerfect file under the 4.2 ordinal is read as what it is.
  r.format = format::kWordPerfect;
  return Check_WordPerfect_Document(r);
}

// A WordPerfect document inside a compound file lies in this stream.
constexpr char kWordPerfectStream[] = "PerfectOffice_Main";

ReaderFormat WordPerfect_Reader_Format() {
  // The version 5 reader is only the initial choice; the check replaces it when the header says
  // version 6.
  ReaderFormat later = Reader_Format_Of(Read_WordPerfect5_Character, Check_WordPerfect_Document);
  later.streams = {kWordPerfectStream};
  // The summary text lives in the inactive memory image until the close.
  later.close = [](ReaderState& r) { Init_Memory_Image(r.image); };
  return later;
}

ReaderFormat WordPerfect42_Reader_Format() {
  ReaderFormat early = Reader_Format_Of(Read_WordPerfect42_Character, Check_WordPerfect42_Document);
  early.streams = {kWordPerfectStream};
  return early;
}

}  // namespace brev::engine
