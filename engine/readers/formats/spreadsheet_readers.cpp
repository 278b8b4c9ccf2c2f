// Workbook and printable-run readers.
#include "engine/readers/formats/spreadsheet_readers.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/readers/formats/ansi_text.h"
#include "engine/readers/formats/bounded_bytes.h"
#include "engine/readers/formats/source_bytes.h"

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kContinuation = 0x003C;
constexpr std::size_t kPaddedWidth = 20;

// Decides the string layout: only k8 strings carry an option byte. kUnknown, before a 0x0809
// record is met, is read like kBefore8.
enum class Biff { kUnknown, kBefore8, k8 };

// The record walk over a workbook stream. Reads answer nothing past the
// end of the stream; a value may run on into the next record, as the
// stream's bytes do.
class Record_Cursor {
 public:
  // Keeps a reference only, so the bytes must outlive the cursor.
  explicit Record_Cursor(const Bytes& b) : b_(b) {}

  // The next record's header; false at the end of the stream.
  bool Next_Record() {
    const auto type = Word16_At(b_, at_);
    const auto length = Word16_At(b_, at_ + 2);
    if (!type || !length) return false;
    type_ = static_cast<std::uint16_t>(*type);
    at_ += 4;
    // May lie beyond the stream when the length is too large; the reads themselves stop at the
    // stream's end.
    end_ = at_ + *length;
    return true;
  }
  // Puts the last header back, for the main walk to handle its record.
  void Unread_Record() {
    // Valid only directly after Next_Record, as it steps back over the four header bytes. Setting
    // end_ to the same place keeps Skip_Record from passing the record, so the main walk reads its
    // header again.
    at_ -= 4;
    end_ = at_;
    cut_ = true;
  }
  // True once a string met a record other than its continuation.
  bool Cut() const { return cut_; }
  void Clear_Cut() { cut_ = false; }
  // A string may have run past the record's end into a later one, so the cursor must never move
  // back to end_.
  void Skip_Record() { at_ = std::max(at_, end_); }

  std::optional<std::uint32_t> Byte() { return Take(Byte_At(b_, at_), 1); }
  std::optional<std::uint32_t> Word16() { return Take(Word16_At(b_, at_), 2); }
  std::optional<std::uint32_t> Word32() { return Take(Word32_At(b_, at_), 4); }
  void Skip(std::uint64_t n) { at_ = std::min<std::uint64_t>(b_.size(), at_ + n); }

  bool Record_Exhausted() const { return at_ >= end_; }
  bool At_End() const { return at_ >= b_.size(); }
  std::uint16_t Type() const { return type_; }
  std::uint64_t Size() const { return b_.size(); }
  bool Record_Has_Data() const { return at_ < end_; }

 private:
  // Advances only when the value was there, so a failed read leaves the cursor in place.
  std::optional<std::uint32_t> Take(std::optional<std::uint32_t> v, std::uint64_t n) {
    if (v) at_ += n;
    return v;
  }
  const Bytes& b_;
  std::uint64_t at_ = 0;
  std::uint64_t end_ = 0;
  std::uint16_t type_ = 0;
  bool cut_ = false;
};

class Workbook_Renderer {
 public:
  explicit Workbook_Renderer(const Bytes& b) : c_(b) {}

