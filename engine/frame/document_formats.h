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
//   keyword   the name rules and the FORMATS setting give the format ("" for
//             none); a few further names stand in index_config.cpp
//   choice    its entry in the format choice list offered for a rule (1 to
//             53, in the list's order; 0: not offered)
//   display   the choice list's caption of the entry ("" where not offered)
//   elements  the compound-file elements, upper-cased and joined by '|', that
//             make detection answer this format ("" for none)
//   attribute the name a document's format attribute answers for a format
//             the choice list does not offer ("" for the others, which answer
//             their keyword or caption)
//   shown     that name as displayed, where it differs ("": the attribute)
//
// Invariants, checked below at compile time: row n has the number n, so the
// numbers are unique and none is skipped; every row has a name that fits its
// 11 characters; the choice entries are 1 to 53, each once, each with its
// keyword and caption.
//
// A new format is one row here, its reader's builder declared in its unit's
// header and included by engine/readers/format_registration.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// clang-format off
#define BREV_DOCUMENT_FORMATS(ROW) \
  /*  n   constant        name           reader                         view   keyword          ch  display                        elements  attribute          shown */ \
  ROW(0,  kUnknown,       "Unknown",     No_Reader,                     false, "",              0,  "",                            "", "",                "") \
  ROW(1,  kBypass,        "ByPass",      No_Reader,                     false, "BYPASS",        53, "BYPASS",                      "", "",                "") \
  ROW(2,  kAscii,         "ASCII",       Ascii_Reader_Format,           true,  "ASCII",         3,  "ASCII Text",                  "", "",                "") \
  ROW(3,  kWordStar,      "WordStar",    WordStar_Reader_Format,        false, "WORDSTAR4",     42, "Wordstar 3 or 4",             "", "",                "") \
  ROW(4,  kMultiMate,     "MultiMate",   MultiMate_Reader_Format,       false, "MULTIMATE",     26, "Multimate",                   "", "",                "") \
  ROW(5,  kMsWord,        "MS Word",     Dos_Word_Reader_Format,        false, "MSWORD",        23, "Microsoft Word (DOS)",        "", "",                "") \
  ROW(6,  kWordPerfect,   "WordPerfect", WordPerfect_Reader_Format,     true,  "WORDPERFECT",   39, "WordPerfect 5 - 2000",        "PERFECTOFFICE_MAIN", "",                "") \
  ROW(7,  kDca,           "DCA",         DCA_Reader_Format,             false, "DCA",           16, "IBM DCA/RFT",                 "", "",                "") \
  ROW(8,  kSource,        "Source",      Source_Reader_Format,          false, "SOURCE",        5,  "ASCII Source code",           "", "",                "") \
  ROW(9,  kProWrite,      "ProWrite",    ProWrite_Reader_Format,        false, "PROWRITE",      30, "Professional Write",          "", "",                "") \
  ROW(10, kWordPerfect42, "WdPerfect42", WordPerfect42_Reader_Format,   false, "WORDPERFECT42", 38, "WordPerfect 4.2",             "", "",                "") \
  ROW(11, kXyWrite,       "XyWrite",     XyWrite_Reader_Format,         false, "XYWRITE",       43, "XYWrite",                     "", "",                "") \
  ROW(12, kWordStar5,     "WordStar5/6", WordStar5_Reader_Format,       false, "WORDSTAR5",     41, "Wordstar 5 or 6",             "", "",                "") \
  ROW(13, kWordStar2000,  "Ws2000",      WordStar2000_Reader_Format,    false, "WORDSTAR2000",  40, "Wordstar 2000",               "", "",                "") \
  ROW(14, kManuscript,    "Manuscript",  Manuscript_Reader_Format,      false, "MANUSCRIPT",    18, "Lotus Manuscript",            "", "",                "") \
  ROW(15, kDisplayWrite4, "DW4",         DisplayWrite_Reader_Format,    false, "DW4",           9,  "DisplayWrite 4",              "", "",                "") \
  ROW(16, kWangWp,        "WangWP",      Wang_Reader_Format,            false, "WANGWP",        35, "Wang IWP",                    "", "",                "") \
  ROW(17, kSamna,         "Samna",       No_Reader,                     false, "SAMNA",         0,  "",                            "", "",                "") \
  ROW(18, kFramework,     "FW3",         Framework_Reader_Format,       false, "FW3",           12, "FrameWork 3",                 "", "",                "") \
  ROW(19, kFft,           "FFT",         FFT_Reader_Format,             false, "FFT",           17, "IBM FFT",                     "", "",                "") \
  ROW(20, kRtf,           "RTF",         RTF_Reader_Format,             true,  "RTF",           22, "Microsoft RTF",               "", "",                "") \
  ROW(21, kOk4,           "OK4",         No_Reader,                     false, "OK4",           0,  "",                            "", "",                "") \
  ROW(22, kOpenAccess,    "Open Access", Open_Access_Reader_Format,     false, "OPENACCESS",    27, "Open Access II",              "", "",                "") \
  ROW(23, kDbase,         "dBASE/Fox",   DBase_Reader_Format,           false, "DBASEIII",      8,  "dBASE / FoxPro",              "", "",                "") \
  ROW(24, kQaWrite,       "Q&A Write",   QA_Reader_Format,              false, "Q&A",           31, "Q & A Write",                 "", "",                "") \
  ROW(25, kWinWord,       "WinWord",     Word_Reader_Format,            true,  "WINWORD",       24, "Microsoft Word",              "WORDDOCUMENT", "",                "") \
  ROW(26, kDisplayWrite5, "DW5",         DisplayWrite_Reader_Format,    false, "DW5",           10, "DisplayWrite 5",              "", "",                "") \
  ROW(27, kWangWpPlus,    "WangWp Plus", Wang_Plus_Reader_Format,       false, "WANGWPPLUS",    36, "Wang WP PLUS",                "", "",                "") \
  ROW(28, kSignature,     "Signature",   No_Reader,                     false, "",              0,  "",                            "", "",                "") \
  ROW(29, kMass11,        "MASS-11",     MASS11_Reader_Format,          false, "MASS11",        19, "MASS-11 PC",                  "", "",                "") \
  ROW(30, kAmiPro,        "Ami Pro",     Ami_Pro_Reader_Format,         true,  "AMIPRO",        2,  "Lotus Ami Pro",               "", "",                "") \
  ROW(31, kStenoCat,      "StenoCAT",    No_Reader,                     false, "STENOCAT",      0,  "",                            "", "",                "") \
  ROW(32, kSpreadsheet,   "SpreadSheet", Spreadsheet_Reader_Format,     false, "SPREADSHEET",   33, "SpreadSheet/Other",           "", "",                "") \
  ROW(33, kAuto,          "Automatic",   No_Reader,                     false, "AUTO",          1,  "Best Guess (of...)",          "", "",                "") \
  ROW(34, kMsWorks,       "MS Works",    Works_Reader_Format,           false, "MSWORKS",       25, "Microsoft Works",             "MN0", "",                "") \
  ROW(35, kGraphic,       "Graphic",     No_Reader,                     false, "GRAPHIC",       45, "External Image Viewer",       "", "",                "") \
  ROW(36, kWestLaw,       "WestLaw",     No_Reader,                     false, "WESTLAW",       0,  "",                            "", "",                "") \
  ROW(37, kUniplex,       "Uniplex",     Uniplex_Reader_Format,         false, "UNIPLEX",       34, "Uniplex",                     "", "",                "") \
  ROW(38, kExternal,      "External",    External_Module_Reader_Format, false, "EXTERNAL",      11, "External OEM DLL",            "", "",                "") \
  ROW(39, kTranscript,    "Transcript",  Transcript_Reader_Format,      false, "TRANSCRIPT",    4,  "ASCII Transcript",            "", "",                "") \
  ROW(40, kSgml,          "SGML",        SGML_Reader_Format,            false, "SGML",          32, "SGML Text Only",              "", "",                "") \
  ROW(41, kWysiwyg,       "WYSIWYG",     Viewer_Reader_Format,          false, "WYSIWYG",       0,  "",                            "", "WYSIWYG",         "") \
  ROW(42, kWinWord6,      "WinWord 6",   Word_Reader_Format,            true,  "",              0,  "",                            "", "WINWORD",         "Microsoft Word") \
  ROW(43, kCompuserve,    "Compuserve",  CompuServe_Reader_Format,      false, "COMPUSERVE",    7,  "Compuserve E-Mail",           "", "",                "") \
  ROW(44, kAnnotation,    "Annotation",  Annotation_Reader_Format,      false, "",              0,  "",                            "", "TARQ Annotation", "") \
  ROW(45, kSql,           "SQL",         SQL_Reader_Format,             false, "",              0,  "",                            "", "SQL Data",        "SQL Data Source") \
  ROW(46, kWinWrite,      "Win Write",   Dos_Word_Reader_Format,        false, "WINWRITE",      37, "Windows Write",               "", "",                "") \
  ROW(47, kPowerPoint,    "PowerPoint",  Presentation_Reader_Format,    false, "POWERPOINT",    29, "Microsoft PowerPoint",        "TEXT_CONTENT|POWERPOINT DOCUMENT", "",                "") \
  ROW(48, kMsWorks3,      "MS Works 3",  No_Reader,                     false, "",              0,  "",                            "", "",                "") \
  ROW(49, kHtml,          "HTML",        HTML_Reader_Format,            true,  "HTML",          14, "HTML Text Only",              "", "",                "") \
  ROW(50, kHtmlRaw,       "HTML Raw",    Raw_HTML_Reader_Format,        false, "HTMLRAW",       15, "HTML Raw Codes",              "", "",                "") \
  ROW(51, kPdf,           "PDF",         PDF_Reader_Format,             false, "PDF",           28, "Adobe Acrobat (PDF)",         "", "",                "") \
  ROW(52, kExcel,         "Excel",       Workbook_Reader_Format,        true,  "EXCEL",         21, "Microsoft Excel",             "BOOK|WORKBOOK", "",                "") \
  ROW(53, kEmail,         "E-Mail",      Mail_Store_Reader_Format,      false, "",              0,  "",                            "", "E-mail",          "") \
  ROW(54, kMessage,       "Message",     Outlook_Message_Reader_Format, false, "MSG",           20, "Microsoft MSG",               "", "",                "") \
  ROW(55, kAutoCad,       "AutoCAD",     Drawing_Reader_Format,         false, "AUTOCAD",       6,  "AutoCAD",                     "", "",                "") \
  ROW(56, kHangul,        "Hangul",      Hangul_Reader_Format,          false, "HANGUL",        13, "Haansoft Hangul",             "", "",                "") \
  ROW(57, kWordPro,       "WordPro",     No_Reader,                     true,  "WORDPRO",       44, "Lotus WordPro",               "", "",                "") \
  ROW(58, kChm,           "CHM",         No_Reader,                     false, "CHM",           46, "Microsoft HTML Help (CHM)",   "", "",                "") \
  ROW(59, kZip,           "ZIP",         No_Reader,                     false, "ZIP",           47, "ZIP files",                   "", "",                "") \
  ROW(60, kMp3,           "MP3",         MP3_Reader_Format,             false, "MP3",           48, "MP3",                         "", "",                "") \
  ROW(61, kAct,           "ACT",         ACT_Contact_Reader_Format,     false, "",              0,  "",                            "", "ACT",             "") \
  ROW(62, kXml,           "XML",         XML_Reader_Format,             false, "XML",           49, "XML",                         "", "",                "") \
  ROW(63, kNotes,         "Lotus Notes", Notes_Reader_Format,           false, "",              0,  "",                            "", "Lotus Notes",     "") \
  ROW(64, kEml,           "EML",         Mail_Reader_Format,            false, "EML",           50, "Microsoft EML",               "", "",                "") \
  ROW(65, kMht,           "MHT",         Mail_Reader_Format,            false, "MHT",           51, "Microsoft Web Archive (MHT)", "", "",                "") \
  ROW(66, kFlash,         "Flash",       Flash_Reader_Format,           false, "FLASH",         52, "Flash",                       "", "",                "") \
  ROW(67, kCannotOpen,    "Cannot Open", No_Reader,                     false, "",              0,  "",                            "", "",                "")
