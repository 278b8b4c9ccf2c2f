// Presentation reader.
#include "engine/readers/formats/presentation_reader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "engine/frame/compound_file.h"
#include "engine/frame/engine_state.h"
#include "engine/readers/formats/ansi_text.h"
#include "engine/readers/formats/bounded_bytes.h"
#include "engine/readers/formats/source_bytes.h"

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stored in position.secondary as a lasting end mark, so it can never serve as a block length.
constexpr std::uint32_t kEndOfStream = 0xFFFFFFFF;
constexpr std::uint16_t kUserEdit = 0x0FF5;
constexpr std::uint16_t kWideText = 0x0FA0;
constexpr std::uint16_t kWideString = 0x0FBA;
constexpr std::uint16_t kNarrowText = 0x0FA8;
constexpr std::uint16_t kDroppedContainer = 0x138A;

// Tells whether c may stand at place i of the ten-byte signature; each place has its own set of
// allowed values. i must be 0 to 9.
bool Fits_Block_Signature(int i, std::uint8_t c) {
  static const std::array<std::initializer_list<std::uint8_t>, 10> kSignature = {{
      {0x0F, 0x0A, 0x12, 0xFF},
      {0x00, 0x20, 0x6E, 0x6F, 0x71, 0x75, 0x76, 0x95, 0x96, 0xB7, 0xBB, 0xE0, 0xE4},
      {0x00},
      {0x01, 0xFF},
      {0x00, 0xFF},
      {0x4B, 0x64, 0xFF, 0x55},
      {0x00, 0xFF},
      {0x00},
      {0x00},
      {0x00},
  }};
  const auto& allowed = kSignature[static_cast<std::size_t>(i)];
  return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
}

// 0x00 and 0x1A pass unchanged; control codes without a case of their own become blanks, so each
// stream byte still yields exactly one character.
std::uint8_t Map_PP40_Byte(std::uint8_t c) {
  if (c == 0x00 || c == 0x1A || (c >= 0x20 && c <= 0xFE)) return c;
  if (c == 0x0D || c == 0xFF) return rc::kParagraph;
  if (c == 0x19) return '\'';
  if (c == 0x1D) return '"';
  return ' ';
}

// A byte of the stream; false (and the end marked in the position) at its end.
bool Read_PP40_Byte(ReaderState& r) {
  Read_Reader_Byte(r);
  if (!r.end_of_data) return true;
  r.position.secondary = kEndOfStream;
  return false;
}

// Low byte first: 0x34 then 0x12 gives 0x1234. On false, value may already hold the low byte and
// must not be used.
bool Read_PP40_Word(ReaderState& r, std::uint32_t& value) {
  if (!Read_PP40_Byte(r)) return false;
  value = r.current;
  if (!Read_PP40_Byte(r)) return false;
  value |= static_cast<std::uint32_t>(r.current) << 8;
  return true;
}

// Opens the next text block after a signature; false at the stream's end.
bool Find_PP40_Block(ReaderState& r) {
  int matched = 0;
  for (;;) {
    if (!Read_PP40_Byte(r)) return false;
    const std::uint8_t c = r.current;
    if (!Fits_Block_Signature(matched, c)) {
      // The byte that broke the match may itself begin a signature. After 0F 00, another 0F fails
      // the third place but counts as a new first byte, so matched becomes 1 and not 0.
      matched = Fits_Block_Signature(0, c) ? 1 : 0;
      continue;
    }
    if (++matched < 10) continue;
    const std::int32_t after_signature = r.position.offset;
    // Fifteen bytes lie between the signature and the two words. The block is accepted only with a
    // nonzero length followed by a zero word.
    for (int i = 0; i < 15; ++i)
      if (!Read_PP40_Byte(r)) return false;
    std::uint32_t length = 0;
    std::uint32_t zero = 0;
    if (!Read_PP40_Word(r, length) || !Read_PP40_Word(r, zero)) return false;
    if (length != 0 && zero == 0) {
      r.position.secondary = length;
      r.position.tertiary = 0;
      return true;
    }
    // Not a block: the search resumes right behind the signature, so the 19 bytes read as a header
    // are searched too.
    Seek_Document_Reader(r, after_signature, r.position.secondary, r.position.tertiary);
    matched = 0;
  }
}

bool Has_Stream(ReaderState& r, const char* name) {
  const StorageRef& in = r.sub_storage ? r.sub_storage : r.storage;
  StreamRef stream;
  if (in) Open_Storage_Stream(in, stream, name);
  return stream != nullptr;
}

