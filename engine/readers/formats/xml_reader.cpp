/*
 * Splits an XML file into records and renders one record as indented text. A single walk over the
 * byte source serves both uses: scanning turns a record's byte offset into a name such as "A.XML
 * (1234)", and opening takes that offset back out of the name, seeks there and walks until an end
 * tag with that element's name. The text goes into r.image, so once the open step succeeds,
 * characters come from memory and the file is already closed. Both uses count offsets from the
 * start of the file, so each sets r.position itself after seeking.
 */
#include "engine/readers/formats/xml_reader.h"

#include <charconv>

#include "engine/frame/code_pages.h"
#include "engine/frame/document_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/frame/text_encoding.h"

namespace brev::engine {

namespace {

constexpr std::size_t kTextBufferSize = 255;
constexpr std::size_t kMetaTitleSize = 150;
// The scan knows where a record starts but not where it ends, so every record is listed with this
// same size.
constexpr std::int32_t kNominalRecordSize = 256000;

// Read_XML_Char: a zero byte is read past, so that two-byte text holding
// only ASCII reads as 8-bit text.
void Read_XML_Char(ReaderState& r) {
  Read_Reader_Byte(r);
  if (!r.end_of_data && r.current == 0) Read_Reader_Byte(r);
}

struct XmlTag {
  std::string text;  // between '<' and '>'
  std::string name;
  std::int32_t offset = 0;
};

// Read_XML_Tag. Returns false at the end of the document.
bool Read_XML_Tag(ReaderState& r, XmlTag& tag, bool at_lt) {
  // The walk passes the same tag object each time, so the old text and name must go before new
  // characters are appended.
  tag = XmlTag{};
  // With at_lt the caller has already consumed the '<', as the walk's text loop does; searching
  // again would skip a whole tag.
  if (!at_lt) {
    do {
      Read_XML_Char(r);
    } while (!r.end_of_data && r.current != '<');
  }
  if (r.end_of_data) return false;
  // The '<' has been consumed, so its own offset is one less than the position.
  tag.offset = r.position.offset - 1;
  bool quoted = false;
  for (;;) {
    Read_XML_Char(r);
    if (r.end_of_data) return false;
    // A '>' inside double quotes belongs to a value: <a t="x>y"> gives the text a t="x>y".
    if (r.current == '>' && !quoted) break;
    tag.text.push_back(static_cast<char>(r.current));
    if (r.current == '"') quoted = !quoted;
  }
  // The name ends at the first blank or control character. An end tag keeps its slash, "/order",
  // which is what the walk compares with its record end.
  for (char c : tag.text) {
    if (static_cast<std::uint8_t>(c) <= 0x20 || tag.name.size() == 255) break;
    tag.name.push_back(c);
  }
  return true;
}

bool Is_Declaration(const XmlTag& tag) { return !tag.text.empty() && (tag.text[0] == '?' || tag.text[0] == '!'); }

void Append_Indent(MemoryImage& image, int blanks) {
  Append_Memory_Image_Byte(image, rc::kParagraph);
  // Unbalanced end tags can take the depth below zero; without the lower bound the cast would ask
  // for an enormous string.
  Append_Memory_Image_String(image, std::string(static_cast<std::size_t>(std::max(blanks, 0)), ' '));
}

std::string Trim_Edges(std::string_view text) {
  std::size_t from = 0, to = text.size();
  while (from < to && static_cast<std::uint8_t>(text[from]) <= 0x20) ++from;
  while (to > from && static_cast<std::uint8_t>(text[to - 1]) <= 0x20) --to;
  return std::string(text.substr(from, to - from));
}

// Writes the element name and then one indented line per attribute. At depth 1 the tag item id="7"
// qty="2" gives "item: ", then "id: 7" and "qty: 2", each after 2 * (1 + 1) = 4 blanks.
void Render_XML_Attributes(const XmlTag& tag, int depth, MemoryImage& image) {
  if (Is_Declaration(tag)) return;
  std::string_view text = tag.text;
  // The slash of a self-closed tag would otherwise become part of a name without attributes,
  // "br/".
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  std::size_t at = 0;
  while (at < text.size() && static_cast<std::uint8_t>(text[at]) > 0x20 && at < 255) ++at;
  Append_Memory_Image_String(image, text.substr(0, at));
  Append_Memory_Image_String(image, ": ");
  while (at < text.size()) {
    while (at < text.size() && static_cast<std::uint8_t>(text[at]) <= 0x20) ++at;
    if (at >= text.size() || text[at] == '/') break;
    // An attribute needs an equals sign and two double quotes. If one is missing the list ends
    // there, and the attributes already written stay.
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) break;
    const std::size_t open = text.find('"', equals);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    // Trimming allows blanks before the equals sign, as in id = "7".
    const std::string name = Trim_Edges(text.substr(at, equals - at));
    if (!name.empty()) {
      Append_Indent(image, 2 * (depth + 1));
      Append_Memory_Image_String(image, name + ": ");
      Append_Memory_Image_String(image, text.substr(open + 1, close - open - 1));
      Append_Memory_Image_String(image, "  ");
    }
    at = close + 1;
  }
}

bool Is_Trailing_Blank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

// The floor is the image length before the current text, so trimming never eats the ": " or the
// blanks written after a name or an attribute.
void Trim_Image_End(MemoryImage& image, std::int32_t floor) {
  while (image.length > floor && Is_Trailing_Blank(image.buffer[static_cast<std::size_t>(image.length - 1)]))
    --image.length;
}

// The record's offset from a document name; nothing when the parentheses
// hold something else than a number.
std::int64_t Offset_Of(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits becomes an offset beyond the end of the file, which the open
  // step refuses. Returning 0 would open the first element instead.
  if (error == std::errc::result_out_of_range) return INT64_MAX;
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

// "2 Title" gives level 2 and the title name "TITLE". An empty, non-numeric or overflowing level
// gives 1, and so does "2x", because the digits must fill the whole word.
XmlRecordRule Parse_XML_Record_Rule(const std::string& rule) {
  XmlRecordRule result;
  const std::size_t blank = rule.find(' ');
  const std::string level = rule.substr(0, blank);
  int value = 1;
  const auto [end, error] = std::from_chars(level.data(), level.data() + level.size(), value);
  result.level = error == std::errc() && end == level.data() + level.size() ? std::max(value, 0) : 1;
  // The bound above has turned a negative level into 0, which would mean the whole file; it is put
  // back to 1.
  if (error == std::errc() && value < 0) result.level = 1;
  if (blank != std::string::npos) result.title_name = Upper_Case_String(Trim_Blanks(rule.substr(blank + 1)));
  return result;
}

int Walk_XML_Document(ReaderState& r, bool scanning, const std::string& rule,
                      const std::function<void(std::int32_t offset)>& on_record) {
  const XmlRecordRule record_rule = Parse_XML_Record_Rule(rule);
  MemoryImage& image = r.image;
  if (!scanning) Restart_Memory_Image(image);
  int depth = 0;
  int count = 0;
  XmlTag tag;
  // The prologue is passed over, so the record starts at the first real element.
  do {
    if (!Read_XML_Tag(r, tag, false)) return count;
  } while (Is_Declaration(tag));
  const std::int32_t record_offset = tag.offset;
  const std::string record_end = "/" + tag.name;
  if (!scanning) Render_XML_Attributes(tag, 0, image);
  r.meta_title.clear();
  bool first = true;
  for (;;) {
    // The end tag was read at the bottom of the previous pass, so its text and depth are already
    // dealt with. An abort leaves the same way and returns the count so far.
    if (tag.name == record_end || Aborted()) {
      if (!scanning) Append_Memory_Image_Byte(image, rc::kParagraph);
      return count;
    }
    std::string text;
    // Leading blanks and control characters are dropped. The loop stops on the first text
    // character or on the next '<', in which case the text is empty.
    do {
      Read_XML_Char(r);
    } while (!r.end_of_data && r.current < '!');
    const std::int32_t text_start = image.length;
    while (!r.end_of_data && r.current != '<') {
      if (r.current != '\n') {
        if (!scanning) Append_Memory_Image_Byte(image, r.current);
        // The image receives the whole text; only this copy, kept for the title, is cut.
        if (text.size() < kTextBufferSize) text.push_back(static_cast<char>(r.current));
      }
      Read_XML_Char(r);
    }
    if (r.end_of_data) return count;
    if (!scanning) Trim_Image_End(image, text_start);
    while (!text.empty() && Is_Trailing_Blank(static_cast<std::uint8_t>(text.back()))) text.pop_back();
    if (!scanning) {
      // The first non-empty text serves as title until an element with the rule's title name
      // replaces it. With the rule "1 Name", <id>7</id><name>Bolt</name> gives "7" first and then
      // "Bolt".
      if (r.meta_title.empty())
        r.meta_title = text.substr(0, kMetaTitleSize);
      else if (Upper_Case_String(tag.name) == record_rule.title_name)
        r.meta_title = text.substr(0, kMetaTitleSize);
    }
    // At level 0 the first element is the only record, so the scan reports it and stops without
    // reading the rest of the file.
    if (scanning && record_rule.level == 0 && depth == 0 && first) {
      Send_Busy_Beat();
      on_record(record_offset);
      return ++count;
    }
    first = false;
    if (!Read_XML_Tag(r, tag, true)) return count;
    if (tag.text.empty() || Is_Declaration(tag)) continue;
    if (tag.text[0] == '/') {
      --depth;
    } else if (tag.text.back() == '/') {
      // A self-closed element has no end tag to lower the depth again, so it is drawn one level
      // deeper while depth stays unchanged.
      if (!scanning) {
        Append_Indent(image, 2 * (depth + 1));
        Render_XML_Attributes(tag, depth + 1, image);
      }
    } else {
      ++depth;
      if (!scanning) {
        Append_Indent(image, 2 * depth);
        Render_XML_Attributes(tag, depth, image);
      } else if (depth == record_rule.level) {
        ++count;
        Send_Busy_Beat();
        on_record(tag.offset);
      }
    }
  }
}

void Scan_XML_File(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                   Scan_Members& members) {
  Scan_Rule& scan = members.Rule();
  // The rule is shared with the scanner. Its format is switched to XML while members are added and
  // put back below, also after an exception.
  const std::uint8_t format = scan.format;
  ReaderState r;
  r.format = format::kXml;
  try {
    if (Open_Document_File(r, path) != open_result::kOpened) return;
    Seek_Document_Reader(r, 0, 0, 0);
    r.position = ReaderPosition{};
    std::int32_t file_time = 0;
    Get_File_Time(*r.file, file_time);
    scan.format = format::kXml;
    count += Walk_XML_Document(r, true, scan.parameter, [&](std::int32_t offset) {
      DosSearchRecord record = entry;
      record.size = kNominalRecordSize;
      record.time = file_time;
      // This suffix is the form from which the open step reads the offset back.
      const std::string suffix = " (" + std::to_string(offset) + ")";
      members.Add(path + suffix, record, name + suffix);
    });
  } catch (...) {
    // A file that cannot be walked keeps the records found so far.
  }
  scan.format = format;
  Close_Document_Source(r);
}

std::int16_t Open_XML_Record(ReaderState& r) {
  const Document_Name_Parts parts = Document_Name_Parts_Of(r.document_name, format::kXml);
  const std::string& file_name = parts.file;
  // A name without a member part starts at offset 0, so the walk begins at the file's first
  // element.
  const std::int64_t offset = parts.member.empty() ? 0 : Offset_Of(Trim_Blanks(parts.member));
  try {
    if (Open_Document_File(r, file_name) != open_result::kOpened) return open_result::kCannotOpen;
    r.document_size = static_cast<std::int32_t>(std::min<std::int64_t>(Record_File_Size(*r.file), INT32_MAX));
    // An offset outside the file names no record.
    if (offset < 0 || offset >= Record_File_Size(*r.file)) return open_result::kCannotOpen;
    r.image.active = false;
    Seek_Document_Reader(r, 0, 0, 0);
    // The encoding is declared at the start of the file, so it is taken from the first block
    // before seeking to the record.
    const std::string declared = Declared_Charset(
        std::string_view(reinterpret_cast<const char*>(r.buffer.data()), static_cast<std::size_t>(std::max<int>(r.buffer_count, 0))));
    Seek_Document_Reader(r, static_cast<std::int32_t>(offset), 0, 0);
    r.position = ReaderPosition{static_cast<std::int32_t>(offset), 0, 0};
    std::int32_t file_time = 0;
    Get_File_Time(*r.file, file_time);
    // In reading mode only the title name of the rule matters; the level is compared only while
    // scanning.
    Walk_XML_Document(r, false, r.ident_field, [](std::int32_t) {});
    // XML is UTF-8 unless it declares otherwise: the record's text in the engine's code page.
    if (const std::optional<std::string> text = Text_In_Engine_Code_Page(
            std::string_view(reinterpret_cast<const char*>(r.image.buffer.data()), static_cast<std::size_t>(r.image.length)),
            declared)) {
      Restart_Memory_Image(r.image);
      Append_Memory_Image_String(r.image, *text);
      // The title was collected from the unconverted bytes, so it needs its own conversion; if
      // that yields nothing, the title stays as it is.
      r.meta_title = Text_In_Engine_Code_Page(r.meta_title, declared).value_or(r.meta_title);
    }
    r.file->file.Close();
    r.file.reset();
    // The file is closed by now, so the time stamp query could no longer ask it; the override
    // carries the time instead.
    r.time_stamp_override = file_time;
    r.image.active = true;
    r.position = ReaderPosition{};
    return open_result::kOpened;
  } catch (...) {
    // The file may still be open here. The dispatcher closes the source whenever an open step
    // fails.
    return open_result::kCannotOpen;
  }
}

ReaderFormat XML_Reader_Format() {
  ReaderFormat xml = Reader_Format_Of(Read_Memory_Image_Character);
  xml.open = Open_XML_Record;
  xml.list_members = Scan_XML_File;
  return xml;
}

}  // namespace brev::engine
