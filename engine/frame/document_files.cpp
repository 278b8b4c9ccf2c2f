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

constexpr std::size_t kNone = std::string_view::npos;

bool Is_One_Of(std::string_view extension, std::initializer_list<std::string_view> extensions) {
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The extension whose dot is at `dot`, upper-cased: the dot and up to three
// characters after it, wherever in a name of any length it stands.
std::string Extension_At(std::string_view name, std::size_t dot) { return Upper_Case_String(name.substr(dot, 4)); }

// How firmly a place in a name is a split of its form: its parentheses
// balance as the form has them, or a parenthesis of the member's own is
// left unmatched.
enum class Tier { kNone, kLoose, kFirm };

struct Split {
  Tier tier = Tier::kNone;
  Document_Name_Parts parts;
};

// The '(' that blanks after the extension at `dot` lead to, kNone when
// something else follows it.
std::size_t Open_After_Extension(std::string_view name, std::size_t dot) {
  const std::size_t open = name.find_first_not_of(' ', dot + 4);
  return open != kNone && open > dot + 4 && name[open] == '(' ? open : kNone;
}

// The ')' that closes the '(' at `open`, kNone when the name ends first.
std::size_t Closing_Of(std::string_view name, std::size_t open) {
  int depth = 0;
  for (std::size_t at = open; at < name.size(); ++at) {
    if (name[at] == '(') ++depth;
    if (name[at] == ')' && --depth == 0) return at;
  }
  return kNone;
}

// What follows an attachment's name, whose ')' is at `close`: blanks, then
// "[KEY]", then the end or blanks and "(MEMBER)" to the end.
struct Key_Tail {
  std::size_t key_open = kNone, key_close = kNone, member_open = kNone;
};
std::optional<Key_Tail> Key_Tail_After(std::string_view name, std::size_t close) {
  Key_Tail tail;
  tail.key_open = name.find_first_not_of(' ', close + 1);
  if (tail.key_open == kNone || name[tail.key_open] != '[') return std::nullopt;
  tail.key_close = name.find(']', tail.key_open + 1);
  if (tail.key_close == kNone || tail.key_close == tail.key_open + 1) return std::nullopt;
  if (name.substr(tail.key_open + 1, tail.key_close - tail.key_open - 1).find_first_of("[\\") != kNone)
    return std::nullopt;
  const std::size_t rest = name.find_first_not_of(' ', tail.key_close + 1);
  if (rest == kNone) return tail;
  if (rest == tail.key_close + 1 || name[rest] != '(' || name.back() != ')' || rest + 2 >= name.size())
    return std::nullopt;
  tail.member_open = rest;
  return tail;
}

// A message's attachment split after the message's name, whose extension's
// dot is at `dot`, with what its key tail holds.
struct Attachment_Split {
  Tier tier = Tier::kNone;
  std::size_t open = kNone, close = kNone;
  Key_Tail tail;
};
Attachment_Split Attachment_At(std::string_view name, std::size_t dot) {
  const std::string extension = Extension_At(name, dot);
  if (!Is_One_Of(extension, {".MSG", ".EML", ".MHT"})) return {};
  if (extension != ".MSG" && (dot == 0 || name[dot - 1] == ' ')) return {};
  const std::size_t open = Open_After_Extension(name, dot);
  if (open == kNone) return {};
  const std::size_t close = Closing_Of(name, open);
  if (close != kNone) {
    if (const std::optional<Key_Tail> tail = Key_Tail_After(name, close)) return {Tier::kFirm, open, close, *tail};
  }
  // An attachment's name with a parenthesis of its own unmatched: the first
  // ')' that the key follows, in the last part of the path.
  const std::size_t folder_end = name.find('\\', open);
  for (std::size_t at = name.find(')', open); at != kNone && at < folder_end; at = name.find(')', at + 1)) {
    if (const std::optional<Key_Tail> tail = Key_Tail_After(name, at)) return {Tier::kLoose, open, at, *tail};
  }
  return {};
}

// A container's member split after the container's name, whose extension's
// dot is at `dot`: the member runs to the name's last ')'.
Split Container_Member_At(std::string_view name, std::size_t dot) {
  if (!Is_One_Of(Extension_At(name, dot), {".ZIP", ".ENC", ".CHM", ".OBD", ".XML", ".NSF"}) || name.back() != ')')
    return {};
  const std::size_t open = Open_After_Extension(name, dot);
  if (open == kNone || open + 2 >= name.size()) return {};
  const std::size_t close = Closing_Of(name, open);
  Tier tier = Tier::kFirm;
  if (close == kNone || (close + 1 < name.size() && name.find('\\', close) == kNone)) {
    tier = Tier::kLoose;
  } else if (close + 1 < name.size()) {
    return {};  // the parentheses close a folder's name, and the path goes on
  }
  return {tier, {std::string(name.substr(0, dot + 4)), std::string(name.substr(open + 1, name.size() - open - 2)),
                 Name_Split::kMember}};
}

// A dBASE record "TABLE.EXT NNNNNN ..." or "TABLE.EXT (NNNNNN ...)" split at
// the blank at `blank`: the table's own name holds a '.', and the record's
// number follows. A record whose text runs on into another part of the path
// is loose: a folder named like one ("EXPORT V1.2 202405 COPY") gives way to
// the table in the last part.
Split Table_Record_At(std::string_view name, std::size_t blank) {
  const std::size_t folder = name.find_last_of("\\:", blank);
  const std::size_t own = folder == kNone ? 0 : folder + 1;
  if (name.substr(own, blank - own).find('.') == kNone) return {};
  std::size_t digits = blank + 1;
  if (digits < name.size() && name[digits] == '(') ++digits;
  std::size_t end = digits;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  if (end - digits < 6 || (end < name.size() && name[end] != ' ' && name[end] != ')')) return {};
  const Tier tier = name.find('\\', end) == kNone ? Tier::kFirm : Tier::kLoose;
  return {tier, {std::string(name.substr(0, blank)), std::string(name.substr(blank + 1)), Name_Split::kRecord}};
}

// An XML record "FILE (OFFSET)": the offset in the last parentheses.
std::optional<Document_Name_Parts> Xml_Record_Parts(std::string_view name) {
  const std::size_t open = name.rfind('(');
  if (name.back() != ')' || open == kNone || open == 0 || name[open - 1] != ' ') return std::nullopt;
  const std::string_view offset = name.substr(open + 1, name.size() - open - 2);
  if (offset.empty() || !Is_All_Digits(offset)) return std::nullopt;
  // The file's name whole, however long: trimmed, never cut.
  std::string_view file = name.substr(0, open);
  file.remove_suffix(file.size() - (file.find_last_not_of(' ') + 1));
  file.remove_prefix(std::min(file.find_first_not_of(' '), file.size()));
  return Document_Name_Parts{std::string(file), std::string(offset), Name_Split::kRecord};
}

// The attachment's parts of a split found at `dot`.
Attachment_Name_Parts Attachment_Parts(std::string_view name, std::size_t dot, const Attachment_Split& split) {
  const Key_Tail& tail = split.tail;
  Attachment_Name_Parts parts;
  parts.message = std::string(name.substr(0, dot + 4));
  parts.attachment = std::string(name.substr(split.open + 1, split.close - split.open - 1));
  parts.key = std::string(name.substr(tail.key_open + 1, tail.key_close - tail.key_open - 1));
  if (tail.member_open != kNone) parts.member = std::string(name.substr(tail.member_open));
  return parts;
}

// The split of a composite name, the first firm one from the left, else
// (for XML) its record, else the first loose one; the dot of a message's
// extension where the split is an attachment's.
struct Found_Split {
  Document_Name_Parts parts;
  std::size_t message_dot = kNone;
  Attachment_Split attachment;
};
Found_Split Split_Name(std::string_view name, std::uint8_t format) {
  Found_Split loose;
  bool loose_found = false;
  for (std::size_t at = 0; at < name.size(); ++at) {
    Found_Split here;
    Tier tier = Tier::kNone;
    if (name[at] == '.') {
      const Attachment_Split attachment = Attachment_At(name, at);
      if (attachment.tier != Tier::kNone) {
        tier = attachment.tier;
        here = {{std::string(name.substr(0, at + 4)), std::string(name.substr(attachment.open)), Name_Split::kAttachment},
                at, attachment};
      } else {
        Split member = Container_Member_At(name, at);
        tier = member.tier;
        here.parts = std::move(member.parts);
      }
    } else if (name[at] == ' ' && format == format::kDbase) {
      Split record = Table_Record_At(name, at);
      tier = record.tier;
      here.parts = std::move(record.parts);
    }
    if (tier == Tier::kFirm) return here;
    if (tier == Tier::kLoose && !loose_found) {
      loose = std::move(here);
      loose_found = true;
    }
  }
  if (format == format::kXml) {
    if (std::optional<Document_Name_Parts> record = Xml_Record_Parts(name)) return {std::move(*record), kNone, {}};
  }
  if (loose_found) return loose;
  return {{std::string(name), {}, Name_Split::kWhole}, kNone, {}};
}

}  // namespace

