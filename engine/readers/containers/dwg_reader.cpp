/*
 * Pulls the texts out of a drawing and lays them out in the reader's memory image. The header's
 * section locators lead to the object map, whose entries give the file location of each object.
 * Every object's type is looked at first, and only the four text types are read whole and decoded
 * field by field. DwgDrawing keeps the file, version and map between these steps, so Open must
 * succeed before objects are collected. Kinds carry the drawing's version along, because AC1015
 * orders and omits fields differently.
 */
#include "engine/readers/containers/dwg_reader.h"

#include <algorithm>

#include "engine/frame/code_pages.h"
#include "engine/readers/containers/dwg_bit_stream.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

// The fixed part read first: it ends with the four-byte locator count at offset 21.
constexpr std::size_t kHeaderStart = 25;
// One byte of record number, four of offset and four of size.
constexpr std::size_t kLocatorSize = 9;
// Bytes that must follow the locators in the file; their content is not looked at.
constexpr std::size_t kHeaderTail = 2 + 16 + 16;
constexpr std::uint8_t kObjectMapRecord = 2;
constexpr std::int64_t kMaxObjectSize = 8192;
constexpr std::size_t kMaxSizeField = 8;  // modular short bytes looked at
// Indexed by the base kind, 1 to 4; entry 0 only fills the place of kNone.
constexpr std::int32_t kTypeOfKind[] = {0, 1, 2, 3, 44};  // TEXT, ATTRIB, ATTDEF, MTEXT

// The caller must make sure that four bytes exist from `at`.
std::int32_t Little32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                                   static_cast<std::uint32_t>(b[at + 2]) << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

int Base_Kind(int kind) { return kind > dwg_kind::kAc1015 ? kind - dwg_kind::kAc1015 : kind; }

// Steps over the fields shared by all entities, leaving the stream at the first field of the
// entity itself. Most values are thrown away, but each read is needed because its bits decide
// where the next field starts. The 32-bit value stands before the handle in AC1015 and after the
// graphics in the earlier versions, so the two sequences cannot be merged.
bool Read_Common_Data(DwgBitStream& bits, bool ac1015, std::int32_t type) {
  const std::int32_t read_type = bits.BS();
  if (read_type < 1 || read_type > 44) return false;
  if (ac1015) {
    bits.RL();
    if (!bits.H() || !bits.EED() || !bits.Graphics()) return false;
    bits.BB();
    bits.BL();
    bits.B();
    bits.BS();
    bits.BD();
    bits.BB();
    bits.BB();
    bits.BS();
    bits.RC();
  } else {
    if (!bits.H() || !bits.EED() || !bits.Graphics()) return false;
    bits.RL();
    bits.BB();
    bits.BL();
    bits.B();
    bits.B();
    bits.BS();
    bits.BD();
    bits.BS();
  }
  return read_type == type;
}

// The fields of a TEXT up to its text, and the text; false when a part that
// must be read fails. `flags` gets the AC1015 data flags.
bool Read_Text_Fields(DwgBitStream& bits, bool ac1015, int& flags, std::string& text) {
  if (!ac1015) {
    bits.BD();
    for (int i = 0; i < 4; ++i) bits.RD();
    for (int i = 0; i < 9; ++i) bits.BD();
    text = bits.T();
    return true;
  }
  flags = bits.RC();
  // A set flag bit means the field is left out of the data, so it is read only when the bit is
  // clear.
  if ((flags & 0x01) == 0) bits.RD();
  const double x = bits.RD();
  const double y = bits.RD();
  if ((flags & 0x02) == 0) {
    // The second point is stored as a difference from the first. The results are not used; the
    // calls move the stream past them.
    bits.DD(x);
    bits.DD(y);
  }
  if (!bits.BE()) return false;
  bits.BT();
  if ((flags & 0x04) == 0) bits.RD();
  if ((flags & 0x08) == 0) bits.RD();
  bits.RD();
  if ((flags & 0x10) == 0) bits.RD();
  text = bits.T();
  return true;
}

