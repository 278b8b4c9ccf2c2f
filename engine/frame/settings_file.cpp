// Reading and writing TARQ.SET, option lines and the Def_Settings record.
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/names.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/own_files.h"
#include "engine/frame/own_folder.h"
#include "engine/frame/parameters.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

// Words of one line at a time. A line that cannot be split (more than 40
// words) still lets the lines after it be read: the Abort_Flag of the split is
// only kept, not allowed to silence the rest of the file.
class LineWords {
 public:
  // The flag has to be 0 during the split, since Split_Parameters stops at a set one and would
  // give no words for this line.
  void Load(std::string_view line) {
    const uint8_t before = State().abort_flag;
    State().abort_flag = 0;
    ParameterList list;
    Split_Parameters(line, list);
    State().abort_flag = static_cast<uint8_t>(before | State().abort_flag);
    // Of a line with 45 words the first 40 are queued, as the split keeps what it stored before
    // the error.
    for (int i = 0; i < list.count; ++i) words_.push_back(list.slots[i]);
  }
  bool Empty() const { return words_.empty(); }
  std::string Take() {
    std::string word = std::move(words_.front());
    words_.pop_front();
    return word;
  }

 private:
  std::deque<std::string> words_;
};

// Feeds the words of one settings file to Parse_Settings. A missing file or a bad keyword is
// reported, but the abort flag is cleared on the way out, so the caller carries on with the
// settings read so far.
void Read_File(std::string_view path, bool expand) {
  const std::string full = Expand_File_Name(path);
  // Kept before the file is opened, so a later Write_Settings_File goes by this name even when
  // nothing could be read.
  Settings().settings_file = full;
  const Control_File file = Control_File::Read(full);
  if (!file.Found()) {
    Raise_Error(kErrorDetailOnly, "Cannot Open " + full);
    State().abort_flag = 0;
    return;
  }
  std::istringstream lines(file.Text());
  LineWords words;
  // Loads a new line only when the queue has run dry, and passes over lines that give no words.
  // Since the splitter stores no empty part, an empty result can only mean the end of the file.
  const NextWord next = [&]() -> std::string {
    std::string line;
    while (words.Empty() && std::getline(lines, line)) {
      // std::getline leaves the carriage return of a CR LF line end in place; it would otherwise
      // become part of the last word.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kShortStringMax) line.resize(kShortStringMax);
      // Placeholders are filled before the split, so a value with blanks falls into several words
      // unless the placeholder stands in double quotes.
      words.Load(expand ? Expand_Placeholders(line, kShortStringMax, &file) : line);
    }
    return words.Empty() ? std::string() : words.Take();
  };
  Parse_Settings(next, full, &file);
  State().abort_flag = 0;
}

