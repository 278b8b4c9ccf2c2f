// Format detection: signatures, extension tests and byte statistics over the
// first block of a document, and the classification of compound files by the
// elements the format rows list.
#include "engine/readers/frame/format_detection.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {

namespace {

// Decides the format of a document from its first block, read from a file or taken from content in
// memory. The signature tests run first, byte statistics follow only when they find nothing, and
// then a few extensions override the result. Answers the open index does not allow end as kBypass,
// so the allowed formats must be loaded beforehand. A compound file is opened through a callback,
// only when the block's first bytes ask for it, and is classified by its element names.
constexpr std::array<std::uint8_t, 16> kWp42CodeLengths = {5, 3, 2, 4, 4, 5, 3, 5, 7, 41, 2, 5, 3, 2, 3, 2};
constexpr std::string_view kSpreadsheetExtensions[] = {"WKS", "XLS", "XLW", "WK1", "WK2", "WK3",
                                                       "WK4", "WKQ", "WQ1", "WQ2", "WQ3", "PLN"};
constexpr std::string_view kSourceExtensions[] = {"C", "PAS", "BAS", "BC", "PRG", "BAT", "ASM", "CPP"};

// Views the bytes without owning them. Since positions past the end read as 0, tests for a nonzero
// byte fail there but tests for zero succeed: a five-byte block has at(6) == 0.
struct Block {
  std::span<const std::uint8_t> bytes;
  // 1-based byte, 0 beyond the block.
  std::uint8_t at(std::size_t position) const { return position >= 1 && position <= bytes.size() ? bytes[position - 1] : 0; }
  bool begins(std::string_view text) const {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
  }
  // Heads containing zero bytes need this form, because a plain string literal turned into a
  // string_view ends at its first zero.
  bool begins(std::initializer_list<std::uint8_t> head) const {
    if (bytes.size() < head.size()) return false;
    return std::equal(head.begin(), head.end(), bytes.begin());
  }
  bool contains(std::string_view text) const { return Find_In_First_Block(bytes, text); }
};

// The format whose row lists this compound-file element (at most one does).
std::uint8_t Format_Of_Element(std::string_view upper) {
  for (const DocumentFormat& row : kDocumentFormats)
    if (format_rows::Lists_Element(row.elements, upper)) return row.number;
  return format::kUnknown;
}

// Later rows override earlier ones, so the order of the tests below is part
// of the answer and they stay one ordered list.
std::uint8_t SignatureAnswer(const Block& b, const std::string& hint, const Storage_Opener& whole) {
  std::uint8_t answer = format::kUnknown;
  auto allowed = [](std::uint8_t ordinal) { return Format_Allowed(ordinal); };
  if (b.begins({0xD0, 0xCF, 0x11, 0xE0})) {
    // Without an opener, or when it returns null, the compound file is answered as kBypass.
    const StorageRef storage = whole ? whole() : nullptr;
    answer = storage ? Detect_OLE_Document_Format(storage) : format::kBypass;
  }
  if (b.begins({0x00, 0x05, 0xE1, 0x03})) answer = format::kDca;
  if (b.begins("*R2\r")) answer = format::kManuscript;
  if (b.begins({0xFF, 0xFB})) answer = format::kMp3;
  if (b.begins("ID3")) answer = format::kMp3;
  if (b.begins({0x1A, 0x53})) answer = format::kSamna;
  if (b.begins("%PDF")) answer = format::kPdf;
  if (b.at(7) == 0xED && b.at(8) == 0xFB && b.at(9) == 0 && b.at(10) == 0 && (hint == "FW3" || hint == "FW4"))
    answer = format::kFramework;
  // Looks anywhere in the block, not just at its start, and so replaces an answer from the tests
  // above: a block that begins with %PDF but also contains {\rtf leaves this line as kRtf.
  if (b.contains("{\\RTF") || b.contains("{\\rtf")) answer = format::kRtf;
  if (b.begins({0x03, 'L', 'T', '2'})) answer = format::kOpenAccess;
  if (b.begins({0x01, 0xFE})) answer = format::kMsWorks;
  if (b.begins("TBWP")) answer = format::kQaWrite;
  if (b.begins("FFFFIIII") && hint == "QW") answer = format::kQaWrite;
  if (b.begins({0x5A, 0x00})) answer = format::kMass11;
  if (b.begins("HWP Documen")) answer = format::kHangul;
  // The size test matters because at(4) of a three-byte block would read as 0 and pass as below
  // 16.
  if ((b.begins("FWS") || b.begins("CWS")) && b.bytes.size() >= 4 && b.at(4) < 16) answer = format::kFlash;
  if (b.begins({0x80, 0x00, 0x00, 0x09, 0x20, 0x00, 0x4F, 0x7B, 0x4A, 0x5D, 0x18}))
    answer = allowed(format::kDisplayWrite5) ? format::kDisplayWrite5 : format::kDisplayWrite4;
  if (hint == "V4N" && b.at(1) == 0xFF) answer = format::kWangWpPlus;
  if (b.begins({0x7F, 0x20, 'W', 'S', '2', '0', '0', '0'})) answer = format::kWordStar2000;
  if (b.begins({'V', 'I', 'S', '0', '0', '0', 0x1A})) answer = format::kCompuserve;
  if ((hint == "DOC" || hint == "DOX") &&
      ((b.at(418) == '/' && b.at(415) == '/') || (b.at(407) == '/' && b.at(410) == '/')))
    answer = format::kMultiMate;
  if (b.contains("TARQ Document Annotation File\r\n") && hint == "ANN") answer = format::kAnnotation;
  if (b.contains("TARQ RETRIEVE LIST\r\n") && hint == "ANS") answer = format::kBypass;
  // A loose test that many binary headers pass, even a block of zeros. It depends on the later,
  // more specific lines to replace its answer. An icon file starting 00 00 01 00 01 00 passes, for
  // instance, and is turned into kBypass further down by its ICO hint.
  if (b.at(2) == 0 && b.at(4) == 0 && b.at(6) == 0 && b.at(1) <= 0x7F && b.at(3) <= 0x7F && b.at(5) <= 0x7F)
    answer = format::kProWrite;
  if (b.begins({0x1D, 0x7D})) answer = format::kWordStar5;
  if (b.begins("[ver]\r\n\t4\r\n")) answer = format::kAmiPro;
  if (b.begins("WordPro") && allowed(format::kWordPro)) answer = format::kWordPro;
  // The size test keeps the six-character view inside the block. Compared as text, the range
  // admits AC1012, AC1013, AC1014 and AC1015.
  if (b.bytes.size() >= 6) {
    const std::string_view six(reinterpret_cast<const char*>(b.bytes.data()), 6);
    if (six >= "AC1012" && six <= "AC1015" && allowed(format::kAutoCad)) answer = format::kAutoCad;
  }
  if (b.begins({0x9B, 0xA5}) || b.begins({0xDB, 0xA5}) || b.begins({0xDC, 0xA5})) answer = format::kWinWord;
  // The extension alone decides here, whatever the earlier signatures answered; the EML and MHT
  // tests at the end apply only when nothing else matched.
  if (hint == "XML" && allowed(format::kXml)) answer = format::kXml;
  // One header serves two formats, so the WRI hint tells them apart.
  if (b.begins({0x31, 0xBE, 0x00, 0x00, 0x00, 0xAB, 0x00, 0x00}))
    answer = hint == "WRI" && allowed(format::kWinWrite) ? format::kWinWrite : format::kMsWord;
  if (b.begins({0xFF, 'W', 'P', 'C'}) && b.at(9) == 1 && b.at(10) == 10) answer = format::kWordPerfect;
  if (b.begins({0xED, 0xDE, 0xAD, 0x0B})) answer = format::kPowerPoint;
  if (b.begins({0x1A, 0x00, 0x00, 0x00}) && hint == "NSF") answer = format::kBypass;
  if ((allowed(format::kHtml) || allowed(format::kHtmlRaw)) &&
      (b.contains("<HTML") || b.contains("<html") || b.contains("<HEAD>") || b.contains("<head>")))
    answer = allowed(format::kHtml) ? format::kHtml : format::kHtmlRaw;
  if (b.begins({0x3F, 0x5F, 0x03, 0x00})) answer = format::kBypass;
  if (b.begins("JFIF")) answer = format::kBypass;
  if (b.begins({0x89, 'P', 'N', 'G'})) answer = format::kBypass;
  if (b.begins("GIF89a") || b.begins("GIF87a")) answer = format::kBypass;
  if (hint == "PCX") answer = format::kBypass;
  if (hint == "DSF" && b.begins("TARQSTOR")) answer = format::kBypass;
  if (b.begins("BM") || b.begins("MZ")) answer = format::kBypass;
  if (b.contains("!PS-Adobe-")) answer = format::kBypass;
  // Takes back the loose kProWrite answer for extensions of known binary files. It has to follow
  // that test and the signatures that could still have replaced it.
  if (answer == format::kProWrite &&
      (hint == "ICO" || hint == "IXA" || hint == "MDB" || hint == "NET" || hint == "DAT"))
    answer = format::kBypass;
  // Eleven zero bytes also pass the kProWrite test, so this must come later. The size test comes
  // before all_of, which would otherwise read beyond a shorter block.
  if (allowed(format::kWangWp) && hint == "DOC" && b.bytes.size() >= 11 &&
      std::all_of(b.bytes.begin(), b.bytes.begin() + 11, [](std::uint8_t c) { return c == 0; }))
    answer = format::kWangWp;
  // The length is given explicitly because the pattern ends in a zero byte, which a plain literal
  // would drop.
  if (allowed(format::kFft) && b.contains(std::string_view("\x2B\xD2\x04\x85\x00", 5))) answer = format::kFft;
  if (allowed(format::kUniplex) && b.contains("@@\r\n")) answer = format::kUniplex;
  if (hint == "EML" && answer == format::kUnknown && allowed(format::kEml)) answer = format::kEml;
  if (hint == "MHT" && answer == format::kUnknown && allowed(format::kMht)) answer = format::kMht;
  return answer;
}

// Counts byte classes in one pass, then returns the first format whose thresholds are met, so the
// order of the tests decides between overlapping formats. The block must not be empty, as shares
// are taken over its size; Block_Answer sends at least five bytes.
std::uint8_t StatisticsAnswer(const Block& b, const std::string& hint) {
  auto allowed = [](std::uint8_t ordinal) { return Format_Allowed(ordinal); };
  const std::size_t count = b.bytes.size();
  long ascii = 0, blanks = 0, commas = 0, word_ends = 0, high_word_ends = 0, line_feeds = 0, returns = 0;
  long opens = 0, closes = 0, ae = 0, af = 0, high = 0, code_starts = 0, confirmed = 0, odd = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    const std::uint8_t c = b.at(i);
    if (c < 0x80) ++ascii;
    if (c == 0x20 || c == 0x0A || c == 0x0D || c == 0x09) ++blanks;
    if (c == ',') ++commas;
    // A word end is a blank that follows neither a blank nor a line end, so "one two  three " has
    // three. Those whose last character is above 0x80 are counted apart, for the WordStar test.
    if (c == 0x20 && i > 1) {
      const std::uint8_t before = b.at(i - 1);
      if (before != 0x0D && before != 0x0A && before != 0x20) {
        ++word_ends;
        if (before > 0x80) ++high_word_ends;
      }
    }
    if (c == 0x0A) ++line_feeds;
    if (c == 0x0D) ++returns;
    if (c == '<') ++opens;
    if (c == '>') ++closes;
    if (c == 0xAE) ++ae;
    if (c == 0xAF) ++af;
    if (c >= 0xF1) ++high;
    // A code counts as confirmed when the same byte recurs at the distance its table entry gives:
    // 0xC3 uses entry 3, which is 4, so 0xC3 must stand again at i + 4. The longest distance is
    // 41, and the i + 42 limit keeps that position inside the block.
    if (c >= 0xC0 && c <= 0xCF && c != 0xC4 && i + 42 < count) {
      ++code_starts;
      if (b.at(i + kWp42CodeLengths[c - 0xC0]) == c) ++confirmed;
    }
    // Looks at the first 99 bytes only. Tab, the line ends and the other codes from 0x09 to 0x0D
    // are not counted.
    if (i < 100 && (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c > 0xE0)) ++odd;
  }
  // Avoids dividing by zero; the ratio then becomes 0 / 1 and fails its threshold.
  if (code_starts == 0) code_starts = 1;
  if (word_ends == 0) word_ends = 1;
  const double n = static_cast<double>(count);
  const std::uint8_t first = b.at(1);
  // A single code closed at its expected distance is enough when it opens the document. In a short
  // block the closing position reads as 0, which cannot equal a first byte of 0xC0 or more.
  if (allowed(format::kWordPerfect42) && first >= 0xC0 && first <= 0xCF && b.at(2) != 0xC4 &&
      b.at(1 + kWp42CodeLengths[first - 0xC0]) == first)
    return format::kWordPerfect42;
  // Comes before the blank test, which text written with few blanks between words would fail.
  if (Is_Double_Byte_Language(State().language) && hint == "TXT" && allowed(format::kAscii)) return format::kAscii;
  // In 1000 bytes, 79 blanks and commas together are too few and 80 are enough.
  if (static_cast<double>(blanks + commas) / n < 0.08) return format::kBypass;
  if (allowed(format::kWordPerfect42) && static_cast<double>(confirmed) / static_cast<double>(code_starts) > 0.45)
    return format::kWordPerfect42;
  // One odd byte is forgiven for five high word ends, in whole numbers. With 20 high word ends, 20
  // odd bytes give 20 - 4 = 16 and pass, while 21 give 17 and are bypassed.
  if (odd - high_word_ends / 5 > 16) return format::kBypass;
  if (allowed(format::kWordStar) && word_ends > 3 &&
      static_cast<double>(high_word_ends) / static_cast<double>(word_ends) > 0.4)
    return format::kWordStar;
  // The two marks should come in pairs; a difference of up to 2 leaves room for pairs cut by the
  // end of the block.
  if (allowed(format::kXyWrite) && ae > 3 && std::labs(ae - af) <= 2) return format::kXyWrite;
  if (allowed(format::kHtmlRaw) && opens > 3 && std::labs(opens - closes) <= 2) return format::kHtmlRaw;
  if (allowed(format::kHtml) && opens > 3 && std::labs(opens - closes) <= 1) return format::kHtml;
  // Requires bytes to be either ASCII or 0xF1 and above; a single byte from 0x80 to 0xF0 rules the
  // format out.
  if (allowed(format::kStenoCat) && high > 5 && ascii + high == static_cast<long>(count)) return format::kStenoCat;
  // A block shorter than a full fill is the whole document, whose last line
  // ends where the document does, with a line end or without one: a short
  // text of a single line is still a text.
  const bool ends_unmarked = count < kReaderBufferSize && b.at(count) != 0x0A && b.at(count) != 0x0D;
  // Carriage returns and line feeds count separately, so 2500 bytes need 26 marks, or 13 CR LF
  // pairs. A 60-byte text with no line end passes with its unmarked end alone, as 1 > 60 / 100 =
  // 0.
  const bool lines = line_feeds + returns + (ends_unmarked ? 1 : 0) > static_cast<long>(count / 100);
  if (allowed(format::kAscii) && lines && static_cast<double>(blanks) / n > 0.07) return format::kAscii;
  // Takes effect only where kAscii is not allowed, since whatever passes here also meets that
  // test's lower share of blanks. Where both are allowed, Detect_Block_Format changes kAscii to
  // kSource.
  if (allowed(format::kSource) && lines && Is_Source_Extension(hint) && static_cast<double>(blanks) / n > 0.11)
    return format::kSource;
  return format::kUnknown;
}

}  // namespace

