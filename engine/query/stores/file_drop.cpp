/*
 * Answers the requests of a drag that carries one file name. Drop_Data builds the name's block
 * afresh for each request, Format_Enumerator walks two identical entries by an index, and
 * Drop_Source turns the key state into a result and keeps no state.
 */
#include "engine/query/stores/file_drop.h"

#include <cstring>

namespace brev::engine::drop {
namespace {

constexpr std::uint32_t kDropHeader = 20;
constexpr std::size_t kMaxName = 255;

}  // namespace

// Asked for 3, a fresh enumerator appends 2, reports 2 in fetched and returns kFalse. fetched may
// be null.
Result Format_Enumerator::Next(std::uint32_t n, std::vector<Format>& out, std::uint32_t* fetched) {
  std::uint32_t copied = 0;
  while (copied < n && index_ < kCount) {
    out.push_back(Format{});
    ++index_;
    ++copied;
  }
  if (fetched) *fetched = copied;
  return copied == n ? kOk : kFalse;
}

Result Format_Enumerator::Skip(std::uint32_t) {
  if (index_ + 1 >= kCount) return kFalse;
  ++index_;
  return kOk;
}

Result Format_Enumerator::Reset() {
  index_ = 0;
  return kOk;
}

// The name ends at its first NUL or after 255 bytes, whichever comes first.
Drop_Data::Drop_Data(const std::string& file_name)
    : file_name_(file_name.substr(0, std::min(file_name.find('\0'), kMaxName))) {}

std::vector<std::uint8_t> Drop_Data::Drop_Block() const {
  // The zero fill also supplies the two closing NULs: an 8-byte name gives 20 + 8 + 2 = 30 bytes.
  std::vector<std::uint8_t> block(kDropHeader + file_name_.size() + 2, 0);
  std::memcpy(block.data(), &kDropHeader, sizeof kDropHeader);  // offset of the list; point, flags 0
  std::memcpy(block.data() + kDropHeader, file_name_.data(), file_name_.size());
  return block;
}

Result Drop_Data::Get_Data(const Format& format, std::vector<std::uint8_t>& medium) const {
  if (format.medium != kGlobalMedium || format.format != kFileDropFormat) return kBadFormat;
  medium = Drop_Block();
  return kOk;
}

Result Drop_Data::Query_Get_Data(const Format& format) const {
  return format.format == kFileDropFormat ? kOk : kUnexpected;
}

Result Drop_Data::Enum_Format(std::uint32_t direction, Format_Enumerator& out) const {
  if (direction == kDirectionGet) {
    out = Format_Enumerator();
    return kOk;
  }
  return direction == kDirectionSet ? kNotImplemented : kInvalidArgument;
}

Result Drop_Source::Query_Continue_Drag(bool escape_pressed, std::uint32_t key_state) {
  // The keys are tested first, so Escape counts only while the state is exactly kLeftButton.
  if (key_state != kLeftButton) return kDrop;
  return escape_pressed ? kCancel : kOk;
}

}  // namespace brev::engine::drop