// A field filled to its full width has no NUL, so the width bounds the search for one.
std::string Record_Text(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

// Clears the whole field and copies at most width - 1 bytes, so longer text is cut and a NUL
// always follows; width must be at least 1.
void Put_Text(char* field, std::size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

int16_t Boolean(bool value) { return value ? -1 : 0; }

std::string Engine_Settings_File() {
  std::string folder = Expand_File_Name(Upper_Case_String(Engine_Folder()));
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + "TARQ.SET";
}

void Write_Line(std::string& out, const std::string& line) { out += line + "\r\n"; }

void Fill_Record(TDefaultSettings& r) {
  const SettingsState& s = Settings();
  Put_Text(r.folder_constraint, sizeof r.folder_constraint, s.folder_constraint);
  r.print_limit = static_cast<int16_t>(s.print_limit);
  r.dda_allowed = Boolean(s.permissions.dda);
  r.synonym_edit_allowed = Boolean(s.permissions.synonym_edit);
  r.saved_edit_allowed = Boolean(s.permissions.saved_edit);
  r.annotation_allowed = Boolean(s.permissions.annotate);
  r.copy_allowed = Boolean(s.permissions.copy);
  r.audit_on = Boolean(s.audit.on);
  Put_Text(r.audit_user_id, sizeof r.audit_user_id, s.audit.user_id);
  Put_Text(r.audit_file, sizeof r.audit_file, s.audit.file);
  r.audit_errors = Boolean(s.audit.errors);
  r.audit_queries = Boolean(s.audit.queries);
  r.audit_results = Boolean(s.audit.results);
  r.audit_browses = Boolean(s.audit.browses);
  r.audit_activates = Boolean(s.audit.activates);
  r.audit_annotates = Boolean(s.audit.annotates);
  r.audit_starts = Boolean(s.audit.starts);
  r.audit_loads = Boolean(s.audit.loads);
  r.audit_databases = Boolean(s.audit.databases);
  r.folder_select_allowed = Boolean(s.permissions.folder_select);
  r.category_edit_allowed = Boolean(s.permissions.category_edit);
  r.print_allowed = Boolean(s.permissions.print);
  r.security_visibility = Boolean(s.security_visibility);
}

// Each field listed here is overwritten, so a permission left at zero in the record is switched
// off. Filling the record with command R first keeps the other settings as they are.
void Store_Record(const TDefaultSettings& r) {
  SettingsState& s = Settings();
  s.folder_constraint = Trim_Blanks(Record_Text(r.folder_constraint, sizeof r.folder_constraint));
  s.print_limit = r.print_limit;
  s.permissions.dda = r.dda_allowed != 0;
  s.permissions.synonym_edit = r.synonym_edit_allowed != 0;
  s.permissions.saved_edit = r.saved_edit_allowed != 0;
  s.permissions.annotate = r.annotation_allowed != 0;
  s.permissions.copy = r.copy_allowed != 0;
  s.audit.on = r.audit_on != 0;
  s.audit.unavailable = false;  // new audit settings try the file again
  s.audit.user_id = Trim_Blanks(Record_Text(r.audit_user_id, sizeof r.audit_user_id)).substr(0, 80);
  s.audit.file = Trim_Blanks(Record_Text(r.audit_file, sizeof r.audit_file));
  s.audit.place = Name_In_Folder{};  // the host's name, as it gives it
  s.audit.errors = r.audit_errors != 0;
  s.audit.queries = r.audit_queries != 0;
  s.audit.results = r.audit_results != 0;
  s.audit.browses = r.audit_browses != 0;
  s.audit.activates = r.audit_activates != 0;
  s.audit.annotates = r.audit_annotates != 0;
  s.audit.starts = r.audit_starts != 0;
  s.audit.loads = r.audit_loads != 0;
  s.audit.databases = r.audit_databases != 0;
  s.permissions.folder_select = r.folder_select_allowed != 0;
  s.permissions.category_edit = r.category_edit_allowed != 0;
  s.permissions.print = r.print_allowed != 0;
  s.security_visibility = r.security_visibility != 0;
}

// The name the account database gives the process's user; "" when none.
std::string Account_User_Name() {
  // getpwuid hands back storage that a later call may overwrite, so the name is copied at once.
  // The effective user decides, not the real one.
  const passwd* entry = getpwuid(geteuid());
  return entry != nullptr && entry->pw_name != nullptr ? std::string(entry->pw_name).substr(0, 254) : std::string();
}

}  // namespace

std::string Get_User_Name() {
  if (std::string name = Account_User_Name(); !name.empty()) return name;
  const char* user = std::getenv("USER");
  return user == nullptr ? std::string() : std::string(user).substr(0, 254);
}

// Copies the line and replaces each {NAME}. With the user name ANNA, {uid}.LOG becomes ANNA.LOG; a
// name that cannot be filled comes back in upper case, {foo} as {FOO}. Filled text is not scanned
// again, so braces inside a value stay as they are.
std::string Expand_Placeholders(std::string_view line, std::size_t limit, const Control_File* from) {
  const bool from_others = from != nullptr && !from->Trusted();
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '{') {
      out += line[i++];
      continue;
    }
    const std::size_t close = line.find('}', i + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    const std::string name = Upper_Case_String(line.substr(i + 1, std::min<std::size_t>(end - i - 1, 20)));
    std::string value;
    if (from_others) {
      // The runner's environment is not for others to place in a setting.
      if (name == "UID") value = Account_User_Name();
      else from->Refuse("{" + name + "}", "a placeholder is not filled from the runner's environment");
    } else {
      value = name == "UID" ? Get_User_Name() : std::string();
      if (value.empty()) value = Get_Environment(name);
    }
    out += value.empty() ? "{" + name + "}" : value;
    i = close == std::string_view::npos ? line.size() : close + 1;
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

void Read_Settings_File(std::string_view path) { Read_File(path, true); }
void Load_Settings_File(std::string_view path) { Read_File(path, false); }

// With no source file, names in the line are taken as the host wrote them. Unlike after a file,
// the abort flag is not cleared here, so the caller can still see a failure.
void Apply_Setting_Line(std::string_view line) {
  LineWords words;
  words.Load(line);
  Parse_Settings([&]() { return words.Empty() ? std::string() : words.Take(); }, "");
}

void Write_Settings_File() {
  SettingsState& s = Settings();
  std::string name = s.settings_file;
  if (name.size() >= 3) {
    // The last three characters are taken as the extension: C:\DATA\MY.DEF is written as
    // C:\DATA\MY.SET.
    name.replace(name.size() - 3, 3, "SET");
  } else {
    name = Expand_File_Name("TARQ.SET");
  }

  // The text is built from the state alone; the old file is not read, and its lines are replaced
  // as a whole.
  std::string text;
  if (s.audit.on) Write_Line(text, "AuditOn");
  if (!s.audit.user_id.empty()) Write_Line(text, "AuditUID = \"" + s.audit.user_id + "\"");
  if (!s.audit.file.empty()) Write_Line(text, "AuditFILE = " + Quote_If_Spaces(s.audit.file));
  // The entries for keywords with No are inverted: their line is written when the setting is off.
  // The mixed case is for readers, as the splitter upper-cases unquoted words.
  const std::pair<bool, const char*> switches[] = {
      {s.audit.errors, "AuditErrors"},       {s.audit.queries, "AuditQueries"},
      {s.audit.results, "AuditResults"},     {s.audit.browses, "AuditBrowses"},
      {s.audit.activates, "AuditActivates"}, {s.audit.annotates, "AuditAnnotates"},
      {s.audit.databases, "AuditDatabases"}, {s.audit.starts, "AuditStarts"},
      {s.audit.loads, "AuditLoads"},         {!s.tsr, "NoTSR"},
      {!s.permissions.synonym_edit, "NoSynEdit"}, {!s.permissions.saved_edit, "NoSavedEdit"},
      {!s.permissions.concept_edit, "NoConceptEdit"}, {!s.permissions.copy, "NoCopy"},
      {!s.permissions.graphic_popup, "NoGraphPop"}, {!s.permissions.paste, "NoPaste"},
      {!s.customisation, "NoCustomization"}, {!s.permissions.dda, "NoDDA"},
      {!s.permissions.annotate, "NoAnnotate"}, {!s.permissions.folder_select, "NoDirSelect"},
      {!s.permissions.category_edit, "NoCatEdit"}, {!s.permissions.print, "NoPrint"},
  };
  for (const auto& [on, line] : switches) {
    if (on) Write_Line(text, line);
  }
  if (!s.folder_constraint.empty()) Write_Line(text, "DirConstraint = " + Quote_If_Spaces(s.folder_constraint));
  if (s.print_limit != 0) Write_Line(text, "PrintLimit = " + std::to_string(s.print_limit));
  if (s.security_visibility) Write_Line(text, "EnforceSecurityVisibility");

  // The new contents go to a temporary file beside the target, made at the
  // folder's descriptor, which then replaces it in one step: a failed write
  // leaves the old file whole. The file keeps the old one's mode.
  const std::string target = Host_Path(name);
  std::string target_name;
  const Own_Folder folder = Own_Folder::Of_File(target, target_name);
  int fd = -1;
  std::string temporary;
  // Only a name already taken leads to another try, TARQ4321-0.$$$ and then TARQ4321-1.$$$ for
  // process 4321. Other failures end the loop at once, and a folder that did not open leaves fd at
  // -1.
  for (int attempt = 0; folder.Is_Open() && fd < 0 && attempt < 100; ++attempt) {
    temporary = "TARQ" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".$$$";
    fd = folder.Create_File(temporary, O_WRONLY);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Raise_Error(kErrorInterrupted, "Cannot Open " + name);
    State().abort_flag = 0;
    return;
  }
  struct stat old {};
  // Without an old file fstatat fails and the mode given at creation stays.
  if (::fstatat(folder.fd(), target_name.c_str(), &old, 0) == 0) ::fchmod(fd, old.st_mode & 07777);
  Output_File out(fd);
  out << text;
  // Synced before the rename, so that a write error the close would tell is
  // known while the old file still stands.
  const bool written = static_cast<bool>(out.flush());
  // Each step runs only if the one before it succeeded, so a file that was not fully written and
  // synced is never renamed over the target.
  const bool synced = written && ::fsync(fd) == 0;
  const bool renamed = synced && folder.Rename_Made(temporary, fd, folder, target_name);
  if (!renamed) folder.Remove_Made(temporary, fd);
  out.close();
  // The message tells the stage that failed: the flush, the sync or the rename.
  if (!synced) {
    Raise_Error(kErrorInterrupted, (written ? "Error Closing " : "Error Writing ") + name);
  } else if (!renamed) {
    Raise_Error(kErrorInterrupted, "Error on File " + name);
  }
  State().abort_flag = 0;
}

void Def_Settings_Worker(TDefaultSettings& record) {
  switch (record.command) {
    case 'L': {
      SettingsState& s = Settings();
      // The reset comes first, so one of these settings that neither file names ends at its
      // default and not at an earlier value. The engine's file is read before the local one, so
      // the local one wins where both set the same thing.
      s.folder_constraint.clear();
      s.print_limit = 0;
      s.permissions = Permissions{};
      s.audit = AuditSettings{};
      s.audit.user_id.clear();
      s.security_visibility = false;
      const std::string engine_file = Engine_Settings_File();
      if (File_Exists(engine_file)) Load_Settings_File(engine_file);
      const std::string local_file = Expand_File_Name("TARQ.SET");
      // Skipped when both names are the same file, which would otherwise be read twice.
      if (File_Exists(local_file) && !Same_File_Name(local_file, engine_file)) Load_Settings_File(local_file);
      Fill_Record(record);
      break;
    }
    case 'R':
      Fill_Record(record);
      break;
    case 'S':
      Store_Record(record);
      // The name Read_File kept last is the one written to; the engine's own file serves only when
      // no name is set.
      if (Settings().settings_file.empty()) Settings().settings_file = Engine_Settings_File();
      Write_Settings_File();
      break;
    default:
      break;
  }
}

std::string Instance_Settings_File() { return Engine_Settings_File(); }

// Compares text only, so both names must already be full paths for the answer to hold.
bool Same_File_Name(std::string_view a, std::string_view b) { return Upper_Case_String(a) == Upper_Case_String(b); }

}  // namespace brev::engine