// Scans once without stepping back: after a partial match fails, the text restarts at the current
// byte. In "aab" the search for "ab" fails at the second a, restarts there and succeeds. This is
// exact for texts whose first character does not recur in them. Case matters, and an empty text
// matches at once.
bool Find_In_First_Block(std::span<const std::uint8_t> block, std::string_view text) {
  if (text.empty()) return true;
  std::size_t m = 0;
  std::size_t i = 0;
  while (i < block.size()) {
    if (block[i] == static_cast<std::uint8_t>(text[m])) {
      ++m;
      ++i;
      if (m == text.size()) return true;
    } else if (m > 0) {
      m = 0;  // examine the same position again
    } else {
      ++i;
    }
  }
  return false;
}

// The comparison is exact, so the hint must already be upper case: "cpp" is not found.
bool Is_Source_Extension(std::string_view hint) {
  return std::find(std::begin(kSourceExtensions), std::end(kSourceExtensions), hint) != std::end(kSourceExtensions);
}

// Extension overrides come after both kinds of test, and the allowed check comes last so that it
// covers them too. kUnknown passes through unchanged, which keeps "not recognised" apart from
// kBypass.
std::uint8_t Detect_Block_Format(std::span<const std::uint8_t> bytes, const std::string& hint,
                                 const Storage_Opener& whole) {
  const Block b{bytes};
  std::uint8_t answer = SignatureAnswer(b, hint, whole);
  if (answer == format::kUnknown) {
    answer = StatisticsAnswer(b, hint);
    if (Format_Allowed(format::kSource) && answer == format::kAscii && Is_Source_Extension(hint))
      answer = format::kSource;
  }
  if (Format_Allowed(format::kPowerPoint) && hint == "PPT") answer = format::kPowerPoint;
  // The extension outweighs any content answer except kExcel, so a WK1 file that the statistics
  // bypassed still becomes kSpreadsheet if that is allowed.
  if (answer != format::kExcel && std::find(std::begin(kSpreadsheetExtensions), std::end(kSpreadsheetExtensions),
                                            hint) != std::end(kSpreadsheetExtensions))
    answer = format::kSpreadsheet;
  if (answer != format::kUnknown && !Format_Allowed(answer)) answer = format::kBypass;
  return answer;
}

