/*
 * Judges document names by their text and cuts them up for display and sorting. Two helpers carry
 * most of the tests: Member_Of for names that end in ")" and Attachment_Of for names with a "[",
 * each comparing an extension with a list. Display_Document_Name relies on these tests to choose
 * how a name is shortened.
 */
#include "engine/frame/names.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "engine/frame/code_pages.h"
#include "engine/frame/document_files.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

bool Ends_With(std::string_view text, char c) { return !text.empty() && text.back() == c; }

// The comparison is exact, so the lists hold extensions in upper case with their dot, the form
// expected from Container_Member_Of.
bool Member_Of(std::string_view name, std::initializer_list<std::string_view> extensions) {
  if (!Ends_With(name, ')')) return false;
  const std::string container = Container_Member_Of(name).extension;
  return std::find(extensions.begin(), extensions.end(), container) != extensions.end();
}

// Whether the name is an attachment of a message whose extension is one of these.
bool Attachment_Of(std::string_view name, std::initializer_list<std::string_view> extensions) {
  if (name.find('[') == std::string_view::npos) return false;
  const std::optional<Attachment_Name_Parts> parts = Attachment_Name_Parts_Of(name);
  if (!parts) return false;
  // Four characters take in the dot and three letters: a message "note.msg" gives ".MSG".
  const std::string extension = Upper_Case_String(parts->message.substr(parts->message.size() - 4));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::string Tabs_Blanked(std::string text) {
  Tabs_To_Blanks(text);
  return text;
}

}  // namespace

bool Is_URL_Document_Name(std::string_view name) {
  // Six characters are enough for the longest prefixes tested, "SHTTP:" and "HTTPS:".
  const std::string upper = Upper_Case_String(name.substr(0, 6));
  return upper.rfind("HTTP:", 0) == 0 || upper.rfind("SHTTP:", 0) == 0 || upper.rfind("HTTPS:", 0) == 0 ||
         upper.rfind("FTP:", 0) == 0;
}

bool Is_Zip_Member_Name(std::string_view name) { return Member_Of(name, {".ZIP", ".ENC"}); }
bool Is_Chm_Member_Name(std::string_view name) { return Member_Of(name, {".CHM"}); }
bool Is_Binder_Member_Name(std::string_view name) { return Member_Of(name, {".OBD"}); }

bool Is_Dms_Name(std::string_view name) { return Upper_Case_String(name.substr(0, 5)) == "DMS: "; }

bool Is_Mail_Store_Name(std::string_view name) {
  // The colon must be followed by a blank, so a drive path such as "C:\A.TXT" is no mail store
  // name. The longest known tag has 6 characters, so the cut at 20 only bounds the copy and cannot
  // make a longer tag match.
  const std::size_t colon = name.find(": ");
  if (colon == std::string_view::npos) return false;
  const std::string tag = Upper_Case_String(name.substr(0, std::min<std::size_t>(colon, 20)));
  for (std::string_view known : {"MAPI", "VIM", "INET", "PUBLIC", "CIM", "OE5"}) {
    if (tag == known) return true;
  }
  return false;
}

bool Is_Msg_Member_Name(std::string_view name) { return Attachment_Of(name, {".MSG"}); }
bool Is_Eml_Member_Name(std::string_view name) { return Attachment_Of(name, {".EML"}); }
bool Is_Mail_Attachment_Name(std::string_view name) { return Attachment_Of(name, {".EML", ".MHT"}); }
bool Is_Message_Attachment_Name(std::string_view name) { return Attachment_Of(name, {".MSG", ".EML", ".MHT"}); }

std::string File_Name_Part(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Directory_Part(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {};
  std::string folder(path.substr(0, slash));
  // The cut took the separator off and it is put back, unless the folder already ends in one:
  // "C:\DOCS\A.TXT" gives "C:\DOCS\".
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string File_Extension(std::string_view path) {
  const std::string name = File_Name_Part(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  // Only the file name is searched, so a dot in a folder name does not count; the result has no
  // dot and at most 9 characters.
  return name.substr(dot + 1, 9);
}

std::string Extension_Sort_Key(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  std::string key = dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1, 3));
  // Padding to four places keeps the file name at a fixed position, so keys sort by extension
  // first: "C:\A.TXT" gives "TXT A.TXT", and "README" gives four blanks and "README".
  key.resize(4, ' ');
  return std::string(Cut_Short(key + File_Name_Part(path)));
}

std::string Display_Document_Name(std::string_view name_in) {
  std::string name(name_in);
  if (Is_Mail_Store_Name(name) || Is_Msg_Member_Name(name) || Is_Eml_Member_Name(name)) {
    std::string set_aside;
    if (Ends_With(name, ')')) {
      const std::size_t open = name.rfind('(');
      if (open != std::string::npos) {
        // A closing "(...)" is set aside so that the "[...]" before it can be cut, then goes back
        // inside the last parenthesis: "MAPI: X(Y)[Z](W)" becomes "MAPI: X(Y(W))".
        set_aside = name.substr(open);
        name = Trim_Blanks(name.substr(0, open));
      }
    }
    if (Ends_With(name, ']')) {
      std::string result = Tabs_Blanked(Trim_Blanks(name.substr(0, name.rfind('['))));
      if (Ends_With(result, ')')) result.insert(result.size() - 1, set_aside);
      return std::string(Cut_Short(result));
    }
    // The name as given is returned, since `name` may have lost its closing parenthesis above.
    return std::string(name_in);
  }
  if (Ends_With(name, ']')) {
    // Other names are cut at their first "[", where the mail names above are cut at their last.
    const std::size_t open = name.find('[');
    if (open == std::string::npos) return name;
    return Trim_Blanks(name.substr(0, open));
  }
  return name;
}

}  // namespace brev::engine
