/*
 * Renders the open document through an HTML or XML template from the index folder into a temporary
 * file. Render_Template_HTML splits the document's name into source and key, finds the template of
 * that source, collects the document's paragraphs as named fields and fills the template's {name}
 * places with them. Hits travel through the field values as control codes and become markup only
 * in Template_Writer. That class goes through the template twice, because the last hit can be told
 * from the others only once the total is known.
 */
#include "engine/query/browse/template_html.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/database_state.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/input_file.h"
#include "engine/frame/names.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/hit_html.h"
#include "engine/readers/frame/document_names.h"
#include "profile/profile.h"

namespace brev::engine {
namespace {

// Codes of a field value between the document's lines and the template.
constexpr char kValueLineEnd = 1;
constexpr char kValueParagraph = 2;
constexpr char kValueBreak = 3;
// Hits need codes of their own in a value: 2 ends a hit in a document line but stands for a
// paragraph here.
constexpr char kValueHitStart = 17;
constexpr char kValueHitEnd = 18;
constexpr char kLineHitStart = 6;
constexpr char kLineHitEnd = 2;
constexpr char kParagraphStart = 16;

constexpr const char* kDefaultStartHit = "<B><FONT COLOR=\"FF0000\">";
constexpr const char* kDefaultEndHit = "</FONT></B>";
constexpr std::size_t kHitTextMax = 128;
constexpr std::size_t kTitleEntryMax = 158;
constexpr std::size_t kShortLine = 60;

using Field_List = std::vector<std::pair<std::string, std::string>>;  // upper-cased name, value

// The wanted ending must be given in upper case, since only the text is converted.
bool Ends_With(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && Upper_Case_String(text.substr(text.size() - end.size())) == end;
}

void Add_Field(Field_List& fields, const std::string& entry) {
  // The entry is split at its first "=", so the value may hold more of them. An entry without one
  // adds nothing.
  const std::size_t equals = entry.find('=');
  if (equals == std::string::npos) return;
  fields.emplace_back(Upper_Case_String(entry.substr(0, equals)), entry.substr(equals + 1));
}

// Stores a finished field: trimmed, its value escaped, an empty one shown as a blank.
void Flush_Template_Field(Field_List& fields, std::string value, bool hit_field) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return;
  value = value.substr(first, value.find_last_not_of(' ') - first + 1);
  if (value.size() > 3) {
    if (Ends_With(value, "<BR>")) value.resize(value.size() - 4);
    if (!value.empty() && value.back() == kValueBreak) value.pop_back();
  }
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) return;
  std::string field_value = value.substr(equals + 1);
  // A hit in the field's name would not show in the template, so the whole value is marked
  // instead, unless it has a hit of its own.
  if (hit_field && field_value.find(kValueHitStart) == std::string::npos)
    field_value = kValueHitStart + field_value + kValueHitEnd;
  // Escaping leaves the control codes alone, so hit and line marks survive it, and the markup that
  // Convert puts in their place later is not escaped.
  field_value = Escape_HTML(field_value);
  if (field_value.empty()) field_value = "&nbsp;";
  fields.emplace_back(Upper_Case_String(value.substr(0, equals)), field_value);
}

