// Short-string fields, line checkpoints and line codes of the index records.
#include "engine/query/indexing/index_records.h"

#include <algorithm>
#include <cstring>

namespace brev::engine {

// Reads a length byte and the characters after it. The length is held to capacity - 1, so a
// damaged length byte cannot carry the read past the field.
std::string Short_Field(const std::uint8_t* field, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(field[0], capacity - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void Set_Short_Field(std::uint8_t* field, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity - 1);
  // Clearing first leaves no bytes of a longer earlier value behind; the text must therefore not
  // point into the field itself.
  std::memset(field, 0, capacity);
  field[0] = static_cast<std::uint8_t>(length);
  std::memcpy(field + 1, text.data(), length);
}

Line_Checkpoint Make_Line_Checkpoint(const ReaderState& r, bool new_paragraph) {
  Line_Checkpoint c{};
  c.offset = r.position.offset;
  c.secondary = r.position.secondary;
  c.tertiary = r.position.tertiary;
  c.word = r.word;
  c.paragraph = r.paragraph;
  c.new_paragraph = new_paragraph ? 1 : 0;
  c.current = r.current;
  c.page = r.page;
  c.left_indent = r.left_indent;
  c.attribute = r.attribute;
  c.temporary_indent = r.temporary_indent;
  c.spacing_counter = static_cast<std::uint8_t>(r.spacing_counter);
  return c;
}

// The checkpoint's new_paragraph is not put back into the reader state, so a caller that needs it
// must take it from the checkpoint.
void Restore_Line_Checkpoint(ReaderState& r, const Line_Checkpoint& c) {
  r.position = ReaderPosition{c.offset, c.secondary, c.tertiary};
  r.word = c.word;
  r.paragraph = c.paragraph;
  r.current = c.current;
  r.page = c.page;
  r.left_indent = c.left_indent;
  r.attribute = c.attribute;
  r.temporary_indent = c.temporary_indent;
  r.spacing_counter = c.spacing_counter;
}

bool Is_Checkpoint_Terminator(const Line_Checkpoint& c) {
  std::uint16_t at14 = 0;
  std::memcpy(&at14, reinterpret_cast<const std::uint8_t*>(&c) + 14, 2);
  // Offset 0 alone is not enough: bytes 14 and 15 of the record must be zero as well.
  return c.offset == 0 && at14 == 0;
}

std::string Strip_Line_Codes(std::string_view text, std::size_t max) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c >= 2 && c <= 6) continue;
    // The limit counts kept bytes only: the bytes 'a', 2, 'b', 'c' with max 2 give "ab".
    if (out.size() < max) out.push_back(ch);
  }
  return out;
}

}  // namespace brev::engine
