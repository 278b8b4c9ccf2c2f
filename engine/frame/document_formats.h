// The document formats the engine knows, one row each. Every other list of
// formats is made from these rows: the `format::` constants, the short names,
// the readers the readers floor registers, the viewer's default set and the
// compound-file elements detection recognises.
//
// Columns:
//   number    the Format_Ordinal that document records, rules and the index
//             configuration store; never renumber a row
//   constant  its name in `format::`
//   name      the short name (at most 11 characters) of lists and logs
//   reader    the readers floor's function that builds the format's
//             ReaderFormat (No_Reader: documents of the format are not read);
//             only the readers floor expands this column
//   viewer    whether the outside viewer renders the format by default
//   elements  the compound-file elements, upper-cased and joined by '|', that
//             make detection answer this format ("" for none)
//
// Invariants, checked below at compile time: row n has the number n, so the
// numbers are unique and none is skipped; every row has a name that fits its
// 11 characters.
//
// A new format is one row here, its reader's builder declared in its unit's
// header and included by engine/readers/format_registration.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// clang-format off
#define BREV_DOCUMENT_FORMATS(ROW)                                                                        \
  /*  number constant         name           reader                        viewer elements */           \
  ROW(0,  kUnknown,       "Unknown",     No_Reader,                    false, "")                        \
  ROW(1,  kBypass,        "ByPass",      No_Reader,                    false, "")                        \
  ROW(2,  kAscii,         "ASCII",       Ascii_Reader_Format,          true,  "")                        \
  ROW(3,  kWordStar,      "WordStar",    WordStar_Reader_Format,       false, "")                        \
  ROW(4,  kMultiMate,     "MultiMate",   MultiMate_Reader_Format,      false, "")                        \
  ROW(5,  kMsWord,        "MS Word",     Dos_Word_Reader_Format,       false, "")                        \
  ROW(6,  kWordPerfect,   "WordPerfect", WordPerfect_Reader_Format,    true,  "PERFECTOFFICE_MAIN")      \
  ROW(7,  kDca,           "DCA",         DCA_Reader_Format,            false, "")                        \
  ROW(8,  kSource,        "Source",      Source_Reader_Format,         false, "")                        \
  ROW(9,  kProWrite,      "ProWrite",    ProWrite_Reader_Format,       false, "")                        \
  ROW(10, kWordPerfect42, "WdPerfect42", WordPerfect42_Reader_Format,  false, "")                        \
  ROW(11, kXyWrite,       "XyWrite",     XyWrite_Reader_Format,        false, "")                        \
  ROW(12, kWordStar5,     "WordStar5/6", WordStar5_Reader_Format,      false, "")                        \
  ROW(13, kWordStar2000,  "Ws2000",      WordStar2000_Reader_Format,   false, "")                        \
  ROW(14, kManuscript,    "Manuscript",  Manuscript_Reader_Format,     false, "")                        \
  ROW(15, kDisplayWrite4, "DW4",         DisplayWrite_Reader_Format,   false, "")                        \
  ROW(16, kWangWp,        "WangWP",      Wang_Reader_Format,           false, "")                        \
  ROW(17, kSamna,         "Samna",       No_Reader,                    false, "")                        \
  ROW(18, kFramework,     "FW3",         Framework_Reader_Format,      false, "")                        \
  ROW(19, kFft,           "FFT",         FFT_Reader_Format,            false, "")                        \
  ROW(20, kRtf,           "RTF",         RTF_Reader_Format,            true,  "")                        \
  ROW(21, kOk4,           "OK4",         No_Reader,                    false, "")                        \
  ROW(22, kOpenAccess,    "Open Access", Open_Access_Reader_Format,    false, "")                        \
  ROW(23, kDbase,         "dBASE/Fox",   DBase_Reader_Format,          false, "")                        \
  ROW(24, kQaWrite,       "Q&A Write",   QA_Reader_Format,             false, "")                        \
  ROW(25, kWinWord,       "WinWord",     Word_Reader_Format,           true,  "WORDDOCUMENT")            \
  ROW(26, kDisplayWrite5, "DW5",         DisplayWrite_Reader_Format,   false, "")                        \
  ROW(27, kWangWpPlus,    "WangWp Plus", Wang_Plus_Reader_Format,      false, "")                        \
  ROW(28, kSignature,     "Signature",   No_Reader,                    false, "")                        \
  ROW(29, kMass11,        "MASS-11",     MASS11_Reader_Format,         false, "")                        \
  ROW(30, kAmiPro,        "Ami Pro",     Ami_Pro_Reader_Format,        true,  "")                        \
  ROW(31, kStenoCat,      "StenoCAT",    No_Reader,                    false, "")                        \
  ROW(32, kSpreadsheet,   "SpreadSheet", Spreadsheet_Reader_Format,    false, "")                        \
  ROW(33, kAuto,          "Automatic",   No_Reader,                    false, "")                        \
  ROW(34, kMsWorks,       "MS Works",    Works_Reader_Format,          false, "MN0")                     \
  ROW(35, kGraphic,       "Graphic",     No_Reader,                    false, "")                        \
  ROW(36, kWestLaw,       "WestLaw",     No_Reader,                    false, "")                        \
  ROW(37, kUniplex,       "Uniplex",     Uniplex_Reader_Format,        false, "")                        \
  ROW(38, kExternal,      "External",    External_Module_Reader_Format, false, "")                       \
  ROW(39, kTranscript,    "Transcript",  Transcript_Reader_Format,     false, "")                        \
  ROW(40, kSgml,          "SGML",        SGML_Reader_Format,           false, "")                        \
  ROW(41, kWysiwyg,       "WYSIWYG",     Viewer_Reader_Format,         false, "")                        \
  ROW(42, kWinWord6,      "WinWord 6",   Word_Reader_Format,           true,  "")                        \
  ROW(43, kCompuserve,    "Compuserve",  CompuServe_Reader_Format,     false, "")                        \
  ROW(44, kAnnotation,    "Annotation",  Annotation_Reader_Format,     false, "")                        \
  ROW(45, kSql,           "SQL",         SQL_Reader_Format,            false, "")                        \
  ROW(46, kWinWrite,      "Win Write",   Dos_Word_Reader_Format,       false, "")                        \
  ROW(47, kPowerPoint,    "PowerPoint",  Presentation_Reader_Format,   false, "TEXT_CONTENT|POWERPOINT DOCUMENT") \
  ROW(48, kMsWorks3,      "MS Works 3",  No_Reader,                    false, "")                        \
  ROW(49, kHtml,          "HTML",        HTML_Reader_Format,           true,  "")                        \
  ROW(50, kHtmlRaw,       "HTML Raw",    Raw_HTML_Reader_Format,       false, "")                        \
  ROW(51, kPdf,           "PDF",         PDF_Reader_Format,            false, "")                        \
  ROW(52, kExcel,         "Excel",       Workbook_Reader_Format,       true,  "BOOK|WORKBOOK")           \
  ROW(53, kEmail,         "E-Mail",      Mail_Store_Reader_Format,     false, "")                        \
  ROW(54, kMessage,       "Message",     Outlook_Message_Reader_Format, false, "")                       \
  ROW(55, kAutoCad,       "AutoCAD",     Drawing_Reader_Format,        false, "")                        \
  ROW(56, kHangul,        "Hangul",      Hangul_Reader_Format,         false, "")                        \
  ROW(57, kWordPro,       "WordPro",     No_Reader,                    true,  "")                        \
  ROW(58, kChm,           "CHM",         No_Reader,                    false, "")                        \
  ROW(59, kZip,           "ZIP",         No_Reader,                    false, "")                        \
  ROW(60, kMp3,           "MP3",         MP3_Reader_Format,            false, "")                        \
  ROW(61, kAct,           "ACT",         ACT_Contact_Reader_Format,    false, "")                        \
  ROW(62, kXml,           "XML",         XML_Reader_Format,            false, "")                        \
  ROW(63, kNotes,         "Lotus Notes", Notes_Reader_Format,          false, "")                        \
  ROW(64, kEml,           "EML",         Mail_Reader_Format,           false, "")                        \
  ROW(65, kMht,           "MHT",         Mail_Reader_Format,           false, "")                        \
  ROW(66, kFlash,         "Flash",       Flash_Reader_Format,          false, "")                        \
  ROW(67, kCannotOpen,    "Cannot Open", No_Reader,                    false, "")