// The document's paragraphs as fields: "Name: value" lines start them.
void Collect_Document_Fields(Field_List& fields) {
  std::string value;
  bool hit_field = false;
  const std::int32_t lines = Document_Line_Count();
  for (std::int32_t n = 1; n <= lines; ++n) {
    std::string line = Read_Document_Line(n);
    // A hit end in front would keep the paragraph start from being found as the first character.
    if (!line.empty() && line[0] == kLineHitEnd) line.erase(0, 1);
    if (!line.empty() && line[0] == kParagraphStart) {
      // A new paragraph finishes the field before it. When nothing has been gathered yet, the call
      // stores nothing.
      Flush_Template_Field(fields, value, hit_field);
      value.clear();
      hit_field = false;
      line.erase(0, 1);
      std::size_t name_end = 0;
      if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
        // "Author: Smith" becomes "Author=Smith", and name_end is 7, the place where the value
        // begins.
        line[colon] = '=';
        name_end = colon + 1;
        if (const std::size_t blank = line.find(' ', name_end); blank != std::string::npos) {
          const std::size_t after = line.find_first_not_of(' ', blank);
          line.erase(blank, (after == std::string::npos ? line.size() : after) - blank);
          name_end = std::max(name_end, blank);
        }
      }
      // Without a hit the search gives npos, which is never below name_end, so the test also
      // covers that case.
      if (line.find(kLineHitStart) < name_end) {
        hit_field = true;
        // Codes inside the name are turned into one that the copy below drops, so the stored name
        // can match the template's.
        for (std::size_t i = 0; i < name_end; ++i)
          if (static_cast<unsigned char>(line[i]) <= 8) line[i] = kValueLineEnd;
      }
    }
    std::string text;
    // A hit end counts only after a start on the same line; a stray one is dropped.
    bool in_hit = false;
    for (const char c : line) {
      if (c == kLineHitStart) {
        text += kValueHitStart;
        in_hit = true;
      } else if (c == kLineHitEnd && in_hit) {
        text += kValueHitEnd;
        in_hit = false;
      } else if (static_cast<unsigned char>(c) > 8) {
        text += c;
      }
    }
    if (text.empty()) {
      text += kValueParagraph;
    } else {
      // A line under 60 characters, hit codes included, is taken as ended on purpose and gets a
      // break; a longer one runs on into the next.
      if (text.size() < kShortLine) text += kValueBreak;
      text += kValueLineEnd;
    }
    value += text;
  }
  // No further paragraph start follows the last field, so it is stored here.
  Flush_Template_Field(fields, value, hit_field);
}

// The first match wins, so the entries Render_Template_HTML adds before the document's own take
// precedence over a paragraph of the same name.
const std::string* Find_Field(const Field_List& fields, const std::string& name) {
  for (const auto& [field, value] : fields)
    if (field == name) return &value;
  return nullptr;
}

// The source's hit texts; the engine's anchors and images replace them only
// while both are the defaults.
struct Hit_Texts {
  std::string start, end;
  bool markup = true;
};

// Writes the template's lines with their placeholders filled. Pass 1 (out
// null) counts the hits; total is then known to pass 2.
class Template_Writer {
 public:
  Template_Writer(const Field_List& fields, const Hit_Texts& hits, bool xml) : fields_(fields), hits_(hits), xml_(xml) {}

  // Fills every line and throws the text away. Walking the same path as the real pass gives the
  // right total: a field counts as often as the template names it, and hits taken out by "!" do
  // not count.
  std::int32_t Count_Hits(const std::vector<std::string>& lines) {
    counting_ = true;
    started_ = 0;
    for (const std::string& line : lines) Fill(line);
    counting_ = false;
    total_ = started_;
    started_ = 0;
    // A PRE left open at the template's end must not carry over into the writing pass.
    pre_ = false;
    return total_;
  }

