// The keyword parser of TARQ.SET and option lines.
//
// Keywords, "=" and values may lie on different lines: the parser only sees
// a stream of words. Every error is error 2000 "Error in <input> <message>";
// parsing goes on with the next word and the first message stays.
#include <optional>
#include <unordered_map>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

// Wraps the stream of words and the error reports for one call of Parse_Settings. It keeps a
// reference to the word source, which must outlive it. The handlers draw from the same stream, so
// each has to take exactly the words that belong to its keyword: a word left behind is read next
// as a keyword, and one too many swallows the keyword that follows.
class Parser {
 public:
  Parser(const NextWord& next_word, std::string_view input_name, const Control_File* source)
      : next_(next_word), input_(input_name), source_(source) {}

  std::string Next() { return next_(); }

  void Fail(const std::string& message) { Raise_Error(kErrorDetailOnly, "Error in " + input_ + " " + message); }

  // Reads "= value"; false (with the error reported) when either is missing.
  bool Value(std::string_view keyword, std::string& value, std::string_view name_in_message = {}) {
    // The word tested is used up even when it is not "=". From PORT LPT1 PAGINATE the word LPT1 is
    // lost with the error, and parsing resumes at PAGINATE.
    if (Next() != "=") {
      Fail("\"=\" expected following " + std::string(keyword));
      return false;
    }
    value = Next();
    // An empty word means the end of the input, so a value handed on has at least one character;
    // Swap_Setting relies on that when it looks at the last one.
    if (value.empty()) {
      Fail("Parameter missing for " + std::string(name_in_message.empty() ? keyword : name_in_message));
      return false;
    }
    return true;
  }

  bool Number(std::string_view keyword, int32_t& number, std::string_view message) {
    std::string value;
    if (!Value(keyword, value)) return false;
    // Parsed into a local first, so a value that is not a number leaves the setting as it was.
    int32_t parsed = 0;
    if (!Str_To_Long(value, parsed)) {
      Fail(std::string(message));
      return false;
    }
    number = parsed;
    return true;
  }

  // Where a value that names a file or folder leads (control_files.h): as
  // written from the host or a trusted file; else one name in the file's
  // folder, or nothing when refused.
  std::optional<std::string> Place(std::string_view keyword, const std::string& value) const {
    return source_ == nullptr ? std::optional<std::string>(value) : source_->Place(keyword, value);
  }
  std::optional<Name_In_Folder> Place_In_Folder(std::string_view keyword, const std::string& value) const {
    if (source_ == nullptr) return Name_In_Folder{nullptr, value};
    return source_->Place_In_Folder(keyword, value);
  }
  // True for a file others may write (refusing the keyword), false for the
  // host and a trusted file.
  bool Refused_From_Others(std::string_view keyword, std::string_view why) const {
    if (source_ == nullptr || source_->Trusted()) return false;
    source_->Refuse(keyword, why);
    return true;
  }