// clang-format on

namespace brev::engine {

// Format ordinals by name.
namespace format {
#define BREV_FORMAT_CONSTANT(number, constant, name, reader, viewer, elements) \
  inline constexpr std::uint8_t constant = number;
BREV_DOCUMENT_FORMATS(BREV_FORMAT_CONSTANT)
#undef BREV_FORMAT_CONSTANT
}  // namespace format

// A row's facts below the readers floor.
struct DocumentFormat {
  std::uint8_t number;
  std::string_view name;
  bool viewer;
  std::string_view elements;
};

inline constexpr DocumentFormat kDocumentFormats[] = {
#define BREV_FORMAT_FACTS(number, constant, name, reader, viewer, elements) {number, name, viewer, elements},
    BREV_DOCUMENT_FORMATS(BREV_FORMAT_FACTS)
#undef BREV_FORMAT_FACTS
};

inline constexpr int kFormatCount = static_cast<int>(std::size(kDocumentFormats));

namespace format_rows {
constexpr bool Numbered_By_Position() {
  for (std::size_t i = 0; i < std::size(kDocumentFormats); ++i)
    if (kDocumentFormats[i].number != i) return false;
  return true;
}
constexpr bool Named_Within_Eleven() {
  for (const DocumentFormat& row : kDocumentFormats)
    if (row.name.empty() || row.name.size() > 11) return false;
  return true;
}
// Whether `visit` answers true for one of the '|'-joined `names`.
template <typename Visit>
constexpr bool Any_Element(std::string_view names, Visit visit) {
  while (!names.empty()) {
    const std::size_t bar = names.find('|');
    if (visit(names.substr(0, bar))) return true;
    names = bar == std::string_view::npos ? std::string_view() : names.substr(bar + 1);
  }
  return false;
}
constexpr bool Lists_Element(std::string_view names, std::string_view name) {
  return Any_Element(names, [name](std::string_view listed) { return listed == name; });
}
// Detection answers the first row listing an element: two rows may not list one.
constexpr bool Elements_Unique() {
  for (std::size_t i = 0; i < std::size(kDocumentFormats); ++i) {
    const bool listed_again = Any_Element(kDocumentFormats[i].elements, [i](std::string_view name) {
      for (std::size_t j = i + 1; j < std::size(kDocumentFormats); ++j)
        if (Lists_Element(kDocumentFormats[j].elements, name)) return true;
      return false;
    });
    if (listed_again) return false;
  }
  return true;
}
}  // namespace format_rows
static_assert(format_rows::Numbered_By_Position(), "row n must carry the number n: unique, none skipped");
static_assert(format_rows::Named_Within_Eleven(), "every format needs a short name of 1 to 11 characters");
static_assert(format_rows::Elements_Unique(), "a compound-file element may identify one format only");

// The row of an ordinal; nullptr beyond the last format.
constexpr const DocumentFormat* Document_Format(std::uint8_t ordinal) {
  return ordinal < kFormatCount ? &kDocumentFormats[ordinal] : nullptr;
}

}  // namespace brev::engine
