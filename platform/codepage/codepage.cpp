// Code page tables. The 1252 table gives the Unicode code point of each byte
// 0x80-0x9F (0xA0-0xFF equal their code points); the 437 table gives the code
// point of each byte 0x80-0xFF. Every other mapping is derived from these two.
#include "codepage/codepage.h"

#include <iconv.h>

#include <array>
#include <cstdint>

namespace brev::codepage {
namespace {

// 0x80-0x9F of 1252; the undefined bytes keep the C1 control of their number.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Indexed by byte - 0x80: byte 0xE1 is entry 0x61, which is 0x00DF, the sharp s.
constexpr std::array<char16_t, 128> kOem437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

char32_t CodePointOf1252(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
  return b;
}

// -1 when 1252 has no byte for the code point.
int ByteOf1252(char32_t cp) {
  // Code points 0x80-0x9F do not take this shortcut. U+0081 is found in the table and gives 0x81,
  // but U+0080 is not there, since byte 0x80 is the euro sign, and gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (unsigned i = 0; i < kCp1252High.size(); ++i)
    if (kCp1252High[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// Frames drawn with 437's line characters stay readable in 1252: lines become
// "-" or the broken bar, corners and junctions "+". -1 for anything else.
int BoxDrawingLookAlike(char32_t cp) {
  switch (cp) {
    case 0x2500: case 0x2550: return '-';   // single and double horizontal
    case 0x2502: case 0x2551: return 0xA6;  // single and double vertical
    default: break;
  }
  return (cp >= 0x250C && cp <= 0x256C) ? '+' : -1;
}

// Both directions are filled in one pass over the 437 table. Byte 0x9F is U+0192, which 1252 has
// at 0x83, so to_ansi[0x9F] becomes 0x83 and to_oem[0x83] becomes 0x9F.
struct OemTables {
  std::array<unsigned char, 256> to_ansi{};
  std::array<unsigned char, 256> to_oem{};
  OemTables() {
    for (unsigned b = 0; b < 0x80; ++b) to_ansi[b] = to_oem[b] = static_cast<unsigned char>(b);
    // Set beforehand, so that 1252 bytes which no 437 character reaches, such as 0x80, keep the
    // '?'.
    for (unsigned b = 0x80; b < 0x100; ++b) to_oem[b] = '?';
    for (unsigned b = 0x80; b < 0x100; ++b) {
      char32_t cp = kOem437High[b - 0x80];
      int ansi = ByteOf1252(cp);
      if (ansi >= 0x80) to_oem[ansi] = static_cast<unsigned char>(b);
      if (ansi < 0) ansi = BoxDrawingLookAlike(cp);
      to_ansi[b] = ansi < 0 ? '?' : static_cast<unsigned char>(ansi);
    }
  }
};

const OemTables& Oem() {
  // Built on first use, which C++ makes safe between threads, and only read afterwards.
  static const OemTables tables;
  return tables;
}

// Three bytes are enough because the input comes from 1252, whose highest code point is 0x2122.
// The euro sign 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns -1 for a byte
// that does not start a valid, shortest-form sequence (i then skips one byte).
long DecodeUtf8(std::string_view text, size_t& i) {
  auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // The number of continuation bytes the lead byte promises; 0 marks a stray continuation byte or
  // an impossible lead.
  int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : 0;
  // The last promised byte must lie inside the text: in "x\xC3" the lead at 1 needs index 2, which
  // is the size.
  if (extra == 0 || i + extra >= text.size()) {
    ++i;
    return -1;
  }
  // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  long cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is given up, so decoding resumes at the next one: "\xE9t\xE9" keeps its
      // 't' and becomes "?t?".
      ++i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr long kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, values past the Unicode range and surrogates. C0 AF decodes to 0x2F,
  // below the minimum 0x80 for two bytes.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += extra + 1;
  return cp;
}

std::string MapBytes(std::string_view text, char (*map)(char)) {
  std::string out(text);
  for (char& c : out) c = map(c);
  return out;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) AppendUtf8(out, CodePointOf1252(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // DecodeUtf8 moves `i` on by at least one byte on every path, so the loop ends without a step of
  // its own.
  for (size_t i = 0; i < text.size();) {
    long cp = DecodeUtf8(text, i);
    int b = cp < 0 ? -1 : ByteOf1252(static_cast<char32_t>(cp));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::optional<std::string> CharsetToUtf8(std::string_view text, const std::string& charset) {
  iconv_t convert = iconv_open("UTF-8", charset.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Four output bytes for each input byte, plus a margin. Should the result still not fit, iconv
  // fails and the answer is none.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  // Besides converting, iconv lowers `out_left`, from which the real length is worked out below.
  // Invalid or cut-off input returns -1.
  const std::size_t done = iconv(convert, &in, &in_left, &to, &out_left);
  iconv_close(convert);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

char OemToAnsi(char oem) { return static_cast<char>(Oem().to_ansi[static_cast<unsigned char>(oem)]); }
char AnsiToOem(char ansi) { return static_cast<char>(Oem().to_oem[static_cast<unsigned char>(ansi)]); }

// The cast picks the single-character overload; the bare name would be ambiguous.
std::string OemToAnsi(std::string_view oem) { return MapBytes(oem, static_cast<char (*)(char)>(OemToAnsi)); }

std::string AnsiToOem(std::string_view ansi) { return MapBytes(ansi, static_cast<char (*)(char)>(AnsiToOem)); }

char ToUpper1252(char c) {
  auto b = static_cast<unsigned char>(c);
  // Upper case lies 0x20 lower, 0xE9 to 0xC9. The division sign 0xF7 is left out, or it would
  // become the multiplication sign 0xD7.
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) return static_cast<char>(b - 0x20);
  switch (b) {
    // These pairs lie only 0x10 apart: 0x9A becomes 0x8A.
    case 0x9A: case 0x9C: case 0x9E: return static_cast<char>(b - 0x10);  // š œ ž
    case 0xFF: return static_cast<char>(0x9F);                           // ÿ
    default: return c;
  }
}

char ToLower1252(char c) {
  auto b = static_cast<unsigned char>(c);
  // The multiplication sign 0xD7 is left out for the same reason as 0xF7 in ToUpper1252.
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) return static_cast<char>(b + 0x20);
  switch (b) {
    case 0x8A: case 0x8C: case 0x8E: return static_cast<char>(b + 0x10);  // Š Œ Ž
    case 0x9F: return static_cast<char>(0xFF);                           // Ÿ
    default: return c;
  }
}

std::string ToUpper1252(std::string_view text) { return MapBytes(text, static_cast<char (*)(char)>(ToUpper1252)); }

std::string ToLower1252(std::string_view text) { return MapBytes(text, static_cast<char (*)(char)>(ToLower1252)); }

// Both sides are folded to upper case byte by byte, so 0xFF equals 0x9F; different lengths never
// match.
bool EqualsNoCase1252(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpper1252(a[i]) != ToUpper1252(b[i])) return false;
  return true;
}

}  // namespace brev::codepage