void Append_Text(MemoryImage& image, const std::string& text, bool blank_after) {
  // An empty text adds nothing at all, neither the closing 0 nor the blank.
  if (text.empty()) return;
  Append_Memory_Image_String(image, text);
  Append_Memory_Image_Byte(image, 0);
  if (blank_after) Append_Memory_Image_Byte(image, ' ');
}

}  // namespace

bool Is_Supported_DWG_Version(const std::string& text) {
  const std::string upper = Upper_Case_String(text);
  return upper == "AC1012" || upper == "AC1013" || upper == "AC1014" || upper == "AC1015";
}

// Each byte carries 7 bits, lowest group first, and a set top bit says that more follow. The last
// byte has only 6 bits of value, as its 0x40 bit is the sign: 0x82 0x41 is 2 + (1 << 7) = 130,
// made negative to -130. If the bytes run out before a last one, the bits gathered so far are
// returned as a positive number.
std::int64_t Read_Modular_Char(const std::vector<std::uint8_t>& bytes, std::size_t& at, std::size_t end) {
  std::uint64_t value = 0;
  int shift = 0;
  end = std::min(end, bytes.size());
  while (at < end) {
    const std::uint8_t byte = bytes[at++];
    const std::uint64_t part = (byte & 0x80) != 0 ? byte & 0x7Fu : byte & 0x3Fu;
    // Groups that would not fit in 63 bits are still consumed but add nothing, which also avoids a
    // shift beyond the type's width.
    if (shift < 57) value |= part << shift;
    shift += 7;
    if ((byte & 0x80) == 0) {
      const auto result = static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
      return (byte & 0x40) != 0 ? -result : result;
    }
  }
  return static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
}

// The same scheme in little-endian pairs of bytes: 15 bits each, 14 in the last, with the sign at
// 0x40 of its high byte. The bytes 0x10 0x80 0x01 0x00 give 16 + (1 << 15) = 32784.
std::int64_t Read_Modular_Short(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  std::uint64_t value = 0;
  int shift = 0;
  while (at + 2 <= bytes.size()) {
    const std::uint8_t low = bytes[at];
    const std::uint8_t high = bytes[at + 1];
    at += 2;
    const bool more = (high & 0x80) != 0;
    const std::uint64_t part = low | static_cast<std::uint64_t>(high & (more ? 0x7F : 0x3F)) << 8;
    if (shift < 49) value |= part << shift;
    shift += 15;
    if (!more) {
      const auto result = static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
      return (high & 0x40) != 0 ? -result : result;
    }
  }
  return static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
}

// Walks the sections, each led by a big-endian size that counts its data and the two check bytes.
// With 00 04 05 10, two check bytes and 00 02, the first section yields handle 5 at location 16
// and the second ends the map.
std::vector<DwgObjectSeeker> Parse_DWG_Object_Map(const std::vector<std::uint8_t>& map) {
  std::vector<DwgObjectSeeker> entries;
  std::size_t at = 0;
  while (at + 2 <= map.size()) {
    const std::size_t size = static_cast<std::size_t>(map[at] << 8 | map[at + 1]);
    at += 2;
    // A section with nothing but its check value closes the map.
    if (size == 2) break;
    const std::size_t end = std::min(at + size, map.size());
    // The section's last two bytes are its check value, not offsets.
    const std::size_t data_end = size >= 2 ? std::min(at + size - 2, map.size()) : end;
    // Entries hold differences from the one before, and both sums start again at 0 in every
    // section.
    std::int64_t handle = 0;
    std::int64_t location = 0;
    while (at < data_end) {
      handle += Read_Modular_Char(map, at, data_end);
      // A handle with no location after it is dropped.
      if (at >= data_end) break;
      location += Read_Modular_Char(map, at, data_end);
      entries.push_back({handle, location});
    }
    // Moves past the check bytes, wherever the entries ended.
    at = end;
  }
  return entries;
}