// Where the walk starts: the offset the current user edit names, else 0.
std::uint64_t Walk_Start(const Bytes& document, const Bytes& current_user) {
  // With an edit offset of 0x1000, the type word is checked at 0x1002 and the start is read at
  // 0x1010. A missing value, a wrong type or a start outside the document leads to 0, a walk from
  // the beginning.
  const std::uint32_t edit = Word32_At(current_user, 16).value_or(0);
  if (edit == 0 || Word16_At(document, edit + 2ull) != kUserEdit) return 0;
  const std::uint32_t start = Word32_At(document, edit + 16ull).value_or(0);
  return start < document.size() ? start : 0;
}

}  // namespace

// position.secondary remembers a delivered paragraph, so carriage returns count in pairs: three in
// a row give paragraph, nothing, paragraph. Codes below 0x0D become blanks and leave the mark set,
// while other characters clear it.
void Read_Text_Content_Character(ReaderState& r) {
  Read_Reader_Byte(r);
  const std::uint8_t c = r.current;
  if (c == rc::kEnd) return;
  if (c == '\r') {
    const bool after_mark = r.position.secondary != 0;
    r.current = after_mark ? rc::kNothing : rc::kParagraph;
    r.position.secondary = after_mark ? 0 : 1;
  } else if (c < 0x0D) {
    r.current = ' ';
  } else {
    r.position.secondary = 0;
  }
}

// secondary holds the block's length and tertiary the bytes delivered from it. A block of length 3
// gives a paragraph code, three characters, and then the search for the next block. At the start
// both are 0, so the first call searches.
void Read_PP40_Character(ReaderState& r) {
  if (r.position.secondary == kEndOfStream) {
    r.current = rc::kEnd;
    return;
  }
  if (r.position.secondary > 0 && r.position.secondary > static_cast<std::uint32_t>(r.position.tertiary)) {
    if (!Read_PP40_Byte(r)) {
      r.current = rc::kEnd;
      return;
    }
    ++r.position.tertiary;
    r.current = Map_PP40_Byte(r.current);
    return;
  }
  r.current = Find_PP40_Block(r) ? rc::kParagraph : rc::kEnd;
}

// Walks records with an 8-byte header: version word, type word, 32-bit length. It ends at the
// first header that does not fit in the document, or when the abort flag is set.
std::string Render_PowerPoint_Document(const Bytes& document, const Bytes& current_user) {
  std::string out;
  std::uint16_t container = 0;
  for (std::uint64_t at = Walk_Start(document, current_user); State().abort_flag == 0;) {
    const auto version = Word16_At(document, at);
    const auto type = Word16_At(document, at + 2);
    const auto length = Word32_At(document, at + 4);
    if (!version || !type || !length) break;
    at += 8;
    if ((*version & 0xF) == 0xF) {
      // Only the header of a container is passed, so the walk goes into its contents. container is
      // the last container header met, not a stack, and keeps its value after that container ends.
      container = static_cast<std::uint16_t>(*type);
      continue;
    }
    // Clamped to the document, so a length that is too large yields the bytes that exist. An odd
    // last byte of wide text is left out below.
    const std::uint64_t end = std::min<std::uint64_t>(document.size(), at + *length);
    if ((*type == kWideText || *type == kWideString || *type == kNarrowText) && container != kDroppedContainer) {
      std::string text;
      if (*type == kNarrowText) {
        text.assign(document.begin() + static_cast<std::ptrdiff_t>(at), document.begin() + static_cast<std::ptrdiff_t>(end));
      } else {
        for (std::uint64_t p = at; p + 2 <= end; p += 2) {
          const std::uint32_t unit = *Word16_At(document, p);
          if (unit == 0) break;
          text.push_back(Wide_To_Ansi(unit));
        }
      }
      for (char& c : text) {
        if (c == '\x0B' || c == '\n') c = '\r';
        if (c == '\x1A') c = ' ';
      }
      out += text;
      out.push_back(static_cast<char>(rc::kParagraph));
    }
    // Advances by the stated length, not the clamped one; beyond the document the next header read
    // fails and ends the walk.
    at += *length;
  }
  return out;
}

bool Open_Presentation(ReaderState& r) {
  if (Has_Stream(r, "Text_Content")) {
    r.reader = Read_Text_Content_Character;
    return true;
  }
  if (Has_Stream(r, "PP40")) {
    r.reader = Read_PP40_Character;
    return true;
  }
  const Bytes document = Read_Whole_Source(r);
  // Without a "Current User" stream the empty bytes make the walk start at 0.
  const std::string text = Render_PowerPoint_Document(document, Read_Storage_Stream(r, "Current User").value_or(Bytes{}));
  Restart_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  r.reader = Read_Memory_Image_Character;
  // Reading the whole source moved the position, and the image reader must start from a fresh one.
  r.position = ReaderPosition{};
  return true;
}

}  // namespace brev::engine