// clang-format on

namespace brev::engine {

// Format ordinals by name.
namespace format {
#define BREV_FORMAT_CONSTANT(number, constant, name, reader, viewer, keyword, choice, display, elements, attribute, \
                             shown)                                                                          \
  inline constexpr std::uint8_t constant = number;
BREV_DOCUMENT_FORMATS(BREV_FORMAT_CONSTANT)
#undef BREV_FORMAT_CONSTANT
}  // namespace format

// A row's facts below the readers floor.
struct DocumentFormat {
  std::uint8_t number;
  std::string_view name;
  bool viewer;
  std::string_view keyword;
  int choice;
  std::string_view display;
  std::string_view elements;
  std::string_view attribute;
  std::string_view shown;
};

inline constexpr DocumentFormat kDocumentFormats[] = {
#define BREV_FORMAT_FACTS(number, constant, name, reader, viewer, keyword, choice, display, elements, attribute, shown) \
  {number, name, viewer, keyword, choice, display, elements, attribute, shown},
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
// The entries of the format choice list, 1 to kFormatChoiceEntries, each
// offered by one row that gives it a keyword and a caption.
inline constexpr int kFormatChoiceEntries = 53;
constexpr bool Choice_Entries_Complete() {
  for (int entry = 1; entry <= kFormatChoiceEntries; ++entry) {
    int rows = 0;
    for (const DocumentFormat& row : kDocumentFormats)
      if (row.choice == entry && !row.keyword.empty() && !row.display.empty()) ++rows;
    if (rows != 1) return false;
  }
  for (const DocumentFormat& row : kDocumentFormats)
    if (row.choice < 0 || row.choice > kFormatChoiceEntries || (row.choice == 0 && !row.display.empty()))
      return false;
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
static_assert(format_rows::Choice_Entries_Complete(),
              "choice entries 1 to 53 are offered once each, with a keyword and a caption");
using format_rows::kFormatChoiceEntries;

// The row of an ordinal; nullptr beyond the last format.
constexpr const DocumentFormat* Document_Format(std::uint8_t ordinal) {
  return ordinal < kFormatCount ? &kDocumentFormats[ordinal] : nullptr;
}

}  // namespace brev::engine