  // The words up to the end of the input.
  std::string Rest() {
    std::string joined;
    for (std::string word = Next(); !word.empty(); word = Next()) {
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    return joined;
  }

 private:
  const NextWord& next_;
  std::string input_;
  const Control_File* source_;
};

using Handler = void (*)(Parser&, SettingsState&, const std::string& keyword);

void Text_Setting(Parser& p, const std::string& keyword, std::string& target, std::size_t limit) {
  std::string value;
  if (p.Value(keyword, value)) target = Cut_To_Length(value, limit);
}

void File_Setting(Parser& p, const std::string& keyword, std::string* target) {
  std::string value;
  if (!p.Value(keyword, value)) return;
  const std::optional<std::string> file = p.Place(keyword, value);
  if (!file) return;
  // A null target means that the file is only looked for. Otherwise the name is kept even when the
  // file is missing, which is then reported.
  if (target != nullptr) *target = *file;
  if (!File_Exists(*file)) p.Fail(keyword + " file " + value + " cannot be opened");
}

// A folder keyword whose value is kept as the folder's name.
void Folder_Setting(Parser& p, const std::string& keyword, std::string& target, std::string_view name_in_message = {}) {
  std::string value;
  if (!p.Value(keyword, value, name_in_message)) return;
  if (const std::optional<std::string> folder = p.Place(keyword, value)) target = Cut_To_Length(*folder, 255);
}

// AUDITFILE: a file appended to for every audited event, long after the
// settings were read; from a file others may write it is kept to that file's
// folder, held open since.
void Audit_File_Setting(Parser& p, SettingsState& s, const std::string& keyword) {
  std::string value;
  if (!p.Value(keyword, value)) return;
  std::optional<Name_In_Folder> file = p.Place_In_Folder(keyword, value);
  if (!file) {
    // Refused, and told so: with no other audit file in force the events
    // are written nowhere, and the run goes on.
    if (s.audit.file.empty()) s.audit.unavailable = true;
    return;
  }
  // Another file is tried afresh; the same one stays as it was found.
  if (file->engine_path != s.audit.place.engine_path) s.audit.unavailable = false;
  // The name is kept as written, which is what Write_Settings_File and Fill_Record give back,
  // while place holds where it leads.
  s.audit.file = Cut_To_Length(value, 255);
  s.audit.place = std::move(*file);
}

void Date_Setting(Parser& p, const std::string& keyword, int32_t& target) {
  std::string value;
  // Text that is too short or not all digits stores 0, and no error is reported for it.
  if (p.Value(keyword, value)) target = Parse_Date_Digits(value);
}

// SWAP = folder: the folder must exist; it is looked at, never entered.
// Work files are made and opened again by name, so a file others may write
// never puts them in a folder (its own included) where others could change
// them between the two.
void Swap_Setting(Parser& p, SettingsState& s, const std::string& keyword) {
  std::string value;
  if (!p.Value(keyword, value)) return;
  if (p.Refused_From_Others(keyword, "work files stay in the runner's own temporary folder")) return;
  std::string folder = value;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (!Directory_Exists(folder)) {
    p.Fail("SWAP directory " + value + " does not exist");
    return;
  }
  // The stored folder ends in a backslash, so a file name can be added directly: D:\TMP becomes
  // D:\TMP\.
  if (value.back() != '\\') value += '\\';
  s.swap_folder = value;
  s.swap_given = true;
}

// Sets graphic_type to 0 for PCX, 1 for GIF and 2 for EXTERNAL. After EXTERNAL each word up to the
// end of the input is taken as a type of at most three characters, so the keyword has to come last
// in its input. graphic_extension keeps its earlier value in that case.
void Graph_Type_Setting(Parser& p, SettingsState& s, const std::string& keyword) {
  std::string value;
  if (!p.Value(keyword, value)) return;
  if (value == "PCX" || value == "GIF") {
    s.graphic_type = value == "PCX" ? 0 : 1;
    s.graphic_extension = value;
  } else if (value == "EXTERNAL") {
    s.graphic_type = 2;
    Call_If_Installed(Neighbours().Reset_External_Graphic_Types);
    for (std::string word = p.Next(); !word.empty(); word = p.Next()) {
      Call_If_Installed(Neighbours().Add_External_Graphic_Type, Cut_To_Length(word, 3));
    }
  } else {
    p.Fail("Unexpected word after GRAPHTYPE=");
  }
}

// Serves four keywords, whose first letter becomes the query kind: C for CONTEXT, N for NAMES, H
// for HITLIST and Q for QUERY. A value has to be there, but it and the rest of the input are only
// consumed, so nothing after such a keyword takes effect.
void Query_Kind_Setting(Parser& p, SettingsState& s, const std::string& keyword) {
  std::string value;
  if (!p.Value(keyword, value)) return;
  p.Rest();
  s.query_kind = keyword[0];
  State().prefix_every_code = keyword != "QUERY";
}

// Makes a handler that stores one fixed value and takes no further word. The lambda captures
// nothing, which lets it convert to the plain function pointer Handler; field may be a nested one
// such as audit.on.
#define FLAG(field, value) [](Parser&, SettingsState& s, const std::string&) { s.field = value; }

// The table is built on the first call and then shared. Its keys are in upper case because
// Split_Parameters raises words outside quotes; a lower-case keyword inside double quotes is not
// found. The lookup needs the whole word, so PAGI does not stand for PAGINATE.
const std::unordered_map<std::string, Handler>& Keywords() {
  static const std::unordered_map<std::string, Handler> table = {
      {"PRINTER",
       [](Parser& p, SettingsState& s, const std::string& k) {
         std::string value;
         if (!p.Value(k, value)) return;
         // Stores 0 for POSTSCRIPT and 1 for ASCII; another word is reported and the printer stays
         // as set.
         if (value == "POSTSCRIPT" || value == "ASCII") {
           s.printer_kind = value == "ASCII" ? 1 : 0;
         } else {
           p.Fail("Unexpected word after PRINTER=");
         }
       }},
      {"PORT", [](Parser& p, SettingsState& s, const std::string& k) { Text_Setting(p, k, s.printer_port, 255); }},
      {"DOUBLESPACE", FLAG(double_spacing, true)},
      {"NODOUBLESPACE", FLAG(double_spacing, false)},
      {"PAGINATE", FLAG(paginate, true)},
      {"NOPAGINATE", FLAG(paginate, false)},
      {"LEFTMARGIN",
       [](Parser& p, SettingsState& s, const std::string& k) {
         p.Number(k, s.left_margin, "Numeric quantity expected after LEFTMARGIN");
       }},
      {"LINESPERPAGE",
       [](Parser& p, SettingsState& s, const std::string& k) {
         p.Number(k, s.lines_per_page, "Numeric quantity expected after LINESPERPAGE");
       }},
      {"SETUP", [](Parser& p, SettingsState&, const std::string& k) { std::string v; p.Value(k, v); }},
      {"SHUTDOWN", [](Parser& p, SettingsState&, const std::string& k) { std::string v; p.Value(k, v); }},
      {"RECALL", [](Parser& p, SettingsState&, const std::string& k) { std::string v; p.Value(k, v); }},
      {"FFBEFORE", FLAG(form_feed_before, true)},
      {"NOFFBEFORE", FLAG(form_feed_before, false)},
      {"FFAFTER", FLAG(form_feed_after, true)},
      {"NOFFAFTER", FLAG(form_feed_after, false)},
      {"PREHIT", [](Parser& p, SettingsState& s, const std::string& k) { Text_Setting(p, k, s.hit_prefix, 35); }},
      {"POSTHIT", [](Parser& p, SettingsState& s, const std::string& k) { Text_Setting(p, k, s.hit_suffix, 35); }},
      {"CONTEXTLINES",
       [](Parser& p, SettingsState& s, const std::string& k) {
         std::string value;
         if (!p.Value(k, value)) return;
         int32_t n = 0;
         // PARA takes the place of a number and is stored as -1.
         if (value == "PARA") {
           s.context_lines = -1;
         } else if (Str_To_Long(value, n)) {
           s.context_lines = n;
         } else {
           p.Fail("Numeric quantity expected after CONTEXTLINES");
         }
       }},
      {"SORT",
       [](Parser& p, SettingsState& s, const std::string& k) {
         // The stored code is the position in this list counted from 1: DEFAULT gives 1, DATE 7
         // and RELEVANCY 8. Reordering the names changes the codes, and the bound 8 of the loop
         // has to match the list.
         static const char* const kSorts[] = {"DEFAULT", "HITS", "SIZE", "PATH", "EXTENSION", "NAME", "DATE", "RELEVANCY"};
         std::string value;
         if (!p.Value(k, value)) return;
         for (int16_t i = 0; i < 8; ++i) {
           if (value == kSorts[i]) {
             s.sort_code = static_cast<int16_t>(i + 1);
             return;
           }
         }
         p.Fail("Unrecognised SORT parameter");
       }},
      {"TITLES", FLAG(list_by_titles, true)},
      {"FILENAMES", FLAG(list_by_titles, false)},
      {"ZOOM", FLAG(zoom, true)},
      {"UNZOOM", FLAG(zoom, false)},
      {"NOAUTOSYNONYMS", FLAG(auto_synonyms, false)},
      {"AUTOSYNONYMS", FLAG(auto_synonyms, true)},
      {"AUTOCONFLATE", FLAG(auto_conflate, true)},
      {"NOAUTOCONFLATE", FLAG(auto_conflate, false)},
      {"CLIPCONFIRM", FLAG(clip_confirm, true)},
      {"NOCLIPCONFIRM", FLAG(clip_confirm, false)},
      {"DBSELECT", FLAG(database_select, true)},
      {"AUDITON", FLAG(audit.on, true)},
      {"AUDITUID", [](Parser& p, SettingsState& s, const std::string& k) { Text_Setting(p, k, s.audit.user_id, 80); }},
      {"AUDITFILE", Audit_File_Setting},
      {"AUDITERRORS", FLAG(audit.errors, true)},
      {"AUDITQUERIES", FLAG(audit.queries, true)},
      {"AUDITRESULTS", FLAG(audit.results, true)},
      {"AUDITBROWSES", FLAG(audit.browses, true)},
      {"AUDITACTIVATES", FLAG(audit.activates, true)},
      {"AUDITANNOTATES", FLAG(audit.annotates, true)},
      {"AUDITSTARTS", FLAG(audit.starts, true)},
      {"AUDITLOADS", FLAG(audit.loads, true)},
      {"AUDITDATABASES", FLAG(audit.databases, true)},
      {"NOSOUND", FLAG(sound, false)},
      {"SOUND", FLAG(sound, true)},
      {"COLORS",
       [](Parser& p, SettingsState&, const std::string&) {
         // Takes nine words and keeps none, with an "=" counted among them: COLORS = 1 2 3 4 5 6 7
         // 8 is used up exactly. At the end of the input the remaining calls just return empty
         // words.
         for (int i = 0; i < 9; ++i) p.Next();
       }},
      {"GRAPHTYPE", Graph_Type_Setting},
      {"MONO",
       [](Parser&, SettingsState& s, const std::string&) {
         // These handlers change mono and display_mode together: mode 0 here, 1 for COLOUR and
         // COLOR, 2 for AUTODISPLAY, with mono true only for mode 0.
         s.mono = true;
         s.display_mode = 0;
       }},
      {"COLOUR",
       [](Parser&, SettingsState& s, const std::string&) {
         s.mono = false;
         s.display_mode = 1;
       }},
      {"COLOR",
       [](Parser&, SettingsState& s, const std::string&) {
         s.mono = false;
         s.display_mode = 1;
       }},
      {"AUTODISPLAY",
       [](Parser&, SettingsState& s, const std::string&) {
         s.mono = false;
         s.display_mode = 2;
       }},
      {"LOAD", FLAG(load, true)},
      {"UNLOAD", FLAG(unload, true)},
      {"STOPKEY", FLAG(stop_key, true)},
      {"NOPREEMPT", FLAG(no_preempt, true)},
      {"MENUFIRST", FLAG(start_mode, 1)},
      {"SAVEDFIRST", FLAG(start_mode, 2)},
      {"COMMANDFIRST", FLAG(start_mode, 0)},
      {"CONCEPTFIRST", FLAG(start_mode, 3)},
      {"CONCEPTONLY", FLAG(start_mode, 4)},
      {"ENGLISHFIRST", FLAG(start_mode, 5)},
      {"NOTSR", FLAG(tsr, false)},
      {"NOSYNEDIT", FLAG(permissions.synonym_edit, false)},
      {"NOCONCEPTEDIT", FLAG(permissions.concept_edit, false)},
      {"NOSAVEDEDIT", FLAG(permissions.saved_edit, false)},
      {"NOCOPY", FLAG(permissions.copy, false)},
      {"NOGRAPHPOP", FLAG(permissions.graphic_popup, false)},
      {"NOPASTE", FLAG(permissions.paste, false)},
      {"NODDA", FLAG(permissions.dda, false)},
      {"NOANNOTATE", FLAG(permissions.annotate, false)},
      {"NODIRSELECT", FLAG(permissions.folder_select, false)},
      {"NOCATEDIT", FLAG(permissions.category_edit, false)},
      {"NOPRINT", FLAG(permissions.print, false)},
      {"DIRCONSTRAINT",
       [](Parser& p, SettingsState& s, const std::string& k) {
         std::string value;
         if (!p.Value(k, value)) return;
         // Expanded while reading, so the constraint is kept as a full path; a refused folder
         // leaves the old one in force.
         if (const std::optional<std::string> folder = p.Place(k, value)) s.folder_constraint = Expand_File_Name(*folder);
       }},
      {"NOCUSTOMIZATION", FLAG(customisation, false)},
      {"CUSTOMOVERRIDE", FLAG(customisation, true)},
      {"EMS", FLAG(memory_mode, 0)},
      {"NOEMS", FLAG(memory_mode, 1)},
      {"AUTOEMS", FLAG(memory_mode, 2)},
      {"DDASWAP", FLAG(dda_swap, true)},
      {"NODDASWAP", FLAG(dda_swap, false)},
      {"TSRSWAP", FLAG(tsr_swap, true)},
      {"NOTSRSWAP", FLAG(tsr_swap, false)},
      {"LARGE", [](Parser&, SettingsState&, const std::string&) {}},
      {"COMPACT", [](Parser&, SettingsState&, const std::string&) {}},
      {"POPUPKEY",
       [](Parser& p, SettingsState& s, const std::string& k) {
         std::string value;
         if (p.Value(k, value)) s.popup_key = Hex_To_Word(value);
       }},
      {"PASTEKEY",
       [](Parser& p, SettingsState& s, const std::string& k) {
         std::string value;
         if (p.Value(k, value)) s.paste_key = Hex_To_Word(value);
       }},
      {"SWAP", Swap_Setting},
      {"PLAYDELAY", [](Parser&, SettingsState&, const std::string&) {}},
      {"PRINTLIMIT",
       [](Parser& p, SettingsState& s, const std::string& k) {
         p.Number(k, s.print_limit, "Numeric quantity expected after PRINTLIMIT");
       }},
      {"INDEXBATCHLIMIT",
       [](Parser& p, SettingsState& s, const std::string& k) {
         p.Number(k, s.index_batch_limit, "Numeric quantity expected");
       }},
      {"DEF",
       [](Parser& p, SettingsState&, const std::string&) {
         // A settings file never names another one.
         p.Fail("Cannot specify DEF= from within DEF file");
         // Takes the "=" and the name, which would otherwise be read as keywords themselves.
         p.Next();
         p.Next();
       }},
      {"LIB", [](Parser& p, SettingsState&, const std::string& k) { File_Setting(p, k, nullptr); }},
      {"DDA", [](Parser& p, SettingsState&, const std::string& k) { File_Setting(p, k, nullptr); }},
      {"SYN", [](Parser& p, SettingsState& s, const std::string& k) { File_Setting(p, k, &s.synonym_file); }},
      {"CAT", [](Parser& p, SettingsState& s, const std::string& k) { File_Setting(p, k, &s.category_file); }},
      {"SCT", [](Parser& p, SettingsState& s, const std::string& k) { File_Setting(p, k, &s.saved_criteria_file); }},
      {"DB", [](Parser& p, SettingsState& s, const std::string& k) { Folder_Setting(p, k, s.database_folder); }},
      {"ANNOTATIONDRIVE",
       [](Parser& p, SettingsState& s, const std::string& k) {
         Folder_Setting(p, k, s.annotation_folder, "ANNOTATIONRIVE");
       }},
      {"BROWSE",
       [](Parser& p, SettingsState& s, const std::string& k) {
         std::string value;
         // Unlike the other query kinds, this one takes a single value and parsing goes on behind
         // it; prefix_every_code is left alone.
         if (p.Value(k, value)) s.query_kind = 'B';
       }},
      {"CONTEXT", Query_Kind_Setting},
      {"NAMES", Query_Kind_Setting},
      {"HITLIST", Query_Kind_Setting},
      {"QUERY", Query_Kind_Setting},
  };
  return table;
}

#undef FLAG

constexpr std::string_view kEnforce = "ENFORCESECURITYVISIBILITY";

// Handles the document filter keywords, which are not in the table. Returns true for a known
// keyword even when its value is missing, as Value has reported that already; false only means
// that the word is unknown.
bool Filter_Keyword(Parser& p, SettingsState& s, const std::string& word) {
  DocumentFilterSettings& f = s.filter;
  if (word == "PATHCONTAINS") Text_Setting(p, word, f.path_contains, 100);
  else if (word == "PATHOMITS") Text_Setting(p, word, f.path_omits, 100);
  else if (word == "NAMELIKE") Text_Setting(p, word, f.name_like, 100);
  else if (word == "NAMEUNLIKE") Text_Setting(p, word, f.name_unlike, 100);
  else if (word == "DATEDBEFORE") Date_Setting(p, word, f.dated_before);
  else if (word == "DATEDAFTER") Date_Setting(p, word, f.dated_after);
  else return false;
  return true;
}

}  // namespace

