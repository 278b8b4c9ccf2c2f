// Standard OLE property sets of compound documents.
#include "engine/readers/formats/document_properties.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/frame/code_pages.h"
#include "engine/frame/compound_file.h"
#include "engine/frame/index_configuration.h"
#include "engine/readers/formats/bounded_bytes.h"
#include "engine/readers/formats/source_bytes.h"

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Limits the collected text of both property sets together, because they append to the same
// string.
constexpr std::size_t kTextLimit = 4095;
constexpr std::uint32_t kMaxProperties = 100;
constexpr std::uint32_t kMaxDictionaryEntries = 10;
constexpr std::size_t kMaxNameLength = 20;
constexpr std::size_t kMaxValueLength = 3000;
constexpr std::size_t kMaxTitleLength = 150;

std::string_view Fixed_Name(std::uint32_t id, bool document_summary) {
  if (document_summary) {
    switch (id) {
      case 2: return "Category";
      case 14: return "Manager";
      case 15: return "Company";
      default: return {};
    }
  }
  switch (id) {
    case 2: return "Title";
    case 3: return "Subject";
    case 4: return "Author";
    case 5: return "Keywords";
    case 6: return "Comments";
    default: return {};
  }
}

// Characters up to the first NUL, at most `limit`, of `count` bytes at `at`.
std::string Narrow_Text(const Bytes& b, std::uint64_t at, std::uint64_t count, std::size_t limit) {
  std::string out;
  // `count` comes from the file and may be far too large; the size of the set and `limit` end the
  // loop as well.
  for (std::uint64_t i = 0; i < count && at + i < b.size() && out.size() < limit && b[at + i] != 0; ++i)
    out.push_back(static_cast<char>(b[at + i]));
  return out;
}

// The value of a property as text; empty for types without one.
std::string Value_Text(const Bytes& b, std::uint64_t at) {
  const auto type = Word32_At(b, at);
  // For strings this word is the length and the characters follow at `at` + 8; for numbers it is
  // the value itself.
  const auto value = Word32_At(b, at + 4);
  if (!type || !value) return {};
  switch (*type) {
    // The low 16 bits are taken as signed, so 0xFFFF gives "-1".
    case 2: return std::to_string(static_cast<std::int16_t>(*value & 0xFFFF));
    case 3: return std::to_string(static_cast<std::int32_t>(*value));
    case 8: case 30: return Narrow_Text(b, at + 8, *value, kMaxValueLength);
    case 31: {
      std::string out;
      for (std::uint64_t i = 0; i < *value && out.size() < kMaxValueLength; ++i) {
        const std::uint64_t p = at + 8 + 2 * i;
        if (p + 2 > b.size()) break;
        const unsigned unit = b[p] | (b[p + 1] << 8);
        if (unit == 0) break;
        // Units of 256 and above do not fit one byte and become '?'.
        out.push_back(unit < 256 ? static_cast<char>(unit) : '?');
      }
      return out;
    }
    case 11: return (*value & 1) != 0 ? "Yes" : "No";
    default: return {};
  }
}

// Adds only what still fits: at 4090 characters 5 more are taken, at 4095 none.
void Append_Bounded(std::string& text, std::string_view piece) {
  text.append(piece.substr(0, kTextLimit - std::min(kTextLimit, text.size())));
}

}  // namespace

// Goes through each section twice, first for the dictionary and then for the values, because the
// dictionary may be listed after properties that need its names.
void Read_Property_Set(const Bytes& set, bool document_summary, const PropertyOptions& options, std::string& text,
                       std::string& title) {
  if (Word32_At(set, 0) != 0x0000FFFEu) return;
  const std::uint32_t sections = Word32_At(set, 24).value_or(0);
  for (std::uint32_t k = 1; k <= sections; ++k) {
    // The section offsets lie 20 bytes apart, the first at 44. A section count that is too high
    // ends here, once the set has no more bytes.
    const auto section = Word32_At(set, 24ull + 20ull * k);
    if (!section) return;
    const std::uint32_t count = std::min(Word32_At(set, *section + 4ull).value_or(0), kMaxProperties);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> properties;
    for (std::uint32_t i = 0; i < count; ++i) {
      // The entries are pairs of 8 bytes, id and offset, from byte 8 of the section; the offset
      // counts from the section's start.
      const auto id = Word32_At(set, *section + 8ull + 8ull * i);
      const auto offset = Word32_At(set, *section + 12ull + 8ull * i);
      if (!id || !offset) break;
      properties.emplace_back(*id, *offset);
    }
    std::vector<std::pair<std::uint32_t, std::string>> dictionary;
    for (const auto& [id, offset] : properties) {
      if (id != 0) continue;
      std::uint64_t at = std::uint64_t{*section} + offset;
      const std::uint32_t entries = std::min(Word32_At(set, at).value_or(0), kMaxDictionaryEntries);
      at += 4;
      for (std::uint32_t e = 0; e < entries; ++e) {
        const auto name_id = Word32_At(set, at);
        const auto length = Word32_At(set, at + 4);
        if (!name_id || !length) break;
        dictionary.emplace_back(*name_id, Narrow_Text(set, at + 8, *length, kMaxNameLength));
        // Steps by the stored length even when the name was cut to 20 characters: an entry at 100
        // with length 30 puts the next at 138.
        at += 8ull + *length;
      }
    }
    for (const auto& [id, offset] : properties) {
      if (id == 0) continue;
      std::string name(Fixed_Name(id, document_summary));
      // A dictionary name replaces the fixed one, and the last entry for an id wins. Properties
      // without either name are passed over.
      for (const auto& [name_id, entry] : dictionary)
        if (name_id == id) name = entry;
      if (name.empty()) continue;
      const std::string value = Value_Text(set, std::uint64_t{*section} + offset);
      // The title is taken even when no text is wanted, and a later title replaces an earlier one.
      if (options.take_title && (name == "Title" || Upper_Case_String(name) == "TITLE"))
        title = value.substr(0, kMaxTitleLength);
      if (options.include_text && !value.empty()) {
        Append_Bounded(text, name);
        Append_Bounded(text, ": ");
        Append_Bounded(text, value);
        Append_Bounded(text, "\x02\x0E");
      }
    }
  }
}

std::string Read_Document_Properties(ReaderState& r) {
  const Index_Configuration in_force = Index_Configuration_In_Force();
  const PropertyOptions options{in_force.summary_indexing, in_force.meta_titles};
  // With both options off the streams are not read at all.
  if (!options.include_text && !options.take_title) return {};
  std::string text;
  std::string title;
  // The second name is written in two pieces because "\x05D" would be read as one hexadecimal
  // escape, D being a hexadecimal digit.
  const std::pair<const char*, bool> sets[] = {{"\x05SummaryInformation", false},
                                               {"\x05" "DocumentSummaryInformation", true}};
  for (const auto& [name, document_summary] : sets) {
    const auto bytes = Read_Storage_Stream(r, name);
    if (!bytes) continue;
    Read_Property_Set(*bytes, document_summary, options, text, title);
  }
  // Without a title in the properties, the one already held by the reader stays.
  if (!title.empty()) r.meta_title = title;
  // The line of dashes is added outside the limit, so the result can reach 4095 + 55 = 4150
  // characters.
  if (options.include_text && !text.empty())
    text += "\r" + std::string(52, '-') + "\r\r";
  return text;
}

}  // namespace brev::engine