bool Read_DWG_Text_Object(const std::vector<std::uint8_t>& bytes, int kind, DwgTextObject& object) {
  const int base = Base_Kind(kind);
  // This range check also keeps the index into kTypeOfKind valid.
  if (base < dwg_kind::kText || base > dwg_kind::kMtext) return false;
  const bool ac1015 = kind > dwg_kind::kAc1015;
  DwgBitStream bits(bytes);
  if (!Read_Common_Data(bits, ac1015, kTypeOfKind[base])) return false;
  object = DwgTextObject{kind, {}};
  if (base == dwg_kind::kMtext) {
    // These reads only pass over the fields in front of the text.
    for (int i = 0; i < 11; ++i) bits.BD();
    bits.BS();
    bits.BS();
    bits.BD();
    bits.BD();
    object.texts.push_back(bits.T());
    return !object.texts[0].empty();
  }
  int flags = 0;
  std::string text;
  if (!Read_Text_Fields(bits, ac1015, flags, text)) return false;
  object.texts.push_back(text);
  if (base == dwg_kind::kText) return !text.empty();
  // In AC1015 each of these flags, when set, leaves out one field between value and tag; earlier
  // versions store all three.
  for (int flag : {0x20, 0x40, 0x80})
    if (!ac1015 || (flags & flag) == 0) bits.BS();
  // Empty values and tags are kept in the list, because rendering goes by a text's place in it.
  object.texts.push_back(bits.T());
  if (base == dwg_kind::kAttdef) {
    bits.BS();
    bits.RC();
    object.texts.push_back(bits.T());
  }
  return true;
}

bool DwgDrawing::Open(const std::string& name) {
  // Clearing first means that a failed open leaves no objects of an earlier drawing behind.
  objects_.clear();
  if (file_.Open(name) != 0) return false;
  std::int64_t map_offset = 0, map_size = 0;
  if (!Read_Header(map_offset, map_size)) return false;
  std::vector<std::uint8_t> map;
  if (!file_.Read(map_offset, static_cast<std::size_t>(map_size), map)) return false;
  objects_ = Parse_DWG_Object_Map(map);
  return !objects_.empty();
}

bool DwgDrawing::Read_Header(std::int64_t& map_offset, std::int64_t& map_size) {
  std::vector<std::uint8_t> head;
  if (!file_.Read(0, kHeaderStart, head)) return false;
  version_.assign(head.begin(), head.begin() + 6);
  if (!Is_Supported_DWG_Version(version_)) return false;
  const std::int32_t count = Little32(head, 21);
  const std::int64_t size = file_.Size();
  const auto locators_size = kLocatorSize * static_cast<std::uint32_t>(count);
  const auto needed = static_cast<std::int64_t>(kHeaderStart + kHeaderTail + locators_size);
  // The count comes from the file, so it is checked against the file's size before memory is taken
  // for the locators.
  if (count <= 0 || needed > size) return false;
  std::vector<std::uint8_t> locators;
  if (!file_.Read(kHeaderStart, static_cast<std::size_t>(count) * kLocatorSize + kHeaderTail, locators)) return false;
  // Searching from the end makes the last matching locator count if there are several; its range
  // alone decides the result.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const std::size_t at = static_cast<std::size_t>(i) * kLocatorSize;
    if (locators[at] != kObjectMapRecord) continue;
    map_offset = Little32(locators, at + 1);
    map_size = Little32(locators, at + 5);
    return map_offset >= 0 && map_size > 0 && map_offset + map_size <= size;
  }
  return false;
}