  std::string Render() {
    while (c_.Next_Record()) {
      c_.Clear_Cut();
      const std::uint16_t type = c_.Type();
      switch (type) {
        case 0x0014: case 0x0015:
          if (c_.Record_Has_Data()) {
            const std::string text = Short_String();
            // Texts of seven characters or fewer are dropped here; the 0x0085 case below drops
            // those of eight or fewer.
            if (text.size() > 7) Line(text);
          }
          break;
        case 0x0085: {
          c_.Skip(6);
          const std::string text = String(1);
          if (text.size() > 8) Line(text);
          break;
        }
        case 0x00D6: case 0x0204: {
          c_.Skip(6);
          const std::string text = String(2);
          out_.push_back(static_cast<char>(rc::kParagraph));
          out_ += Padded(text);
          // This type has a count byte after the text, followed by two bytes for each unit
          // counted: a count of 3 skips 6.
          if (type == 0x00D6) c_.Skip(2ull * c_.Byte().value_or(0));
          break;
        }
        case 0x00FC: {
          c_.Skip(4);
          const std::uint32_t count = c_.Word32().value_or(0);
          // The count comes from the file, so the end of the stream also ends the loop.
          for (std::uint32_t i = 0; i < count && !c_.At_End(); ++i) {
            const std::string text = String(2);
            // Cut and empty means no string was left to read. An empty string that was not cut
            // still gives a paragraph.
            if (c_.Cut() && text.empty()) break;
            Line(text);  // a string cut by a foreign record keeps its start
            if (c_.Cut()) break;
          }
          break;
        }
        case 0x0207:
          out_ += Padded(String(2));
          out_.push_back(static_cast<char>(rc::kParagraph));
          break;
        case 0x0809: {
          const std::uint32_t version = c_.Word16().value_or(0);
          // Only the first such record decides: 0x0500 gives kBefore8, 0x0600 gives k8. Later ones
          // do not change it.
          if (biff_ == Biff::kUnknown) biff_ = version < 0x0600 ? Biff::kBefore8 : Biff::k8;
          break;
        }
        case 0x100D:
          c_.Skip(2);
          Line(Short_String());
          break;
        default: break;
      }
      c_.Skip_Record();
    }
    return out_;
  }

 private:
  void Line(const std::string& text) {
    out_ += text;
    out_.push_back(static_cast<char>(rc::kParagraph));
  }
  static std::string Padded(std::string text) {
    if (text.size() < kPaddedWidth) text.resize(kPaddedWidth, ' ');
    return text;
  }

  // An 8-bit count and 8-bit characters. Stops at the record's end and does not follow
  // continuations.
  std::string Short_String() {
    const std::uint32_t count = c_.Byte().value_or(0);
    std::string text;
    for (std::uint32_t i = 0; i < count && !c_.Record_Exhausted(); ++i) {
      const auto ch = c_.Byte();
      if (!ch) break;
      text.push_back(static_cast<char>(*ch));
    }
    return text;
  }

  // kind 1: an 8-bit character count, kind 2: a 16-bit one.
  std::string String(int kind) {
    // The previous string may have ended exactly with its record. The next then starts in a
    // continuation; any other record is put back, with the cut mark telling the caller to stop.
    if (c_.Record_Exhausted()) {
      if (!c_.Next_Record()) return {};
      if (c_.Type() != kContinuation || !c_.Record_Has_Data()) {
        c_.Unread_Record();
        return {};
      }
    }
    const std::uint32_t count = (kind == 1 ? c_.Byte() : c_.Word16()).value_or(0);
    bool wide = false;
    std::uint32_t runs = 0;
    std::uint64_t extension = 0;
    // Bit 0 means 16-bit characters, bit 3 a count of runs, bit 2 an extension size, the last two
    // read in this order. Options 0x09 with 2 runs mean wide text with 8 bytes to skip after it.
    if (biff_ == Biff::k8) {
      const std::uint32_t options = c_.Byte().value_or(0);
      wide = (options & 1) != 0;
      if ((options & 8) != 0) runs = c_.Word16().value_or(0);
      if ((options & 4) != 0) {
        extension = c_.Word32().value_or(0);
        // A size larger than the whole stream is taken as none.
        if (extension > c_.Size()) extension = 0;
      }
    }
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (c_.Record_Exhausted()) {
        if (!c_.Next_Record()) break;
        if (c_.Type() != kContinuation) {
          c_.Unread_Record();
          // Leaves at once, since the cursor stands on the foreign header and skipping runs from
          // there would lose records.
          return text;
        }
        // A continuation inside the characters begins with its own option byte, so a string may
        // change between 8-bit and 16-bit characters midway.
        wide = (c_.Byte().value_or(0) & 1) != 0;
      }
      const auto ch = wide ? c_.Word16() : c_.Byte();
      if (!ch) break;
      text.push_back(wide ? Wide_To_Ansi(*ch) : static_cast<char>(*ch));
    }
    c_.Skip(4ull * runs + extension);
    return text;
  }

  Record_Cursor c_;
  Biff biff_ = Biff::kUnknown;
  std::string out_;
};