namespace {

// The hint as detection compares it: the given one (at most 20 characters,
// HTML as HTM), else the name's extension; upper case.
std::string Detection_Hint(std::string_view given, const std::string& name) {
  std::string hint(given.substr(0, 20));
  if (hint == "HTML") hint = "HTM";
  if (hint.empty()) hint = File_Extension(name);
  return Upper_Case_String(hint);
}

// The answer for the first block, then the access module's word on it.
std::uint8_t Block_Answer(const std::vector<std::uint8_t>& block, const std::string& hint, const std::string& name,
                          const Storage_Opener& whole) {
  std::uint8_t answer = format::kUnknown;
  // Blocks under five bytes are not examined and stay kUnknown, but the access module is still
  // asked about them.
  if (block.size() >= 5) answer = Detect_Block_Format(block, hint, whole);
  if (Format_Allowed(format::kExternal) && Document_Source_Steps().module_format)
    Document_Source_Steps().module_format(name, hint, answer, block);
  return answer;
}

}  // namespace

// Works on a reader state of its own. If the file cannot be opened the block is empty, and the
// answer is kUnknown unless the access module changes it.
std::uint8_t Detect_File_Format(const std::string& name, std::string_view given_hint) {
  ReaderState probe;
  probe.format = format::kUnknown;
  const bool opened = Open_Document_File(probe, name) == open_result::kOpened;
  if (opened) Fill_Reader_Buffer(probe);
  // When the document was opened through a work file, the compound-file tests must open that file
  // rather than the given name.
  const std::string readable = probe.document_is_work_file ? probe.document_name : name;
  const std::string hint = Detection_Hint(given_hint, name);
  // The count is clamped at 0, since a negative one would make the range end before it begins.
  const std::vector<std::uint8_t> block(
      probe.buffer.begin(), probe.buffer.begin() + (opened ? std::max<std::int16_t>(probe.buffer_count, 0) : 0));
  const std::uint8_t answer = Block_Answer(block, hint, name, [&readable]() -> StorageRef {
    StorageRef storage;
    if (Is_Storage_File(readable) == kStorageYes) Open_Storage_File(readable, storage);
    return storage;
  });
  // Closed only after the answer is known, because the opener may still need the work file.
  Close_Document_Source(probe);
  return answer;
}

