/*
 * Finds out whether a document's text is in another encoding than the engine's code page and, if
 * so, puts a converted copy in its place. Convert_Document_Text works on a file that is already
 * open: it looks at the first buffer for a byte-order mark or a declaration, and without either
 * checks block by block whether the bytes can be UTF-8. Only then is the file gathered whole and
 * passed to Text_In_Engine_Code_Page, which decides by mark, declared set and byte check, in that
 * order. The result becomes the reader's stream, and the reader is set back to the start.
 */
#include "engine/readers/frame/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "codepage/codepage.h"
#include "engine/frame/index_config.h"

namespace brev::engine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Checks UTF-8 byte by byte (overlong forms, surrogates and code points past
// U+10FFFF are invalid), so that a file is checked block by block.
class Utf8_Check {
 public:
  // The bytes still needed and the range allowed for the next one are kept between calls, so a
  // sequence may be split over two blocks. For E2 82 AC, E2 sets need_ to 2, 82 lowers it to 1,
  // and AC to 0, which marks a multi-byte sequence as seen.
  void Feed(std::string_view bytes) {
    for (const char ch : bytes) {
      if (!valid_) return;
      const auto b = static_cast<unsigned char>(ch);
      if (need_ == 0) {
        if (b < 0x80) continue;
        low_ = 0x80;
        high_ = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
          need_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
          need_ = 2;
          // The narrower range holds for the second byte only: E0 80 80 would be an overlong form
          // and ED A0 80 the surrogate D800.
          if (b == 0xE0) low_ = 0xA0;
          if (b == 0xED) high_ = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
          need_ = 3;
          // F0 80 would begin an overlong form, and F4 90 a code point from 110000 (hex) on.
          if (b == 0xF0) low_ = 0x90;
          if (b == 0xF4) high_ = 0x8F;
        } else {
          valid_ = false;
        }
        continue;
      }
      if (b < low_ || b > high_) {
        valid_ = false;
        continue;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (--need_ == 0) multi_byte_ = true;
    }
  }
  // A sequence cut off by the end of the text is invalid, so this is asked after the last block;
  // between blocks Still_Valid lets an open sequence pass.
  bool Valid() const { return valid_ && need_ == 0; }
  bool Still_Valid() const { return valid_; }
  bool Multi_Byte() const { return multi_byte_; }

 private:
  int need_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
  bool valid_ = true;
  bool multi_byte_ = false;
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Is_Utf8_Name(std::string_view charset) { return charset == "utf-8" || charset == "utf8"; }

// Names of sets whose text reads right as the engine's code page.
bool Is_Engine_Code_Page_Name(std::string_view charset) {
  static constexpr std::string_view kSame[] = {"windows-1252", "cp1252", "iso-8859-1", "iso_8859-1", "latin1",
                                               "us-ascii",     "ascii"};
  return std::find(std::begin(kSame), std::end(kSame), charset) != std::end(kSame);
}

// The value after `key` ("charset=", "encoding="), quotes and blanks skipped.
std::string Value_After(const std::string& lower, std::string_view key) {
  const std::size_t at = lower.find(key);
  if (at == std::string::npos) return {};
  // In charset="utf-8"> the start moves past the opening quote and the end stops at the closing
  // one, which leaves utf-8.
  std::size_t start = at + key.size();
  while (start < lower.size() && (lower[start] == '"' || lower[start] == '\'' || lower[start] == ' ')) ++start;
  std::size_t end = start;
  while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) != 0 || lower[end] == '-' ||
                                lower[end] == '_' || lower[end] == ':' || lower[end] == '.'))
    ++end;
  return lower.substr(start, end - start);
}

// Every byte of the open source from its start; the reader is left at its start.
std::string Whole_Source(ReaderState& r) {
  std::string bytes;
  Seek_Document_Reader(r, 0, 0, 0);
  for (;;) {
    bytes.append(reinterpret_cast<const char*>(r.buffer.data()), static_cast<std::size_t>(std::max<int>(r.buffer_count, 0)));
    // A block that is not full is the last one. The first block comes from the seek above, so
    // appending has to precede filling.
    if (r.buffer_count != kReaderBufferSize || Fill_Reader_Buffer(r) != 0) break;
  }
  return bytes;
}

}  // namespace

// An XML declaration counts only at the very start, and the search ends at its "?>", so that
// "encoding=" in the body is not taken for one. Without an encoding there the result is empty,
// even if a "charset=" follows further on.
std::string Declared_Charset(std::string_view head) {
  const std::string lower = Lower(head);
  if (lower.rfind("<?xml", 0) == 0) {
    const std::size_t end = lower.find("?>");
    return Value_After(lower.substr(0, end), "encoding=");
  }
  return Value_After(lower, "charset=");
}

std::optional<std::string> Text_In_Engine_Code_Page(std::string_view bytes, std::string_view declared) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    return codepage::Utf8ToCp1252(bytes.substr(kByteOrderMark.size()));
  const std::string charset = Lower(declared);
  if (!charset.empty() && !Is_Utf8_Name(charset)) {
    if (Is_Engine_Code_Page_Name(charset)) return std::nullopt;
    const std::optional<std::string> utf8 = codepage::CharsetToUtf8(bytes, charset);
    if (!utf8) return std::nullopt;
    return codepage::Utf8ToCp1252(*utf8);
  }
  Utf8_Check check;
  check.Feed(bytes);
  // Declared UTF-8 is checked as well. Pure ASCII ends here too, since its bytes are the same in
  // both encodings.
  if (!check.Valid() || !check.Multi_Byte()) return std::nullopt;
  return codepage::Utf8ToCp1252(bytes);
}

void Convert_Document_Text(ReaderState& r, bool markup) {
  if ((r.flags & rule_flag::kOem) != 0 || r.stream || !r.file) return;
  // A view into the reader's buffer, which the next fill overwrites; it must not be used after
  // that.
  const std::string_view first(reinterpret_cast<const char*>(r.buffer.data()),
                               static_cast<std::size_t>(std::max<int>(r.buffer_count, 0)));
  const std::string declared = markup ? Declared_Charset(first) : std::string();
  // Text in the code page is told apart in its first blocks, mostly: the file
  // is read whole only when it may need converting.
  if (first.substr(0, kByteOrderMark.size()) != kByteOrderMark && declared.empty()) {
    Utf8_Check check;
    check.Feed(first);
    while (check.Still_Valid() && r.buffer_count == kReaderBufferSize && Fill_Reader_Buffer(r) == 0)
      check.Feed(std::string_view(reinterpret_cast<const char*>(r.buffer.data()),
                                  static_cast<std::size_t>(std::max<int>(r.buffer_count, 0))));
    if (!check.Valid() || !check.Multi_Byte()) {
      // The check has moved the reader on through the file, so it must go back before the format's
      // reader starts.
      Seek_Document_Reader(r, 0, 0, 0);
      r.position = ReaderPosition{};
      return;
    }
  }
  std::optional<std::string> text = Text_In_Engine_Code_Page(Whole_Source(r), declared);
  if (text) {
    // From here on the stream stands in for the file, so the size is that of the converted text,
    // capped to fit its 32-bit field.
    r.stream = std::make_shared<OleStream>();
    r.stream->data.assign(text->begin(), text->end());
    r.document_size = static_cast<std::int32_t>(std::min<std::size_t>(text->size(), INT32_MAX));
  }
  // Needed whether or not the text was converted: Whole_Source has read on to the last block.
  Seek_Document_Reader(r, 0, 0, 0);
  r.position = ReaderPosition{};
}

}  // namespace brev::engine
