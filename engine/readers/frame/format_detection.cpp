// Format detection: signatures, extension tests and byte statistics over the
// first block of a document, and the classification of compound files.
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

constexpr std::array<std::uint8_t, 16> kWp42CodeLengths = {5, 3, 2, 4, 4, 5, 3, 5, 7, 41, 2, 5, 3, 2, 3, 2};
constexpr std::string_view kSpreadsheetExtensions[] = {"WKS", "XLS", "XLW", "WK1", "WK2", "WK3",
                                                       "WK4", "WKQ", "WQ1", "WQ2", "WQ3", "PLN"};
constexpr std::string_view kSourceExtensions[] = {"C", "PAS", "BAS", "BC", "PRG", "BAT", "ASM", "CPP"};

struct Block {
  std::span<const std::uint8_t> bytes;
  // 1-based byte, 0 beyond the block.
  std::uint8_t at(std::size_t position) const { return position >= 1 && position <= bytes.size() ? bytes[position - 1] : 0; }
  bool begins(std::string_view text) const {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
  }
  bool begins(std::initializer_list<std::uint8_t> head) const {
    if (bytes.size() < head.size()) return false;
    return std::equal(head.begin(), head.end(), bytes.begin());
  }
  bool contains(std::string_view text) const { return Find_In_First_Block(bytes, text); }
};

