// Word for Windows reader.
#include "engine/readers/formats/word_reader.h"

#include <algorithm>
#include <optional>

#include "engine/frame/compound_file.h"
#include "engine/readers/formats/ansi_text.h"
#include "engine/readers/formats/bounded_bytes.h"
#include "engine/readers/formats/document_properties.h"
#include "engine/readers/formats/source_bytes.h"

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kWord1 = 0xA59B;
constexpr std::uint16_t kWord2 = 0xA5DB;
constexpr std::uint16_t kWord97 = 0xA5EC;
constexpr std::size_t kMaxPageBreaks = 640;
// Set in a piece's offset when its characters take one byte each.
constexpr std::uint32_t kEightBitPiece = 0x40000000;

// The FIB rewritten into the layout of the first generation.
struct Fib {
  std::uint16_t identifier = 0;
  std::uint32_t text_start = 0;
  // Wider than the three 32-bit counts it sums, so the total cannot wrap.
  std::uint64_t text_length = 0;
  std::uint32_t clx_offset = 0;
  std::uint32_t clx_length = 0;
  int long_length = 0;  // extra width of the piece table's length field
  // Not owned: it points at the caller's main or table bytes, which must outlive this Fib.
  const Bytes* table = nullptr;  // where the piece table lies
  // Character indexes into the text, filled for kWord2 only and compared with the running index in
  // Render_Direct.
  std::vector<std::uint32_t> page_breaks;
};

// The fields a generation's FIB must hold: the piece table's position ends its layout.
std::optional<Fib> Normalise_Fib(const Bytes& main, const Bytes* table_0, const Bytes* table_1) {
  const auto id = Word16_At(main, 0);
  if (!id) return std::nullopt;
  // Fields are moved about in this copy of at most 512 bytes; main stays as it was for reading the
  // text.
  Bytes fib(main.begin(), main.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(main.size(), 512)));
  // Each move goes towards the front, which std::copy allows for overlapping ranges. The caller
  // must have checked that the source range lies inside the copy.
  auto copy = [&fib](std::size_t from, std::size_t to, std::size_t n) {
    std::copy(fib.begin() + static_cast<std::ptrdiff_t>(from), fib.begin() + static_cast<std::ptrdiff_t>(from + n),
              fib.begin() + static_cast<std::ptrdiff_t>(to));
  };
  Fib f;
  f.identifier = static_cast<std::uint16_t>(*id);
  f.table = &main;
  std::size_t clx_at = 274;
  switch (f.identifier) {
    case kWord1: break;
    case kWord2:
      if (fib.size() < 292) return std::nullopt;
      clx_at = 286;
      // Brings the page table's offset to 129 and its length to 133, where the block at the end
      // reads them.
      copy(130, 129, 6);
      break;
    case 0xA5DC: case 0x8098: case 0x8099: case 0xA698:
      if (fib.size() < 358) return std::nullopt;
      clx_at = 352;
      copy(145, 129, 6);
      f.long_length = 2;
      break;
    case kWord97:
      if (fib.size() < 424) return std::nullopt;
      clx_at = 418;
      // The text counts at 76, 80 and 84 land at 52, 56 and 60, so the sum below serves every
      // generation.
      copy(76, 52, 20);
      std::fill(fib.begin() + 129, fib.begin() + 135, 0);
      f.long_length = 2;
      // Bit 1 of byte 11 selects the second table stream. If the selected one is absent the other
      // is used, and with neither the document is refused.
      f.table = (fib[11] & 2) != 0 && table_1 != nullptr ? table_1 : table_0 != nullptr ? table_0 : table_1;
      if (f.table == nullptr) return std::nullopt;
      break;
    default: return std::nullopt;
  }
  // Bit 0 of byte 11 marks an encrypted document. The size test covers every fixed offset read
  // below, which is why those results are dereferenced unchecked.
  if (fib.size() < std::max<std::size_t>(clx_at + 6, 280) || (fib[11] & 1) != 0) return std::nullopt;
  f.text_start = *Word32_At(fib, 24);
  f.text_length = std::uint64_t{*Word32_At(fib, 52)} + *Word32_At(fib, 56) + *Word32_At(fib, 60);
  f.clx_offset = *Word32_At(fib, clx_at);
  f.clx_length = *Word16_At(fib, clx_at + 4);
  if (f.identifier == kWord2) {
    // The page table: entry count from its length, positions behind entry 0.
    const std::uint32_t length = *Word16_At(fib, 133);
    const std::uint32_t offset = *Word32_At(fib, 129);
    // A table of n entries takes 14n + 4 bytes, and entry 0 is not counted: a length of 46 gives
    // 42 / 14 - 1 = 2 breaks. Lengths under 18 give 0, as the unsigned subtraction would wrap.
    const std::uint32_t count = length == 0 ? 0 : (length < 18 ? 0 : (length - 4) / 14 - 1);
    for (std::uint32_t i = 1; i <= count && f.page_breaks.size() < kMaxPageBreaks; ++i) {
      const auto at = Word32_At(main, std::uint64_t{offset} + 4ull * i);
      if (!at) break;
      f.page_breaks.push_back(*at);
    }
  }
  return f;
}

