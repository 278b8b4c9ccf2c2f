/*
 * Turns a binary message into plain text, which the document reader then reads from a work file in
 * place of the source. Message_Bytes hands out the fields in stored order, Message_Text gathers
 * the output, and Render drives both: the header first, then a body laid out by the type byte.
 * Since fields are found only by what was read before them, dropping or adding a single read or
 * skip shifts everything that follows.
 */
#include "engine/readers/formats/compuserve_message.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/international.h"
#include "engine/readers/formats/source_bytes.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {
namespace {

constexpr char kLineEnd = static_cast<char>(rc::kParagraph);
// The longest time part, such as "  12:34:56 PM", takes 13 characters, which leaves 10 for the
// date before the cut.
constexpr std::size_t kDateTextMax = 23;
constexpr std::size_t kContentsProbe = 12;

// The message bytes read forward; every read past the end gives zeros and
// marks the end, so that no count or length leads beyond the data.
class Message_Bytes {
 public:
  explicit Message_Bytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool Ended() const { return at_ >= bytes_.size(); }
  std::uint8_t Byte() { return Ended() ? (at_++, 0) : bytes_[at_++]; }
  std::uint8_t Peek() const { return Ended() ? 0 : bytes_[at_]; }
  // May move past the end; Ended compares with >=, so later reads still give zeros.
  void Skip(std::size_t n) { at_ += n; }
  std::uint32_t Word16() { return Byte() | (Byte() << 8); }
  std::uint32_t Word32() { return Word16() | (Word16() << 16); }
  std::string Counted() {
    std::string text;
    // A count that exceeds the data gives a shorter string: count 5 with 3 bytes left yields 3
    // characters.
    for (std::uint8_t n = Byte(); n > 0 && !Ended(); --n) text += static_cast<char>(Byte());
    return text;
  }
  // Seconds, minutes, hours, day, month, year - 70 (year 0: no date).
  std::string Date() {
    // Declarators are evaluated left to right, so the bytes are taken in stored order. All six are
    // used up even when there is no date, which lets callers use Date to step over one.
    const int second = Byte(), minute = Byte(), hour = Byte(), day = Byte(), month = Byte(), year = Byte();
    if (year == 0) return {};
    char time[32];
    // Hour 0 prints as 12 AM, 12 as 12 PM and 13 as 1 PM.
    std::snprintf(time, sizeof time, "  %d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute, second,
                  hour < 12 ? "AM" : "PM");
    return (Format_Date(year + 1970, month, day) + time).substr(0, kDateTextMax);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// How a message's text is copied: which line ends become the line code,
// whether codes 3 to 6 become 2, whether a 0 or 0x1A ends it.
struct Copy_Rules {
  bool returns = false;
  bool line_feeds = false;
  bool attribute_codes = false;
  bool stop_at_end_mark = false;
};

class Message_Text {
 public:
  void Line(const std::string& text) { out_ += text + kLineEnd; }
  void Char(char c) { out_ += c; }
  // Message text: '@' followed by 'b' is a tab, another '@' pair both characters.
  void Copy(Message_Bytes& in, std::size_t length, const Copy_Rules& rules) {
    for (std::size_t n = 0; n < length && !in.Ended(); ++n) {
      const char c = static_cast<char>(in.Byte());
      if (rules.stop_at_end_mark && (c == 0 || c == 0x1A)) return;
      if (c == '@') {
        const char next = static_cast<char>(in.Byte());
        // The pair counts as two bytes of the length, so "a@b" with length 3 gives "a" and a tab.
        ++n;
        if (next == 'b') {
          out_ += '\t';
        } else {
          out_ += '@';
          out_ += next;
        }
      } else if ((rules.returns && c == '\r') || (rules.line_feeds && c == '\n')) {
        out_ += kLineEnd;
      } else if (rules.attribute_codes && c >= 3 && c <= 6) {
        out_ += '\x02';
      } else if (c != 0) {
        out_ += c;
      }
    }
  }
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
};

void Recipients(Message_Bytes& in, Message_Text& out) {
  in.Skip(2);
  in.Date();
  in.Date();
  for (int i = 0; i < 3; ++i) in.Counted();
  for (int n = in.Byte(); n > 0 && !in.Ended(); --n) {
    // Read in a statement of its own, because the operands of + have no fixed evaluation order and
    // the two strings could change places.
    const std::string name = in.Counted();
    out.Line("To: " + name + ", " + in.Counted());
    in.Skip(4);
  }
}

constexpr Copy_Rules kMailRest{false, false, true, false};
// Only the carriage return becomes a line code here; a line feed is copied unchanged.
constexpr Copy_Rules kForumText{true, false, false, false};
constexpr Copy_Rules kNewsText{true, true, false, true};

std::string Render(std::vector<std::uint8_t> bytes) {
  Message_Bytes in(std::move(bytes));
  Message_Text out;
  // The type is at offset 9, the two dates at 10 and 16, and after 4 more bytes the title's count
  // is at 26. A type not handled below gives only the header lines.
  in.Skip(9);
  const int type = in.Byte();
  const std::string date = in.Date();
  in.Date();
  in.Skip(4);
  const char* kind = type == 1 ? "Email: " : type == 2 ? "Forum Message: " : type == 3 ? "Thread: "
                   : type == 5 ? "News: " : "Undefined Message: ";
  out.Line(kind + in.Counted());
  out.Line("Date: " + date);
  if (type == 3) {
    out.Line("Section: " + in.Counted());
    out.Line("Forum: " + in.Counted());
  } else {
    const std::string first = in.Counted();
    out.Line("From: " + first + ", " + in.Counted());
  }
  in.Counted();
  if (type == 1) {
    Recipients(in, out);
    std::string probe;
    // The contents have no stored offset here, so they are taken to start at the first run of 12
    // printable or line-end bytes; any other byte starts the count again.
    while (probe.size() < kContentsProbe && !in.Ended()) {
      const std::uint8_t c = in.Byte();
      if (c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E)) probe += static_cast<char>(c);
      else probe.clear();
    }
    out.Char(kLineEnd);
    out.Char('\x02');
    if (probe.size() < kContentsProbe) {
      out.Line("Error: CIS interface could not find message contents ***");
    } else {
      for (const char c : probe) out.Char(c == '\n' ? kLineEnd : c == '\r' ? '\0' : c);
      // The rest up to and including the end mark.
      while (!in.Ended()) {
        // Peeked before copying, since Copy with length 1 takes two bytes when the first is '@',
        // keeping the pair whole.
        const char c = static_cast<char>(in.Peek());
        out.Copy(in, 1, kMailRest);
        if (c == 0x1A) break;
      }
    }
  } else if (type == 2) {
    Recipients(in, out);
    const bool forum = in.Peek() == 1;
    // From here to the section name lie 21 bytes (2 + 4 + 15) when the leading byte is 1,
    // otherwise 19 (1 + 4 + 14).
    in.Skip(forum ? 2 : 1);
    in.Word32();
    in.Skip(forum ? 15 : 14);
    out.Line("Section: " + in.Counted());
    out.Line("Service: " + in.Counted());
    in.Skip(5);
    // The length comes before the optional forum name, and the text it measures after it.
    const std::uint32_t length = in.Word32();
    if (forum) out.Line("Forum: " + in.Counted());
    out.Char(kLineEnd);
    out.Copy(in, length, kForumText);
  } else if (type == 3) {
    in.Skip(3);
    out.Line("Service: " + in.Counted());
    in.Skip(4);
    in.Counted();
    in.Counted();
    in.Skip(2);
    in.Counted();
    in.Skip(4);
    // One pass per message of the thread, until the data ends; each carries its own 16-bit text
    // length.
    while (!in.Ended()) {
      out.Line("");
      out.Line("");
      out.Line(std::string(35, '-'));
      out.Line("");
      in.Skip(19);
      out.Line("Date: " + in.Date());
      in.Date();
      const std::string from = in.Counted();
      out.Line("From: " + from + ", " + in.Counted());
      const std::string to = in.Counted();
      out.Line("To: " + to + ", " + in.Counted());
      in.Skip(1);
      out.Copy(in, in.Word16(), kForumText);
    }
  } else if (type == 5) {
    // No length is stored for this type: the text runs to a 0, a 0x1A or the end of the data.
    out.Copy(in, SIZE_MAX, kNewsText);
  }
  return out.Text();
}

}  // namespace

std::string Render_CompuServe_Message(const std::vector<std::uint8_t>& bytes) { return Render(bytes); }

bool Convert_CompuServe_Message(ReaderState& r) {
  const std::string text = Render(Read_Whole_Source(r));
  const std::string work = Temp_File_Name();
  if (work.empty()) return false;
  r.work_file_name = work;  // removed with the document, also when the open fails
  {
    Output_File out = Open_Output_File(Host_Path(work), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  std::int32_t stamp = 0;
  if (r.file) {
    // The source's time must be fetched before its file is closed; it is closed only once the text
    // has been written, so an earlier failure leaves it open.
    Get_File_Time(*r.file, stamp);
    r.file->file.Close();
    r.file.reset();
  }
  {
    // Runs after the output file's scope has closed it, as a later write could replace the time.
    // If the reopen fails, the conversion goes on without the source's time.
    RecordFile stamped;
    if (stamped.file.Open(Host_Path(work), FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) == kIoOk)
      Set_File_Time(stamped, stamp);
  }
  if (Open_Document_File(r, work) != open_result::kOpened) return false;
  // Size and position now refer to the rendered text, not to the binary source.
  r.document_size = static_cast<std::int32_t>(text.size());
  Seek_Document_Reader(r, 0, 0, 0);
  r.position = ReaderPosition{};
  return true;
}

}  // namespace brev::engine
