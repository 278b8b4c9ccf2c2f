#include "engine/frame/document_files.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/document_formats.h"
#include "engine/frame/files.h"
#include "engine/frame/names.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "profile/profile.h"

namespace brev::engine {

namespace {

std::string Database_Folder() {
  const NeighbourServices& n = Neighbours();
  return n.Database_Folder ? n.Database_Folder() : Settings().database_folder;
}

bool Read_From_No_Local_File(std::string_view name, std::uint8_t format) {
  return format == format::kSql || format == format::kEmail || format == format::kNotes ||
         format == format::kAct || Is_URL_Document_Name(name) || Is_Dms_Name(name) || Is_Mail_Store_Name(name);
}

bool Is_Attachment_Name(std::string_view name) {
  if (Is_Msg_Member_Name(name) || Is_Eml_Member_Name(name)) return true;
  const std::size_t bracket = name.rfind('[');
  if (bracket == std::string_view::npos) return false;
  const std::size_t at = Upper_Case_String(name.substr(0, bracket)).find(".MHT");
  return at != std::string::npos && at > 0 && name[at - 1] != ' ';
}

// "TABLE.EXT RECORD ...": the table runs to the first blank after the first '.'.
std::optional<Document_Name_Parts> Table_Record_Parts(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::size_t blank = dot == std::string_view::npos ? std::string_view::npos : name.find(' ', dot);
  if (blank == std::string_view::npos) return std::nullopt;
  return Document_Name_Parts{std::string(name.substr(0, blank)), std::string(name.substr(blank + 1))};
}

// "FILE (OFFSET)": the file is what stands before the last '('.
std::optional<Document_Name_Parts> Xml_Record_Parts(std::string_view name) {
  const std::size_t open = name.rfind('(');
  const std::size_t close = name.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  return Document_Name_Parts{Trim_Blanks(name.substr(0, open)), std::string(name.substr(open + 1, close - open - 1))};
}

// "FILE.EXT (REST" at the first of the extensions (upper case) that blanks
// and a '(' follow: FILE.EXT, and the rest of the name from the '('; nullopt
// when none does.
std::optional<Document_Name_Parts> Parts_At_Extension(std::string_view name,
                                                      std::initializer_list<std::string_view> extensions) {
  const std::string upper = Upper_Case_String(name);
  for (std::size_t dot = upper.find('.'); dot != std::string::npos; dot = upper.find('.', dot + 1)) {
    const std::string_view extension = std::string_view(upper).substr(dot, 4);
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) continue;
    const std::size_t open = upper.find_first_not_of(' ', dot + 4);
    if (open == std::string::npos || open == dot + 4 || upper[open] != '(') continue;
    return Document_Name_Parts{std::string(name.substr(0, dot + 4)), std::string(name.substr(open))};
  }
  return std::nullopt;
}

// A message's attachment: "FILE.MSG (ATTACHMENT)   [KEY]", a " (MEMBER)"
// after it or not (.EML and .MHT alike).
std::optional<Document_Name_Parts> Attachment_Parts(std::string_view name) {
  return Parts_At_Extension(name, {".MSG", ".EML", ".MHT"});
}

// A container's member: "FILE.EXT (MEMBER)", the name ending in ')'.
std::optional<Document_Name_Parts> Container_Member_Parts(std::string_view name) {
  if (name.empty() || name.back() != ')') return std::nullopt;
  std::optional<Document_Name_Parts> parts =
      Parts_At_Extension(name, {".ZIP", ".ENC", ".CHM", ".OBD", ".XML", ".NSF"});
  if (!parts || parts->member.size() < 3) return std::nullopt;
  parts->member = parts->member.substr(1, parts->member.size() - 2);
  return parts;
}

}  // namespace

Document_Name_Parts Document_Name_Parts_Of(std::string_view name, std::uint8_t format) {
  if (Read_From_No_Local_File(name, format)) return {};
  std::optional<Document_Name_Parts> parts;
  if (Is_Attachment_Name(name)) parts = Attachment_Parts(name);
  if (!parts && format == format::kDbase) parts = Table_Record_Parts(name);
  if (!parts && format == format::kXml) parts = Xml_Record_Parts(name);
  if (!parts) parts = Container_Member_Parts(name);
  return parts ? *parts : Document_Name_Parts{std::string(name), {}};
}

std::string SQL_Document_File_Name(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::string(name);
  const std::string section(name.substr(0, colon));
  const std::string rest = Trim_Blanks(name.substr(colon + 1)).substr(0, 99);
  const std::string rules = Database_Folder() + "TARQ.SQL";
  char value[129] = {};
  GetPrivateProfileString(section.c_str(), "DB", "", value, sizeof value, rules.c_str());
  // DB names the data source's file, beside which the annotations lie.
  std::string database = value;
  if (!database.empty()) database = Control_File::Read(rules).Place("DB", database).value_or(std::string());
  const std::string folder = Directory_Part(database);
  return std::string(Cut_Short((folder.empty() ? Database_Folder() : folder) + rest + "."));
}

std::string Annotation_File_Name(std::string_view document_name) {
  const NeighbourServices& n = Neighbours();
  std::string name = n.Make_Document_Path ? n.Make_Document_Path(std::string(document_name)) : std::string(document_name);
  if (n.Current_Document_Format && n.Current_Document_Format() == format::kSql) name = SQL_Document_File_Name(name);

  const bool member = Is_Zip_Member_Name(name);
  if (member) {
    const std::size_t open = name.rfind('(');
    name = Expand_File_Name(name.substr(0, open)) + name.substr(open);
  } else {
    name = Expand_File_Name(name);
  }

  const std::string& folder = Settings().annotation_folder;
  if (!folder.empty()) {
    std::string below = name.size() > 2 ? name.substr(2) : std::string();
    if (!below.empty() && below[0] == '\\') below.erase(0, 1);
    std::string root = folder;
    if (root.back() != '\\') root += '\\';
    name = root + below;
    if (name.size() >= 4 && name[2] == '\\' && name[3] == '\\') name.erase(2, 1);
  }

  if (member) {
    const std::size_t open = name.rfind('(');
    const std::size_t slash = name.rfind('\\', open);
    std::string inside = name.substr(open + 1);
    if (!inside.empty() && inside.back() == ')') inside.pop_back();
    name = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + inside;
  }

  // The extension goes; a dot in a folder name is not an extension.
  const std::size_t dot = name.rfind('.');
  const std::size_t last_slash = name.rfind('\\');
  if (dot != std::string::npos && (last_slash == std::string::npos || dot > last_slash)) name.resize(dot);
  return std::string(Cut_Short(name + ".ANN"));
}

}  // namespace brev::engine
