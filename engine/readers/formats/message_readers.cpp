/*
 * Renders Outlook notes from compound files and reads the note lines out of annotation files. The
 * Outlook side does all its work at open: it finds the name prefix shared by the property streams,
 * checks the message class and fills the memory image. The annotation side works one character per
 * call and keeps its progress in the secondary position word, which must start at 0 and travel
 * with the position.
 */
#include "engine/readers/formats/message_readers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "engine/frame/code_pages.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/formats/source_bytes.h"
#include "engine/readers/frame/text_readers.h"

namespace brev::engine {
namespace {

// A message-class stream beyond this many elements is not found, and the file is then refused.
constexpr std::size_t kStorageElementsWalked = 100;
constexpr std::size_t kPrefixMax = 30;
// Limits the header properties only; the body streams are read without a limit.
constexpr std::size_t kPropertyMax = 255;
constexpr char kParagraphChar = static_cast<char>(rc::kParagraph);

// No value means the stream is absent, an empty string that it holds no text. The cut to the limit
// comes first, then one closing zero byte is dropped.
std::optional<std::string> Stream_Text(const ReaderState& r, const std::string& name, std::size_t limit) {
  const std::optional<std::vector<std::uint8_t>> bytes = Read_Storage_Stream(r, name.c_str());
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(std::min(bytes->size(), limit)));
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// The property streams' common prefix: the message-class stream's name less its tag.
std::optional<std::string> Property_Prefix(const ReaderState& r) {
  const std::vector<StorageElement> elements = Storage_Elements(r.storage);
  for (std::size_t i = 0; i < elements.size() && i < kStorageElementsWalked; ++i) {
    const std::string& name = elements[i].name;
    // The last eight characters are the tag: "__substg1.0_001A001E" gives the prefix
    // "__substg1.0_", to which the other tags are then added.
    if (!elements[i].is_storage && name.size() >= 8 && Upper_Case_String(name.substr(name.size() - 8)) == "001A001E")
      return name.substr(0, std::min(name.size() - 8, kPrefixMax));
  }
  return std::nullopt;
}

// Line ends of the body: CR is 1, LF a line end, a second LF a paragraph.
void Mark_Body_Lines(std::string& body) {
  bool after_line_feed = false;
  for (char& c : body) {
    if (c == '\r') {
      c = 1;
    } else if (c == '\n') {
      c = after_line_feed ? kParagraphChar : '\r';
      after_line_feed = true;
      continue;
    }
    // Sees the character after rewriting, so a CR, now 1, does not break a run of line feeds.
    // "a\r\n\r\nb" becomes a, 1, CR, 1, paragraph mark, b, with the length unchanged.
    if (c != 1) after_line_feed = false;
  }
}

// Annotation reader state in the secondary word: low half the note lines
// still to deliver, high half set once the file's first line was passed.
constexpr std::uint32_t kFirstLinePassed = 0x10000;

std::uint32_t Note_Lines(const ReaderState& r) { return r.position.secondary & 0xFFFF; }

void Skip_Line(ReaderState& r) {
  do Read_Reader_Byte(r);
  while (!r.end_of_data && r.current != '\n');
}

}  // namespace

bool Render_Outlook_Message(ReaderState& r) {
  Open_Storage_File(r.document_name, r.storage);
  if (!r.storage) return false;
  const std::optional<std::string> prefix = Property_Prefix(r);
  if (!prefix) return false;
  auto property = [&](const char* tag) { return Stream_Text(r, *prefix + tag, kPropertyMax).value_or(""); };
  // Only the first eight characters count, in either case, so longer classes that begin with
  // IPM.Note pass too.
  if (Upper_Case_String(property("001A001E").substr(0, 8)) != "IPM.NOTE") return false;
  std::string text = "From: " + property("0C1A001E") + kParagraphChar + "To: " + property("0E04001E") + kParagraphChar;
  if (const std::string cc = property("0E03001E"); !cc.empty()) text += "CC: " + cc + "\r";
  if (const std::string bcc = property("0E02001E"); !bcc.empty()) text += "BCC: " + bcc + "\r";
  text += "Subject: " + property("0037001E") + kParagraphChar + kParagraphChar;
  std::string body;
  // A plain body stream wins even when it is empty; HTML is used only when there is none.
  if (std::optional<std::string> plain = Stream_Text(r, *prefix + "1000001E", SIZE_MAX)) {
    body = *plain;
  } else if (std::optional<std::string> html = Stream_Text(r, *prefix + "1013001E", SIZE_MAX)) {
    body = Html_Text_Of(*html);
  }
  Mark_Body_Lines(body);
  Restart_Memory_Image(r.image);
  // Only the body went through Mark_Body_Lines, since the header lines already carry the engine's
  // own marks.
  Append_Memory_Image_String(r.image, text + body + static_cast<char>(rc::kEnd));
  r.position = ReaderPosition{};
  r.line_width = kMailLineWidth;
  r.document_size = Memory_Image_Length(r.image);
  return true;
}

bool Is_Annotation_File(ReaderState& r) {
  return r.buffer_count >= 8 && std::memcmp(r.buffer.data(), "TARQ Doc", 8) == 0;
}

void Read_Annotation_Character(ReaderState& r) {
  // Inside a note, each CR gives a paragraph mark and uses up one line, while LF gives 0. The
  // count is above zero here, so the decrement cannot borrow from the flag in the high half.
  if (Note_Lines(r) != 0) {
    Read_Reader_Byte(r);
    if (r.current == '\n') {
      r.current = 0;
    } else if (r.current == '\r') {
      r.current = rc::kParagraph;
      --r.position.secondary;
    }
    return;
  }
  if ((r.position.secondary & kFirstLinePassed) == 0) {
    Skip_Line(r);
    r.position.secondary |= kFirstLinePassed;
  }
  // Passes over blanks, digits and line ends up to the first character that can begin a tag.
  do Read_Reader_Byte(r);
  while (!r.end_of_data && r.current <= '@');
  if (r.end_of_data) return;  // the reader delivers the end code
  std::string tag(1, static_cast<char>(r.current));
  for (int i = 0; i < 2 && !r.end_of_data; ++i) {
    Read_Reader_Byte(r);
    tag += static_cast<char>(r.current);
  }
  tag = Upper_Case_String(tag);
  if (tag == "NOT") {
    // Stops at the line end too, so an entry without a number counts as 0 lines.
    do Read_Reader_Byte(r);
    while (!r.end_of_data && r.current != '\n' && !(r.current >= '0' && r.current <= '9'));
    std::uint32_t lines = 0;
    while (!r.end_of_data && r.current >= '0' && r.current <= '9') {
      // The cap keeps the count within the low half: 70000 becomes 65535 and never reaches the
      // flag bit.
      lines = std::min<std::uint32_t>(lines * 10 + (r.current - '0'), 0xFFFF);
      Read_Reader_Byte(r);
    }
    // When the number ended right at the line feed, another skip would swallow the first note
    // line.
    if (!r.end_of_data && r.current != '\n') Skip_Line(r);
    r.position.secondary = (r.position.secondary & kFirstLinePassed) | lines;
    r.current = rc::kParagraph;
    return;
  }
  // Other entries (their text included) are passed over: a DDA entry's three
  // lines, any other entry's line.
  const int lines = tag == "DDA" ? 3 : 1;
  // If the tag's own characters already reached the line feed, the first line is done and is not
  // skipped again.
  for (int i = 0; i < lines && !r.end_of_data; ++i)
    if (i > 0 || r.current != '\n') Skip_Line(r);
  if (!r.end_of_data) r.current = 0;
}

}  // namespace brev::engine
