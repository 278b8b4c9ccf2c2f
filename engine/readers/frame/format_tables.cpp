// Format names, the allowed formats of the open index and the viewer set.
#include "engine/readers/frame/format_tables.h"

#include <string_view>

#include "engine/frame/index_config.h"
#include "engine/frame/registry_values.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

constexpr std::string_view kFormatNames[kFormatCount] = {
    "Unknown",     "ByPass",     "ASCII",       "WordStar",    "MultiMate",  "MS Word",     "WordPerfect",
    "DCA",         "Source",     "ProWrite",    "WdPerfect42", "XyWrite",    "WordStar5/6", "Ws2000",
    "Manuscript",  "DW4",        "WangWP",      "Samna",       "FW3",        "FFT",         "RTF",
    "OK4",         "Open Access", "dBASE/Fox",  "Q&A Write",   "WinWord",    "DW5",         "WangWp Plus",
    "Signature",   "MASS-11",    "Ami Pro",     "StenoCAT",    "SpreadSheet", "Automatic",  "MS Works",
    "Graphic",     "WestLaw",    "Uniplex",     "External",    "Transcript", "SGML",        "WYSIWYG",
    "WinWord 6",   "Compuserve", "Annotation",  "SQL",         "Win Write",  "PowerPoint",  "MS Works 3",
    "HTML",        "HTML Raw",   "PDF",         "Excel",       "E-Mail",     "Message",     "AutoCAD",
    "Hangul",      "WordPro",    "CHM",         "ZIP",         "MP3",        "ACT",         "XML",
    "Lotus Notes", "EML",        "MHT",         "Flash",       "Cannot Open"};

constexpr std::uint8_t kViewerFormats[] = {2, 6, 20, 25, 30, 42, 49, 52, 57};

}  // namespace

std::string Format_Short_Name(std::uint8_t ordinal) {
  if (ordinal == 38) return External_Format_Names().short_name;
  return ordinal < kFormatCount ? std::string(kFormatNames[ordinal]) : std::string();
}

std::string Format_Name(std::uint8_t ordinal) {
  if (ordinal >= kFormatCount) return {};
  return Pad_Right(Format_Short_Name(ordinal), 11);
}

FormatTables& Format_Tables() {
  FormatTables& tables = State().Part<FormatTables>();
  if (!tables.viewer_loaded) {
    tables.viewer_loaded = true;
    for (const std::uint8_t ordinal : kViewerFormats) tables.viewer.set(ordinal);
  }
  return tables;
}

void Load_Allowed_Formats() {
  FormatTables& tables = Format_Tables();
  const IndexConfig& config = Config();
  for (int i = 0; i < kFormatCount; ++i) tables.allowed[static_cast<std::size_t>(i)] = config.formats_set.test(i);
  if (config.annotation_indexing) tables.allowed.set(44);
}

bool Is_Viewer_Format(std::uint8_t ordinal) {
  return ordinal < kViewerFormatLimit && Format_Tables().viewer.test(ordinal);
}

void Add_Extra_Viewer_Formats(const std::string& list) {
  FormatTables& tables = Format_Tables();
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::int32_t value = 0;
    if (Str_To_Long(list.substr(start, comma - start), value) && value >= 0 && value < kViewerFormatLimit)
      tables.viewer.set(static_cast<std::size_t>(value));
    start = comma + 1;
  }
}

void Load_Extra_Viewer_Formats() {
  char buffer[256] = {};
  Get_User_Registry_Value("OPTIONS", "EXTRAWYSIWYG", "", sizeof buffer, buffer);
  Add_Extra_Viewer_Formats(buffer);
}

}  // namespace brev::engine
