#include "engine/frame/document_files.h"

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

}  // namespace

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