bool DwgDrawing::Read_Object_Size(std::int64_t location, std::int64_t& length, std::int64_t& start) {
  const std::int64_t size = file_.Size();
  if (location < 0 || location >= size) return false;
  std::vector<std::uint8_t> field;
  // Near the end of the file the field is cut to the bytes that are left: three for a location
  // three bytes before the end.
  if (!file_.Read(location, static_cast<std::size_t>(std::min<std::int64_t>(kMaxSizeField, size - location)), field))
    return false;
  std::size_t at = 0;
  length = Read_Modular_Short(field, at);
  start = location + static_cast<std::int64_t>(at);
  return true;
}

bool DwgDrawing::Read_Object(std::int64_t location, std::vector<std::uint8_t>& bytes) {
  std::int64_t length = 0, start = 0;
  // A modular short can be negative or very large, so the length is bounded before it becomes a
  // buffer size.
  if (!Read_Object_Size(location, length, start) || length <= 0 || length > kMaxObjectSize) return false;
  return file_.Read(start, static_cast<std::size_t>(length), bytes);
}

int DwgDrawing::Get_Object_Kind(std::int64_t location) {
  std::int64_t length = 0, start = 0;
  std::vector<std::uint8_t> type_bytes;
  // Four bytes are enough, as the type takes at most 18 bits: a two-bit code and 16 bits of value.
  if (!Read_Object_Size(location, length, start) || !file_.Read(start, 4, type_bytes)) return dwg_kind::kNone;
  DwgBitStream bits(type_bytes);
  const std::int32_t type = bits.BS();
  const bool ac1015 = Upper_Case_String(version_) == "AC1015";
  // In an AC1015 drawing, type 44 matches base kind 4 and is returned as 8.
  for (int kind = dwg_kind::kText; kind <= dwg_kind::kMtext; ++kind)
    if (type == kTypeOfKind[kind]) return ac1015 ? kind + dwg_kind::kAc1015 : kind;
  return dwg_kind::kNone;
}

std::vector<DwgTextObject> DwgDrawing::Collect_Text_Objects() {
  std::vector<DwgTextObject> found;
  std::vector<std::uint8_t> bytes;
  for (const DwgObjectSeeker& seeker : objects_) {
    const int kind = Get_Object_Kind(seeker.location);
    DwgTextObject object;
    // The kind is settled from a few bytes first, so objects without text are never read whole. An
    // object that fails any step is left out and the loop goes on with the next.
    if (kind != dwg_kind::kNone && Read_Object(seeker.location, bytes) && Read_DWG_Text_Object(bytes, kind, object))
      found.push_back(std::move(object));
  }
  return found;
}

void Render_DWG_Texts(const std::vector<DwgTextObject>& objects, MemoryImage& image) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Line ends go between objects only, so there is none after the last.
    if (i > 0) Append_Memory_Image_Byte(image, rc::kLine);
    const DwgTextObject& object = objects[i];
    const int base = Base_Kind(object.kind);
    for (std::size_t t = 0; t < object.texts.size(); ++t) {
      // Blanks separate value, tag and prompt; the last text of an object gets none.
      const bool blank = (base == dwg_kind::kAttrib && t == 0) || (base == dwg_kind::kAttdef && t < 2);
      Append_Text(image, object.texts[t], blank);
    }
  }
}

std::int16_t Read_DWG_Document(ReaderState& r) {
  const std::int16_t opened = Open_Document_File(r, r.document_name);
  if (opened != open_result::kOpened) return opened;
  // The size field has 32 bits, so larger files are recorded as INT32_MAX.
  r.document_size = static_cast<std::int32_t>(std::min<std::int64_t>(Record_File_Size(*r.file), INT32_MAX));
  DwgDrawing drawing;
  if (!drawing.Open(r.document_name)) return open_result::kCannotOpen;
  const std::vector<DwgTextObject> objects = drawing.Collect_Text_Objects();
  // The image is emptied only once the drawing has opened, so a failure above leaves its content
  // alone. A drawing without texts still opens, with nothing rendered.
  Restart_Memory_Image(r.image);
  Render_DWG_Texts(objects, r.image);
  r.position = ReaderPosition{};
  return open_result::kOpened;
}

}  // namespace brev::engine
