/*
 * Translates between the engine's drop formats and the desktop's target names, and turns a file
 * drop block into a list of URLs. The block starts with fields, one giving the offset of a run of
 * NUL-ended names that an empty name closes.
 */
#include "engine/api/desktop/drop_targets.h"

#include <QString>
#include <QUrl>
#include <cstring>

#include "engine/query/stores/file_drop.h"
#include "paths/paths.h"

namespace brev::engine::x_drop {
namespace {

constexpr char kUriList[] = "text/uri-list";
constexpr std::size_t kNamesOffsetField = 0;
constexpr std::size_t kWideNamesField = 16;

// A field that does not fit in the block reads as 0, so a short block is not read past its end.
std::int32_t Block_Field(const std::vector<std::uint8_t>& block, std::size_t at) {
  std::int32_t value = 0;
  if (at + sizeof value <= block.size()) std::memcpy(&value, block.data() + at, sizeof value);
  return value;
}

}  // namespace

std::uint16_t Format_Of_Target(const std::string& target) {
  if (target == kUriList) return drop::kFileDropFormat;
  for (const char* text : {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"})
    if (target == text) return drop::kTextFormat;
  return target.starts_with("text/plain") ? drop::kTextFormat : 0;
}

// Only the file drop is offered, although Format_Of_Target also recognises text names.
std::vector<std::string> Targets_Of_Format(std::uint16_t format) {
  if (format == drop::kFileDropFormat) return {kUriList};
  return {};
}

std::string Uri_List(const std::vector<std::uint8_t>& block) {
  std::string list;
  const std::int32_t names = Block_Field(block, kNamesOffsetField);
  // The data object makes 8-bit names only.
  if (names < 0 || Block_Field(block, kWideNamesField) != 0) return list;
  for (auto at = static_cast<std::size_t>(names); at < block.size() && block[at] != 0;) {
    const auto* name = reinterpret_cast<const char*>(block.data() + at);
    // The length is capped at the block's end, in case the last name has no NUL.
    const std::size_t length = strnlen(name, block.size() - at);
    const std::string host_path = paths::ToPosix(std::string(name, length));
    list += QUrl::fromLocalFile(QString::fromStdString(host_path)).toEncoded().toStdString() + "\r\n";
    // Steps over the name and its NUL: a 5-byte name at 20 puts the next at 26.
    at += length + 1;
  }
  return list;
}

}  // namespace brev::engine::x_drop