// The printable-run reader's state: tertiary low byte the state, next byte
// the kept count; the kept characters in the four bytes of secondary.
int Run_State(const ReaderState& r) { return r.position.tertiary & 0xFF; }
int Kept(const ReaderState& r) { return (r.position.tertiary >> 8) & 0xFF; }
// Leaves the upper half of tertiary alone. State 2 with 4 kept is stored as 0x0402.
void Set_Run_State(ReaderState& r, int state, int kept) {
  r.position.tertiary = static_cast<std::int32_t>((r.position.tertiary & ~0xFFFF) | state | (kept << 8));
}
std::uint8_t Kept_Character(const ReaderState& r, int i) {
  return static_cast<std::uint8_t>(r.position.secondary >> (8 * i));
}
// i must be 0 to 3; character 2 occupies bits 16 to 23.
void Keep_Character(ReaderState& r, int i, std::uint8_t c) {
  r.position.secondary = (r.position.secondary & ~(0xFFu << (8 * i))) | (std::uint32_t{c} << (8 * i));
}

// Narrower than Is_Printable: four of these must open a run, after which any printable character
// continues it.
bool Is_Run_Character(std::uint8_t c) {
  return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool Is_Printable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

std::string Render_Excel_Workbook(const Bytes& stream) { return Workbook_Renderer(stream).Render(); }

bool Open_Excel_Workbook(ReaderState& r) {
  const std::string text = Render_Excel_Workbook(Read_Whole_Source(r));
  Restart_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  // The position was moved by reading the workbook and must restart for the image.
  r.position = ReaderPosition{};
  return true;
}

// States: 0 searching, 1 gathering, 2 delivering the kept four, 3 inside a run. For "ab12!" the
// first call reads four bytes and gives "a", the next three give "b", "1", "2" without reading,
// and then "!" comes straight from the source. The first unprintable byte ends the run as a line
// code.
void Read_Printable_Runs(ReaderState& r) {
  for (;;) {
    const int state = Run_State(r);
    if (state == 2) {
      const int kept = Kept(r);
      // With 4 kept this is index 0, with 1 kept index 3, so the characters leave in the order
      // they came.
      r.current = Kept_Character(r, 4 - kept);
      Set_Run_State(r, kept == 1 ? 3 : 2, kept - 1);
      break;
    }
    Read_Reader_Byte(r);
    if (r.end_of_data) return;
    const std::uint8_t c = r.current;
    if (state == 3) {
      if (!Is_Printable(c)) {
        r.current = rc::kLine;
        Set_Run_State(r, 0, 0);
      }
      break;
    }
    if (!Is_Run_Character(c)) {
      Set_Run_State(r, 0, 0);
      continue;
    }
    const int kept = state == 0 ? 0 : Kept(r);
    Keep_Character(r, kept, c);
    if (kept + 1 < 4) {
      Set_Run_State(r, 1, kept + 1);
      continue;
    }
    // Four equal characters, such as four blanks, are taken as filler and thrown away, and
    // gathering starts anew with the next byte.
    const bool all_same = Kept_Character(r, 0) == c && Kept_Character(r, 1) == c && Kept_Character(r, 2) == c;
    Set_Run_State(r, all_same ? 0 : 2, all_same ? 0 : 4);
  }
  // The real end has returned above, so a code equal to kEnd at this point must not pass for it.
  if (r.current == rc::kEnd) r.current = ' ';
}

}  // namespace brev::engine