struct Piece {
  std::uint32_t start = 0;
  std::uint32_t offset = 0;
  bool wide = false;
};

// The piece table of the CLX; nothing when malformed.
std::optional<std::vector<Piece>> Read_Pieces(const Fib& f) {
  const Bytes& t = *f.table;
  std::uint64_t at = f.clx_offset;
  std::uint32_t length = 0;
  for (;;) {
    const auto type = Byte_At(t, at);
    const auto run = Word16_At(t, at + 1);
    if (!type || !run) return std::nullopt;
    if (*type == 1) {
      // Skips the type byte, the two length bytes and the data, so a run of 10 moves on by 13.
      // Each turn advances by at least 3, and the loop therefore ends at the latest with the data.
      at += *run + 3ull;
    } else if (*type == 2) {
      length = *run;
      at += 3;
      break;
    } else {
      return std::nullopt;
    }
  }
  // The length must be 4(n + 1) + 8n: 28 bytes give n = 2, with three starts and two descriptors.
  if (length < 4 || (length - 4) % 12 != 0) return std::nullopt;
  const std::uint32_t n = (length - 4) / 12;
  const std::uint64_t starts = at + static_cast<std::uint64_t>(f.long_length);
  const std::uint64_t descriptors = starts + 4ull * (n + 1);
  // This one test covers all the reads below, so they are dereferenced without checks.
  if (descriptors + 8ull * n > t.size()) return std::nullopt;
  // The extra last element holds only the end position of the final piece.
  std::vector<Piece> pieces(n + 1);
  for (std::uint32_t i = 0; i <= n; ++i) pieces[i].start = *Word32_At(t, starts + 4ull * i);
  for (std::uint32_t i = 0; i < n; ++i) {
    Piece& p = pieces[i];
    p.offset = *Word32_At(t, descriptors + 8ull * i + 2);
    p.wide = f.identifier == kWord97;
    if ((p.offset & kEightBitPiece) != 0) {
      // The offset is stored doubled for one-byte text: 0x40000800 becomes 0x400.
      p.offset = (p.offset & ~kEightBitPiece) / 2;
      p.wide = false;
    }
  }
  return pieces;
}

// Builds the rendered text: characters through the special table, field
// instructions suppressed.
class Word_Text {
 public:
  Word_Text(std::string& out, bool early_generation) : out_(out), early_(early_generation) {}

  // Values above 255 bypass the special table, either converted to one ANSI character or split
  // into two bytes, high byte first. Everything else goes through Add_Character.
  void Add_Unit(std::uint32_t value, bool wide, bool double_byte) {
    if (value == 0x2550 || value == 0x2013) value = '-';
    if (value == 0x1091 || value == 0x1092) value = '\'';
    if (value == 0x1093 || value == 0x1094) value = '"';
    if (value > 255 && wide) {
      Append(Wide_To_Ansi(value));
    } else if (value > 255 && double_byte) {
      Append(static_cast<char>(value >> 8));
      Append(static_cast<char>(value & 0xFF));
    } else {
      Add_Character(static_cast<std::uint8_t>(value & 0xFF));
    }
  }

  void Add_Character(std::uint8_t c) {
    switch (c) {
      case 7: case 13: Append(static_cast<char>(rc::kParagraph)); return;
      case 9: case 14: Append(static_cast<char>(rc::kTab)); return;
      case 11: Append(static_cast<char>(rc::kLine)); return;
      case 12: Append(static_cast<char>(early_ ? rc::kPage : rc::kLine)); return;
      // Text from 19 up to 20 is the field's instruction and is held back by Append; the result
      // after 20 is kept. The sequence 19, "PAGE", 20, "7", 21 gives "7" and a space.
      case 19: in_field_ = true; return;
      case 20: in_field_ = false; return;
      // The flag is cleared first, or the space would be swallowed in a field that has no 20.
      case 21: in_field_ = false; Append(' '); return;
      case 25: Append('\''); return;
      case 30: Append('-'); return;
      case 150: case 151: case 160: Append(' '); return;
      default: if (c >= 32) Append(static_cast<char>(c)); return;
    }
  }
  void Add_Page_End() { Append(static_cast<char>(rc::kPage)); }