std::uint8_t SignatureAnswer(const Block& b, const std::string& hint, const std::string& name) {
  std::uint8_t answer = 0;
  auto allowed = [](std::uint8_t ordinal) { return Format_Allowed(ordinal); };
  if (b.begins({0xD0, 0xCF, 0x11, 0xE0})) {
    answer = 1;
    if (!name.empty() && Is_Storage_File(name) == kStorageYes) {
      StorageRef storage;
      Open_Storage_File(name, storage);
      answer = Detect_OLE_Document_Format(storage);
    }
  }
  if (b.begins({0x00, 0x05, 0xE1, 0x03})) answer = 7;
  if (b.begins("*R2\r")) answer = 14;
  if (b.begins({0xFF, 0xFB})) answer = 60;
  if (b.begins("ID3")) answer = 60;
  if (b.begins({0x1A, 0x53})) answer = 17;
  if (b.begins("%PDF")) answer = 51;
  if (b.at(7) == 0xED && b.at(8) == 0xFB && b.at(9) == 0 && b.at(10) == 0 && (hint == "FW3" || hint == "FW4"))
    answer = 18;
  if (b.contains("{\\RTF") || b.contains("{\\rtf")) answer = 20;
  if (b.begins({0x03, 'L', 'T', '2'})) answer = 22;
  if (b.begins({0x01, 0xFE})) answer = 34;
  if (b.begins("TBWP")) answer = 24;
  if (b.begins("FFFFIIII") && hint == "QW") answer = 24;
  if (b.begins({0x5A, 0x00})) answer = 29;
  if (b.begins("HWP Documen")) answer = 56;
  if ((b.begins("FWS") || b.begins("CWS")) && b.bytes.size() >= 4 && b.at(4) < 16) answer = 66;
  if (b.begins({0x80, 0x00, 0x00, 0x09, 0x20, 0x00, 0x4F, 0x7B, 0x4A, 0x5D, 0x18})) answer = allowed(26) ? 26 : 15;
  if (hint == "V4N" && b.at(1) == 0xFF) answer = 27;
  if (b.begins({0x7F, 0x20, 'W', 'S', '2', '0', '0', '0'})) answer = 13;
  if (b.begins({'V', 'I', 'S', '0', '0', '0', 0x1A})) answer = 43;
  if ((hint == "DOC" || hint == "DOX") &&
      ((b.at(418) == '/' && b.at(415) == '/') || (b.at(407) == '/' && b.at(410) == '/')))
    answer = 4;
  if (b.contains("TARQ Document Annotation File\r\n") && hint == "ANN") answer = 44;
  if (b.contains("TARQ RETRIEVE LIST\r\n") && hint == "ANS") answer = 1;
  if (b.at(2) == 0 && b.at(4) == 0 && b.at(6) == 0 && b.at(1) <= 0x7F && b.at(3) <= 0x7F && b.at(5) <= 0x7F)
    answer = 9;
  if (b.begins({0x1D, 0x7D})) answer = 12;
  if (b.begins("[ver]\r\n\t4\r\n")) answer = 30;
  if (b.begins("WordPro") && allowed(57)) answer = 57;
  if (b.bytes.size() >= 6) {
    const std::string_view six(reinterpret_cast<const char*>(b.bytes.data()), 6);
    if (six >= "AC1012" && six <= "AC1015" && allowed(55)) answer = 55;
  }
  if (b.begins({0x9B, 0xA5}) || b.begins({0xDB, 0xA5}) || b.begins({0xDC, 0xA5})) answer = 25;
  if (hint == "XML" && allowed(62)) answer = 62;
  if (b.begins({0x31, 0xBE, 0x00, 0x00, 0x00, 0xAB, 0x00, 0x00})) answer = hint == "WRI" && allowed(46) ? 46 : 5;
  if (b.begins({0xFF, 'W', 'P', 'C'}) && b.at(9) == 1 && b.at(10) == 10) answer = 6;
  if (b.begins({0xED, 0xDE, 0xAD, 0x0B})) answer = 47;
  if (b.begins({0x1A, 0x00, 0x00, 0x00}) && hint == "NSF") answer = 1;
  if ((allowed(49) || allowed(50)) &&
      (b.contains("<HTML") || b.contains("<html") || b.contains("<HEAD>") || b.contains("<head>")))
    answer = allowed(49) ? 49 : 50;
  if (b.begins({0x3F, 0x5F, 0x03, 0x00})) answer = 1;
  if (b.begins("JFIF")) answer = 1;
  if (b.begins({0x89, 'P', 'N', 'G'})) answer = 1;
  if (b.begins("GIF89a") || b.begins("GIF87a")) answer = 1;
  if (hint == "PCX") answer = 1;
  if (hint == "DSF" && b.begins("TARQSTOR")) answer = 1;
  if (b.begins("BM") || b.begins("MZ")) answer = 1;
  if (b.contains("!PS-Adobe-")) answer = 1;
  if (answer == 9 && (hint == "ICO" || hint == "IXA" || hint == "MDB" || hint == "NET" || hint == "DAT")) answer = 1;
  if (allowed(16) && hint == "DOC" && b.bytes.size() >= 11 &&
      std::all_of(b.bytes.begin(), b.bytes.begin() + 11, [](std::uint8_t c) { return c == 0; }))
    answer = 16;
  if (allowed(19) && b.contains(std::string_view("\x2B\xD2\x04\x85\x00", 5))) answer = 19;
  if (allowed(37) && b.contains("@@\r\n")) answer = 37;
  if (hint == "EML" && answer == 0 && allowed(64)) answer = 64;
  if (hint == "MHT" && answer == 0 && allowed(65)) answer = 65;
  return answer;
}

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
    if (c >= 0xC0 && c <= 0xCF && c != 0xC4 && i + 42 < count) {
      ++code_starts;
      if (b.at(i + kWp42CodeLengths[c - 0xC0]) == c) ++confirmed;
    }
    if (i < 100 && (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c > 0xE0)) ++odd;
  }
  if (code_starts == 0) code_starts = 1;
  if (word_ends == 0) word_ends = 1;
  const double n = static_cast<double>(count);
  const std::uint8_t first = b.at(1);
  if (allowed(10) && first >= 0xC0 && first <= 0xCF && b.at(2) != 0xC4 &&
      b.at(1 + kWp42CodeLengths[first - 0xC0]) == first)
    return 10;
  if (Is_Double_Byte_Language(State().language) && hint == "TXT" && allowed(2)) return 2;
  if (static_cast<double>(blanks + commas) / n < 0.08) return 1;
  if (allowed(10) && static_cast<double>(confirmed) / static_cast<double>(code_starts) > 0.45) return 10;
  if (odd - high_word_ends / 5 > 16) return 1;
  if (allowed(3) && word_ends > 3 && static_cast<double>(high_word_ends) / static_cast<double>(word_ends) > 0.4)
    return 3;
  if (allowed(11) && ae > 3 && std::labs(ae - af) <= 2) return 11;
  if (allowed(50) && opens > 3 && std::labs(opens - closes) <= 2) return 50;
  if (allowed(49) && opens > 3 && std::labs(opens - closes) <= 1) return 49;
  if (allowed(31) && high > 5 && ascii + high == static_cast<long>(count)) return 31;
  const bool lines = line_feeds + returns > static_cast<long>(count / 100);
  if (allowed(2) && lines && static_cast<double>(blanks) / n > 0.07) return 2;
  if (allowed(8) && lines && Is_Source_Extension(hint) && static_cast<double>(blanks) / n > 0.11) return 8;
  return 0;
}

}  // namespace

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