std::uint8_t Detect_Content_Format(const std::vector<std::uint8_t>& content, std::string_view hint,
                                   const std::string& name) {
  // Cut to one buffer fill, so content in memory is judged on as many bytes as a file, and a block
  // below that size still means a whole document.
  const std::vector<std::uint8_t> block(
      content.begin(), content.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(content.size(),
                                                                                           kReaderBufferSize)));
  // The hint gets an empty name, so no extension is taken from `name`. The opener views the full
  // content, not the cut block, because a compound file's elements may lie anywhere in it.
  return Block_Answer(block, Detection_Hint(hint, std::string()), name, [&content]() -> StorageRef {
    StorageRef storage;
    Open_Storage_View(content, storage);  // the member is held once
    return storage;
  });
}

// The first element that settles a format wins, so the order of the elements matters. A null
// storage, or one with nothing recognised, gives kBypass.
std::uint8_t Detect_OLE_Document_Format(const StorageRef& storage) {
  if (!storage) return format::kBypass;
  const std::vector<StorageElement> elements = Storage_Elements(storage);
  std::size_t walked = 0;
  for (const StorageElement& element : elements) {
    // Examines at most 1000 elements. Only a 1001st raises `walked` to 1001, which is how the code
    // after the loop knows that some were left out.
    if (walked++ >= 1000) break;
    const std::string upper = Upper_Case_String(element.name);
    const std::uint8_t listed = Format_Of_Element(upper);
    // A workbook is still read, as a spreadsheet, where the index reads no workbooks.
    if (listed == format::kExcel && !Format_Allowed(format::kExcel)) return format::kSpreadsheet;
    if (listed != format::kUnknown) return listed;
    // In a name such as __substg1.0_001A001E the property tag starts at offset 12, hence the
    // minimum length of 20. This is the message class property of an Outlook message; any class
    // starting with IPM.NOTE, in either case, makes it kMessage. The stream is opened by its
    // original name, not the upper-cased one.
    if (upper.rfind("__SUBSTG", 0) == 0 && upper.size() >= 20 && upper.compare(12, 8, "001A001E") == 0) {
      StreamRef stream;
      Open_Storage_Stream(storage, stream, element.name);
      char text[255] = {};
      std::uint32_t got = 0;
      Stream_Read(stream, text, sizeof text, got);
      if (Upper_Case_String(std::string_view(text, got)).rfind("IPM.NOTE", 0) == 0) return format::kMessage;
    }
  }
  // In a storage too large to walk fully, the main Word stream is tried by name, as it may lie
  // among the elements not reached.
  if (walked > 1000) {
    StreamRef stream;
    Open_Storage_Stream(storage, stream, "WordDocument");
    if (stream) return format::kWinWord;
  }
  return format::kBypass;
}

}  // namespace brev::engine