Document_Name_Parts Document_Name_Parts_Of(std::string_view name, std::uint8_t format) {
  if (Read_From_No_Local_File(name, format)) return {};
  return Split_Name(name, format).parts;
}

std::optional<Attachment_Name_Parts> Attachment_Name_Parts_Of(std::string_view name) {
  const Found_Split found = Split_Name(name, 0);
  if (found.parts.split != Name_Split::kAttachment) return std::nullopt;
  return Attachment_Parts(name, found.message_dot, found.attachment);
}

Container_Member Container_Member_Of(std::string_view name) {
  const Found_Split found = Split_Name(name, 0);
  std::string_view container;
  Container_Member of;
  if (found.parts.split == Name_Split::kMember) {
    container = found.parts.file;
    of.member = found.parts.member;
  } else if (found.parts.split == Name_Split::kAttachment && found.attachment.tail.member_open != kNone) {
    const Attachment_Split& attachment = found.attachment;
    container = name.substr(attachment.open + 1, attachment.close - attachment.open - 1);
    of.member = name.substr(attachment.tail.member_open + 1, name.size() - attachment.tail.member_open - 2);
  }
  if (container.size() >= 4) of.extension = Upper_Case_String(container.substr(container.size() - 4));
  return of;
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

  // An archive's member takes the archive's place in its folder (the
  // message's, for a member of an attachment).
  std::optional<std::string> member;
  if (Is_Zip_Member_Name(name)) {
    member = Container_Member_Of(name).member;
    name = Document_Name_Parts_Of(name).file;
  }
  name = Expand_File_Name(name);

  const std::string& folder = Settings().annotation_folder;
  if (!folder.empty()) {
    std::string below = name.size() > 2 ? name.substr(2) : std::string();
    if (!below.empty() && below[0] == '\\') below.erase(0, 1);
    std::string root = folder;
    if (root.back() != '\\') root += '\\';
    name = root + below;
    if (name.size() >= 4 && name[2] == '\\' && name[3] == '\\') name.erase(2, 1);
  }

  if (member) name = Directory_Part(name) + *member;

  // The extension goes; a dot in a folder name is not an extension.
  const std::size_t dot = name.rfind('.');
  const std::size_t last_slash = name.rfind('\\');
  if (dot != std::string::npos && (last_slash == std::string::npos || dot > last_slash)) name.resize(dot);
  return std::string(Cut_Short(name + ".ANN"));
}

}  // namespace brev::engine