// Takes words until an empty one and tries each in a fixed order: the keyword table, then a short
// form of ENFORCESECURITYVISIBILITY, then the filter keywords. Handlers pull their own values from
// the same parser, so in well-formed input the loop sees keywords only. An error does not end the
// loop.
void Parse_Settings(const NextWord& next_word, std::string_view input_name, const Control_File* source) {
  Parser parser(next_word, input_name, source);
  for (std::string word = parser.Next(); !word.empty(); word = parser.Next()) {
    SettingsState& settings = Settings();
    const auto& keywords = Keywords();
    if (const auto it = keywords.find(word); it != keywords.end()) {
      it->second(parser, settings, word);
      continue;
    }
    // A leading part of the keyword is enough, ENFORCE as well as the whole word. An empty word
    // would match too, but the loop condition has already ended the parse on one.
    if (word.size() <= kEnforce.size() && kEnforce.substr(0, word.size()) == word) {
      settings.security_visibility = true;
      continue;
    }
    settings.filter.active = true;
    // After an unknown word parsing goes on with the very next one, so FOO = BAR raises the error
    // for FOO, for "=" and for BAR.
    if (!Filter_Keyword(parser, settings, word)) parser.Fail("Unrecognized parameter: " + word);
  }
}

// Reads YYYYMMDD when there are exactly eight characters and YYMMDD otherwise, ignoring what
// follows the sixth. Fewer than six characters, or one that is no digit, gives 0.
int32_t Parse_Date_Digits(std::string_view text_in) {
  const std::string text(text_in.substr(0, 20));
  const bool long_form = text.size() == 8;
  if (text.size() < 6 || !Is_All_Digits(text)) return 0;
  const int year_digits = long_form ? 4 : 2;
  // std::stoi cannot throw here, since the test above leaves it two or four digits.
  int year = std::stoi(text.substr(0, year_digits));
  const int month = std::stoi(text.substr(year_digits, 2));
  const int day = std::stoi(text.substr(year_digits + 2, 2));
  // Years below 100 belong to the 1900s: 991231 gives 31 December 1999, the same as 19991231.
  if (year < 100) year += 1900;
  DateTimeRecord record;
  record.year = static_cast<uint16_t>(year);
  record.month = static_cast<uint16_t>(month);
  record.day = static_cast<uint16_t>(day);
  int32_t dos = 0;
  Pack_Time(record, dos);
  return dos;
}

// Reads at most the first four characters, which is as many hexadecimal digits as 16 bits hold;
// empty text gives 0.
int16_t Hex_To_Word(std::string_view text) {
  uint16_t value = 0;
  for (std::size_t i = 0; i < 4 && i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(Upper_Case_String(text.substr(i, 1))[0]);
    // 55 is 'A' - 10, so 'A' gives 10 and 'F' gives 15.
    const int digit = (c >= '0' && c <= '9') ? c - '0' : c - 55;
    // For 3B00 the value runs 3, 59, 944, 15104.
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  // From 8000 upwards the result is negative: FFFF comes back as -1, with the same bits.
  return static_cast<int16_t>(value);
}

}  // namespace brev::engine