 private:
  void Append(char c) {
    if (!in_field_) out_.push_back(c);
  }
  std::string& out_;
  bool early_;
  bool in_field_ = false;
};

bool Is_Double_Byte_Edition(std::uint16_t id) { return id == 0xA698 || id == 0x8098; }

void Render_Pieces(const Fib& f, const std::vector<Piece>& pieces, const Bytes& main, Word_Text& text) {
  const bool double_byte = Is_Double_Byte_Edition(f.identifier);
  std::uint64_t done = 0;  // characters taken, never more than the FIB's text length
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    // Starts that do not rise give an empty piece instead of a wrapped, huge count.
    const std::uint32_t count = pieces[i + 1].start > p.start ? pieces[i + 1].start - p.start : 0;
    for (std::uint32_t k = 0; k < count; ++k, ++done) {
      if (done >= f.text_length) return;
      const bool sixteen = p.wide || double_byte;
      const auto value = sixteen ? Word16_At(main, p.offset + 2ull * k) : Byte_At(main, std::uint64_t{p.offset} + k);
      // Data that ends early stops the rendering but keeps the text gathered so far.
      if (!value) return;
      text.Add_Unit(*value, p.wide, double_byte);
    }
  }
}

void Render_Wide_Text(const Fib& f, const Bytes& main, Word_Text& text) {
  for (std::uint64_t i = 0; i < f.text_length; ++i) {
    const auto value = Word16_At(main, f.text_start + 2 * i);
    if (!value) return;
    text.Add_Unit(*value, false, true);
  }
}

void Render_Direct(const Fib& f, const Bytes& main, Word_Text& text) {
  for (std::uint64_t i = 0; i < f.text_length; ++i) {
    const auto c = Byte_At(main, f.text_start + i);
    if (!c) return;
    // The page end takes the place of the character at that index, which is not rendered as well.
    if (std::find(f.page_breaks.begin(), f.page_breaks.end(), i) != f.page_breaks.end()) {
      text.Add_Page_End();
    } else {
      text.Add_Character(static_cast<std::uint8_t>(*c));
    }
  }
}

}  // namespace

// Text is appended to out. Both refusals happen before any rendering, so out is unchanged when
// this returns false.
bool Render_Word_Text(const Bytes& main, const Bytes* table_0, const Bytes* table_1, std::string& out) {
  const auto fib = Normalise_Fib(main, table_0, table_1);
  if (!fib) return false;
  Word_Text text(out, fib->identifier == kWord1 || fib->identifier == kWord2);
  if (fib->clx_length != 0) {
    const auto pieces = Read_Pieces(*fib);
    if (!pieces) return false;
    Render_Pieces(*fib, *pieces, main, text);
  } else if (fib->identifier == 0x8098 || fib->identifier == 0x8099) {
    Render_Wide_Text(*fib, main, text);
  } else {
    Render_Direct(*fib, main, text);
  }
  return true;
}

bool Check_Word_Document(ReaderState& r) {
  const Bytes main = Read_Whole_Source(r);
  std::optional<Bytes> table_0;
  std::optional<Bytes> table_1;
  if (r.storage) {
    table_0 = Read_Storage_Stream(r, "0Table");
    table_1 = Read_Storage_Stream(r, "1Table");
  }
  std::string text;
  // The image is not touched until rendering has succeeded. Without a storage both tables are
  // null, and a kWord97 document is then refused.
  if (!Render_Word_Text(main, table_0 ? &*table_0 : nullptr, table_1 ? &*table_1 : nullptr, text)) return false;
  const std::string properties = r.storage ? Read_Document_Properties(r) : std::string();
  Restart_Memory_Image(r.image);
  // Properties go in ahead of the text, and the position reset below makes reading begin with
  // them.
  Append_Memory_Image_String(r.image, properties);
  Append_Memory_Image_String(r.image, text);
  r.position = ReaderPosition{};
  return true;
}

}  // namespace brev::engine
