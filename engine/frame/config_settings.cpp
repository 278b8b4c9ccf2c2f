/*
 * Carries index options between an IndexConfig and the fixed-width record a host passes in. A load
 * resets the configuration, copies its values out into the record and frees it; a store resets it,
 * lays the record's values over it, writes the configuration file and frees it. The caller's
 * IndexConfig is thus working space for one call, and nothing reports whether the call succeeded.
 */
#include "engine/frame/config_settings.h"

#include <cstring>

#include "engine/frame/code_pages.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {
namespace {

std::int16_t Bool16(bool value) { return value ? -1 : 0; }

// Cuts the text to N - 1 bytes, so a 101-byte field takes at most 100 and a NUL always follows.
// Clearing the whole field first keeps a longer earlier text from showing behind a shorter one.
template <std::size_t N>
void PutText(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), n);
}

// A field filled to its last byte without a NUL is taken whole, never read past its end.
template <std::size_t N>
std::string GetText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

// Drops a single backslash, so "C:\" becomes "C:"; an empty name stays empty.
std::string Current_Config_Folder() {
  std::string folder = Index_Folder_Name();
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// The command is matched in upper case only; any other value leaves both config and record
// untouched.
void Config_Settings_Worker(IndexConfig& config, const std::string& folder, TConfigSettings& record) {
  if (record.command == 'L') {
    Reset_Config(config, folder);
    PutText(record.index_name, config.index_name);
    record.concurrent = Bool16(config.concurrent);
    record.numbers_common = Bool16(config.numbers_common);
    record.latency = config.latency;
    std::string significant, insignificant;
    // In double-byte code pages a byte above 127 can be half of a character, so only the ASCII
    // part is listed.
    const int top = Is_Double_Byte_Language(config.language) ? 127 : 255;
    for (int c = 21; c <= top; ++c) {
      const std::uint8_t cls = config.char_class[static_cast<std::size_t>(c)];
      // Letters of class 2 are left out: '_' in that class would be listed, 'A' would not. Class 1
      // has no such exception.
      if (cls == 2 && !Is_Ascii_Letter(c)) significant += static_cast<char>(c);
      if (cls == 1) insignificant += static_cast<char>(c);
    }
    PutText(record.significant, significant);
    PutText(record.insignificant, insignificant);
    PutText(record.annotation_drive, config.annotation_drive);
    record.title_after = static_cast<std::int16_t>(config.title_after);
    PutText(record.title_contains, config.title_contains);
    record.date_recognition = Bool16(config.date_recognition);
    record.dot_handling = Bool16(config.dot_handling);
    record.file_name_indexing = Bool16(config.file_name_indexing);
    record.annotation_indexing = Bool16(config.annotation_indexing);
    PutText(record.front_page, config.front_page);
    record.fuzzy_precompensation = Bool16(config.fuzzy_precompensation);
    record.number_recognition = Bool16(config.number_recognition);
    record.summary_indexing = Bool16(config.summary_indexing);
    record.language = config.language;
    record.meta_titles = Bool16(config.meta_titles);
    Free_Config(config);
  } else if (record.command == 'S') {
    Reset_Config(config, folder);
    Set_Abort_Flag(0);
    std::string name = Trim_Blanks(GetText(record.index_name));
    // Blanks are trimmed before the cut, so they don't use up the 40 bytes.
    if (name.size() > 40) name.resize(40);
    config.index_name = name;
    config.concurrent = record.concurrent != 0;
    config.numbers_common = record.numbers_common != 0;
    config.date_recognition = record.date_recognition != 0;
    config.dot_handling = record.dot_handling != 0;
    config.file_name_indexing = record.file_name_indexing != 0;
    config.annotation_indexing = record.annotation_indexing != 0;
    config.fuzzy_precompensation = record.fuzzy_precompensation != 0;
    config.number_recognition = record.number_recognition != 0;
    config.summary_indexing = record.summary_indexing != 0;
    config.latency = record.latency;
    config.annotation_drive = Trim_Blanks(GetText(record.annotation_drive));
    config.title_after = record.title_after;
    std::string title = Trim_Blanks(GetText(record.title_contains));
    if (title.size() > 100) title.resize(100);
    config.title_contains = title;
    // Both character lists go through the parser as configuration lines; an empty list still
    // passes its keyword.
    Parse_Config_Line(config, "SIGNIFICANT " + Trim_Blanks(GetText(record.significant)));
    Parse_Config_Line(config, "INSIGNIFICANT " + Trim_Blanks(GetText(record.insignificant)));
    config.front_page = Trim_Blanks(GetText(record.front_page));
    // Keeps the low byte: 257 is stored as 1.
    config.language = static_cast<std::uint8_t>(record.language & 0xFF);
    config.meta_titles = record.meta_titles != 0;
    Write_Config_File(config);
    Free_Config(config);
  }
}

}  // namespace brev::engine