bool Is_Source_Extension(std::string_view hint) {
  return std::find(std::begin(kSourceExtensions), std::end(kSourceExtensions), hint) != std::end(kSourceExtensions);
}

std::uint8_t Detect_Block_Format(std::span<const std::uint8_t> bytes, const std::string& hint,
                                 const std::string& name) {
  const Block b{bytes};
  std::uint8_t answer = SignatureAnswer(b, hint, name);
  if (answer == 0) {
    answer = StatisticsAnswer(b, hint);
    if (Format_Allowed(8) && answer == 2 && Is_Source_Extension(hint)) answer = 8;
  }
  if (Format_Allowed(47) && hint == "PPT") answer = 47;
  if (answer != 52 && std::find(std::begin(kSpreadsheetExtensions), std::end(kSpreadsheetExtensions), hint) !=
                          std::end(kSpreadsheetExtensions))
    answer = 32;
  if (answer != 0 && !Format_Allowed(answer)) answer = 1;
  return answer;
}

std::uint8_t Detect_File_Format(const std::string& name, std::string_view given_hint) {
  std::string hint(given_hint.substr(0, 20));
  ReaderState probe;
  probe.format = format::kUnknown;
  const bool opened = Open_Document_File(probe, name) == open_result::kOpened;
  if (opened) Fill_Reader_Buffer(probe);
  const std::string readable = probe.document_is_work_file ? probe.document_name : name;
  if (hint == "HTML") hint = "HTM";
  if (hint.empty()) hint = File_Extension(name);
  hint = Upper_Case_String(hint);
  const std::vector<std::uint8_t> block(
      probe.buffer.begin(), probe.buffer.begin() + (opened ? std::max<std::int16_t>(probe.buffer_count, 0) : 0));
  std::uint8_t answer = 0;
  if (block.size() >= 5) answer = Detect_Block_Format(block, hint, readable);
  Close_Document_Source(probe);
  if (Format_Allowed(38) && Document_Source_Steps().module_format)
    Document_Source_Steps().module_format(name, hint, answer, block);
  return answer;
}

std::uint8_t Detect_OLE_Document_Format(const StorageRef& storage) {
  if (!storage) return 1;
  const std::vector<StorageElement> elements = Storage_Elements(storage);
  std::size_t walked = 0;
  for (const StorageElement& element : elements) {
    if (walked++ >= 1000) break;
    const std::string upper = Upper_Case_String(element.name);
    if (upper == "TEXT_CONTENT" || upper == "POWERPOINT DOCUMENT") return 47;
    if (upper == "WORDDOCUMENT") return 25;
    if (upper == "PERFECTOFFICE_MAIN") return 6;
    if (upper == "MN0") return 34;
    if (upper == "BOOK" || upper == "WORKBOOK") return Format_Allowed(52) ? 52 : 32;
    if (upper.rfind("__SUBSTG", 0) == 0 && upper.size() >= 20 && upper.compare(12, 8, "001A001E") == 0) {
      StreamRef stream;
      Open_Storage_Stream(storage, stream, element.name);
      char text[255] = {};
      std::uint32_t got = 0;
      Stream_Read(stream, text, sizeof text, got);
      if (Upper_Case_String(std::string_view(text, got)).rfind("IPM.NOTE", 0) == 0) return 54;
    }
  }
  if (walked > 1000) {
    StreamRef stream;
    Open_Storage_Stream(storage, stream, "WordDocument");
    if (stream) return 25;
  }
  return 1;
}

}  // namespace brev::engine