  std::string Fill(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
      const std::string upper = Upper_Case_String(line.substr(i, 5));
      if (upper.rfind("<PRE", 0) == 0) pre_ = true;
      if (upper == "</PRE") pre_ = false;
      if (line[i] != '{') {
        out += line[i++];
        continue;
      }
      const std::size_t close = line.find('}', i + 1);
      // A brace that is not closed on its line is ordinary text and goes out with the rest of the
      // line.
      if (close == std::string::npos) {
        out += line.substr(i);
        break;
      }
      std::string name = Upper_Case_String(line.substr(i + 1, close - i - 1));
      // {!NAME} asks for the value without its hit marks, so these hits are neither highlighted
      // nor numbered. An unknown name gives an empty value.
      const bool plain = !name.empty() && name[0] == '!';
      if (plain) name.erase(0, 1);
      std::string value;
      if (const std::string* found = Find_Field(fields_, name)) value = *found;
      if (plain) std::erase_if(value, [](char c) { return c == kValueHitStart || c == kValueHitEnd; });
      out += Convert(value);
      i = close + 1;
    }
    return out;
  }

 private:
  std::string Convert(const std::string& value) {
    // Inside PRE and in XML real line breaks carry the layout and the tags are left out; elsewhere
    // it is the other way round.
    const bool raw_lines = pre_ || xml_;
    std::string out;
    for (const char c : value) {
      switch (c) {
        case kValueLineEnd: out += raw_lines ? "\r\n" : ""; break;
        case kValueParagraph: out += raw_lines ? "" : "<P>"; break;
        case kValueBreak: out += raw_lines ? "" : "<BR>"; break;
        case kValueHitStart: out += Hit_Start(); break;
        case kValueHitEnd: out += Hit_End(); break;
        default: out += c;
      }
    }
    return out;
  }

  std::string Hit_Start() {
    const std::int32_t i = started_++;
    if (counting_ || !hits_.markup) return hits_.start;
    // Each hit links to the next and the last one back to the first: of 3 hits, i = 0, 1, 2 lead
    // to 2, 3 and 1.
    if (Hit_Link_Style()) return Format_Hit_Markup(kLinkStyleHitStart, {i + 1, i + 1 >= total_ ? 1 : i + 2});
    // As i counts from 0, it is also the number of the hit before: i = 2 writes anchor hit3 and a
    // link back to hit2.
    return (i == 0 ? Format_Hit_Markup(0, {}) : Format_Hit_Markup(1, {i})) + Format_Hit_Markup(2, {i + 1});
  }

  std::string Hit_End() {
    if (counting_ || !hits_.markup) return hits_.end;
    if (Hit_Link_Style()) return Format_Hit_Markup(kLinkStyleHitEnd, {});
    // Hit_Start has already raised started_, so it is the number of the hit being closed; below
    // the total, the next hit is one higher.
    return Format_Hit_Markup(3, {}) +
           (started_ >= total_ ? Format_Hit_Markup(5, {}) : Format_Hit_Markup(4, {started_ + 1}));
  }

  // Fields and hit texts are held by reference and must outlive the writer.
  const Field_List& fields_;
  const Hit_Texts& hits_;
  const bool xml_;
  // A member, because a PRE element can span several lines and Fill sees one at a time.
  bool pre_ = false;
  bool counting_ = false;
  std::int32_t started_ = 0;
  std::int32_t total_ = 0;
};

std::string Index_Folder_File(const std::string& name) { return Database().database_folder + name; }

std::string Resource_Text(const std::string& source, const char* key, const char* fallback) {
  char buffer[kHitTextMax + 1] = {};
  // The section is the document's source. The call cuts a longer text to the buffer, leaving 128
  // characters and the closing null.
  GetPrivateProfileString(source.c_str(), key, fallback, buffer, sizeof buffer,
                          Index_Folder_File("TARQ.RSC").c_str());
  return buffer;
}

std::vector<std::string> Read_Lines(const std::string& name) {
  std::vector<std::string> lines;
  Input_File in(Host_Path(name));
  if (!in) return lines;
  for (std::string line; std::getline(in, line);) {
    // Templates with CR LF lose the CR here, as the renderer writes its own line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::string Escape_HTML(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Quotes are escaped too, so a value can also stand inside a quoted attribute of the template.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool Split_Template_Source(const std::string& name, std::uint8_t format, Template_Source& out) {
  out = {};
  if (format == format::kSql) {
    // "SALES:17" gives data source and source SALES and key 17.
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) return false;
    out.data_source = name.substr(0, colon);
    out.key = name.substr(colon + 1);
    out.source = out.data_source;
    return true;
  }
  if (format == format::kNotes) {
    const std::size_t nsf = Upper_Case_String(name).find(".NSF");
    if (nsf == std::string::npos) return false;
    // "SRV/Mail.nsf/12" gives source "mail", data source "SRV" and key "Mail.nsf/12". A name
    // without a slash before the database file is refused.
    const std::size_t slash = name.rfind('/', nsf);
    if (slash == std::string::npos) return false;
    std::string source = name.substr(slash + 1, nsf - slash - 1);
    std::transform(source.begin(), source.end(), source.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out.source = source;
    out.data_source = name.substr(0, slash);
    out.key = name.substr(slash + 1);
    return true;
  }
  if (format == format::kXml) {
    std::string file = File_Name_Part(Get_Container_File_Name(name));
    if (const std::size_t dot = file.rfind('.'); dot != std::string::npos) file.resize(dot);
    out.source = file;
    out.key = name;
    return true;
  }
  return false;
}

std::string Find_HTML_Template(const std::string& source) {
  // The option is taken before anything is looked up, so it is used up even when no template is
  // found.
  const std::string kind = Take_Result_Template_Option() ? "_result" : "_document";
  if (!Is_Bare_Name(source)) return {};  // made from the document's name: it stays inside the index folder
  for (const char* extension : {".html", ".htm", ".xml"}) {
    // Source SALES tries TARQ_SALES_document.html, SALES_template.html and
    // TARQ_SALES_template.html, then the same three as .htm and as .xml; the first that exists is
    // used.
    for (const std::string& name :
         {"TARQ_" + source + kind + extension, source + "_template" + extension, "TARQ_" + source + "_template" + extension}) {
      const std::string path = Index_Folder_File(name);
      if (File_Exists(path)) return path;
    }
  }
  return {};
}

bool Render_Template_HTML(std::string& name, std::size_t max_length, std::uint8_t format) {
  Template_Source split;
  if (!Split_Template_Source(name, format, split)) return false;
  const std::string template_file = Find_HTML_Template(split.source);
  if (template_file.empty()) return false;
  const std::vector<std::string> template_lines = Read_Lines(template_file);
  // An empty template is still rendered; only one that no longer exists ends the attempt.
  if (template_lines.empty() && !File_Exists(template_file)) return false;
  const bool xml = Upper_Case_String(File_Extension(template_file)) == "XML";

  Hit_Texts hits;
  hits.start = Resource_Text(split.source, "StartHit", kDefaultStartHit);
  hits.end = Resource_Text(split.source, "EndHit", kDefaultEndHit);
  hits.markup = hits.start == kDefaultStartHit && hits.end == kDefaultEndHit;

  const std::string work = Temp_File_Name();
  if (work.empty()) return false;
  Field_List fields;
  Add_Field(fields, "*DATA SOURCE*=" + Escape_HTML(split.data_source));
  Add_Field(fields, "*KEY*=" + Escape_HTML(split.key));
  // The limit includes the 8 characters of "*TITLE*=", which leaves 150 for the title. Cutting
  // before the escaping keeps an entity from being split.
  const std::string title_entry = ("*TITLE*=" + Record_Title(Document_Record())).substr(0, kTitleEntryMax);
  Add_Field(fields, "*TITLE*=" + Escape_HTML(title_entry.substr(title_entry.find('=') + 1)));
  Collect_Document_Fields(fields);

  Template_Writer writer(fields, hits, xml);
  writer.Count_Hits(template_lines);
  Output_File out = Open_Output_File(Host_Path(work), std::ios::binary | std::ios::trunc);
  for (const std::string& line : template_lines) out << Wrap_HTML_Line(writer.Fill(line)) << "\r\n";
  out.close();
  // The name is replaced only at the end, so each return of false leaves the caller's name as it
  // was.
  name = work.substr(0, max_length);
  return true;
}

}  // namespace brev::engine
