// Component files. Temporary copies live in a folder of this process alone
// (0700) below the core's temporary folder; each copy is created exclusively
// (0600, never through a link) before anything is written into it.
#include "attachments/component_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "attachments/viewer_files.h"
#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "files/descriptor_writes.h"
#include "files/held_folder.h"
#include "forms/ui_services.h"
#include "paths/paths.h"

namespace brev::attachments {

namespace fs = std::filesystem;

namespace {

std::string Extension(const std::string& path) {
  std::string extension;
  GetFileExtension(path, extension);
  return extension;
}

// Used for clean-up after a failed copy, where the failure itself is what gets reported, so an
// error of the removal is dropped.
void RemoveQuietly(const std::string& posix_path) {
  std::error_code ignored;
  fs::remove(posix_path, ignored);
}

// The folder of temporary copies, removed when the program ends; a forked
// child that leaves through _exit keeps its parent's folder.
struct PrivateFolderOwner {
  std::string folder;
  pid_t owner = 0;
  void Remove() {
    std::error_code ignored;
    if (!folder.empty() && owner == getpid()) fs::remove_all(folder, ignored);
    folder.clear();
  }
  ~PrivateFolderOwner() { Remove(); }
};

// Being a function-local static, the owner is made at first use and its destructor removes the
// folder at normal program end.
PrivateFolderOwner& CopyFolderOwner() {
  static PrivateFolderOwner made;
  return made;
}

// The name a copy of the component is shown under (UTF-8): the file name of
// its original path, so that the program it is handed to shows the
// document's own name; else the stored file's name.
std::string ShownFileName(const ComponentEntry& component) {
  const std::string original = core::Trim(component.original_name);
  const std::size_t folder_end = original.find_last_of("\\/:");
  std::string name = folder_end == std::string::npos ? original : original.substr(folder_end + 1);
  // A name that is empty, a dot name or over 200 bytes gives way to the stored one without its
  // folder: "00000001\00010001.TIF" becomes "00010001.TIF". The length is taken before the
  // conversion to UTF-8.
  if (name.empty() || name == "." || name == ".." || name.size() > 200) name = component.stored_name.substr(9);
  return codepage::Cp1252ToUtf8(name);
}

}  // namespace

// Overwrites an existing target. There is no O_CREAT, so the caller has to create the file first,
// as NewTempFileName and StoredViewCopy do; a missing target or one that is a link makes the copy
// fail.
bool CopyInto(const std::string& source_posix, const std::string& target_posix) {
  const int source = open(source_posix.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const int target = open(target_posix.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  const bool copied = target >= 0 && files::CopyAll(source, target);
  close(source);
  // close comes before the test of copied so that the descriptor is released after a failed copy
  // too. Its result counts because a write error may show up only at the close.
  return target >= 0 && close(target) == 0 && copied;
}

void RemovePrivateCopyFolder() { CopyFolderOwner().Remove(); }

// Makes the folder at the first call and returns the same one afterwards; if it has been removed
// meanwhile, a new one is made. An empty result means that no copies can be made, and callers have
// to test for it.
std::string PrivateCopyFolder() {
  PrivateFolderOwner& made = CopyFolderOwner();
  if (!made.folder.empty() && fs::is_directory(made.folder)) return made.folder;
  // No private temporary folder, no copies: never the program's folder instead.
  if (core::TempDir.empty()) return {};
  std::string root = paths::ToPosix(core::TempDir);
  if (root.empty()) return {};
  std::error_code ignored;
  fs::create_directories(root, ignored);
  std::string pattern = root + "/Versions." + std::to_string(getuid()) + ".XXXXXX";
  // mkdtemp replaces the six X in place and creates the folder with mode 0700, so pattern holds
  // the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  made.folder = pattern;
  made.owner = getpid();
  return made.folder;
}

// Returns the Windows form of a path whose file already exists, empty, so the name is taken from
// the moment it is chosen. The result is empty when there is no private folder or no file could be
// made.
std::string NewTempFileName(const ComponentEntry& entry) {
  const std::string folder = PrivateCopyFolder();
  if (folder.empty()) return {};
  const std::string extension = entry.file_type == kScannedImage ? "TIF" : Extension(entry.original_name);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The fraction is at least 0 and below 1: 0 gives "00000001" and 0.5 gives "50000001". Two
    // calls may draw the same number; the exclusive create below settles that and the loop draws
    // again.
    const double fraction = std::rand() / (static_cast<double>(RAND_MAX) + 1.0);
    const long number = std::lround(fraction * 99999999.0 + 1.0);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08ld", number);
    const std::string path = folder + "/" + digits + "." + extension;
    const int descriptor = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      close(descriptor);
      return paths::ToWindows(path);
    }
    // Only a taken name is worth another draw. Other errors, such as a full disk or a missing
    // right, would meet the next name as well.
    if (errno != EEXIST) return {};
  }
  return {};
}

// Returns the number of files chosen, or 0 when the user cancels, and sets DialogOkFlag to match.
// On cancel the caller's list is left as it was.
int16_t SelectComponentFiles(forms::CommonDialog& dialog, std::vector<std::string>& files, bool several) {
  // Makes a cancelled dialog raise an error, which the catch below turns into the result 0.
  dialog.CancelError = true;
  dialog.DialogTitle = "Select the files that belong to this version";
  dialog.Filter = "All Files (*.*)|*.*||";
  dialog.FilterIndex = 1;
  dialog.FileName = "*.*";
  dialog.Flags = several ? 20996 : 20484;  // share aware, file must exist, hide read-only (+ several)
  try {
    dialog.ShowOpen();
  } catch (const std::exception&) {
    core::DialogOkFlag = 0;
    return 0;
  }
  if (dialog.FileNames.empty()) {
    core::DialogOkFlag = 0;
    return 0;
  }
  files.clear();
  // A choice that begins with "/" is a POSIX path and is converted, so that the list holds Windows
  // paths; other choices are kept as they come.
  for (const std::string& chosen : dialog.FileNames)
    files.push_back(!chosen.empty() && chosen.front() == '/' ? paths::ToWindows(chosen) : chosen);
  core::DialogOkFlag = 1;
  return static_cast<int16_t>(files.size());
}

// Gives a copy of a stored file for viewing, under the document's own name. A copy made earlier is
// returned as it is, without reading the store again. The result is a Windows path, or empty on
// failure.
std::string StoredViewCopy(const ComponentEntry& component) {
  const std::string folder = PrivateCopyFolder();
  const std::string& stored_name = component.stored_name;
  if (folder.empty() || !IsValidStoredName(stored_name)) return {};
  // A folder for each stored file keeps the copies of two files of one name apart.
  const std::string own = folder + "/" + stored_name.substr(0, 8) + "_" + stored_name.substr(9);
  struct stat st;
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // mkdir also reports EEXIST for a file or a link of that name. lstat does not follow links, so
  // only a real folder is accepted.
  if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  const std::string path = own + "/" + ShownFileName(component);
  if (lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? paths::ToWindows(path) : "";
  const int descriptor = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return {};
  close(descriptor);
  if (!CopyInto(paths::ToPosix(StoredFilePath(stored_name)), path)) {
    // The half-written file has to go: the next call would find a regular file at this path and
    // return it as a finished copy.
    RemoveQuietly(path);
    return {};
  }
  return paths::ToWindows(path);
}

// Copies a component into a new temporary file and returns its Windows path, or an empty string
// after telling the user. The content comes from the store, from the scanner's writer or from the
// user's original file, depending on from_store and the file type.
std::string FetchComponentFile(const ComponentEntry& entry, bool from_store, const ScannedImage& scanned,
                               std::string* copy_source) {
  std::string source_file;
  // Runs on every return, the failing ones included. source_file is filled only when an original
  // file is copied, so the caller gets an empty string for stored and scanned components.
  const core::ScopeExit tell_source([&] {
    if (copy_source) *copy_source = source_file;
  });
  std::string target;
  auto fail = [&] {
    // target is still empty when NewTempFileName itself failed; otherwise the empty or partial
    // file is removed, so no caller finds it.
    if (!target.empty()) RemoveQuietly(paths::ToPosix(target));
    core::Beep();
    core::ShowMessage("Sharing Violation Error.\nPlease close the file '" + source_file + "' and try again later.",
                      forms::vbCritical, "");
    return std::string();
  };
  // Checked before StoredFilePath joins the name to the store folder, since that function does no
  // checking of its own.
  if (from_store && !IsValidStoredName(entry.stored_name)) {
    core::ShowMessage("Invalid component name: " + entry.stored_name, forms::vbCritical, "");
    return {};
  }
  target = NewTempFileName(entry);
  if (target.empty()) return fail();
  const std::string target_posix = paths::ToPosix(target);
  if (from_store) {
    const std::string source = StoredFilePath(entry.stored_name);
    if (!CopyInto(paths::ToPosix(source), target_posix)) return fail();
  } else if (entry.file_type == kScannedImage) {
    // A scan without a writer is treated like one whose writer failed.
    if (!scanned.writer || !scanned.writer(target_posix, scanned.settings)) return fail();
  } else {
    // source_path wins over original_name when both are set, so a file can be read from one place
    // and recorded under another.
    const std::string source = core::GetMappedDrive(entry.source_path.empty() ? entry.original_name : entry.source_path);
    source_file = source;
    // An empty source copies nothing: the add fails instead of keeping an empty copy.
    if (source.empty() || !CopyInto(paths::ToPosix(source), target_posix)) return fail();
  }
  return target;
}

// Plain joining with no separator added, so ComponentStoreDir has to end with one.
std::string StoredFilePath(const std::string& stored_name) { return core::ComponentStoreDir + stored_name; }

unsigned StoreFileMode(const std::string& posix_folder) {
  return files::HeldFolder::OpenNamed(posix_folder).NewFileMode();
}

bool FileCanBeOpened(const std::string& path) {
  const int descriptor = open(paths::ToPosix(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

// Takes a file as free only if three tests pass: no office lock file beside it, no exclusive
// flock, and no write lock set through fcntl. A file that cannot be opened for reading counts as
// in use.
bool FileIsNotInUse(const std::string& path) {
  const std::string posix = paths::ToPosix(path);
  const fs::path file(posix);
  std::error_code ignored;
  // For "report.doc" the lock file is ".~lock.report.doc#" in the same folder.
  if (fs::exists(file.parent_path() / (".~lock." + file.filename().string() + "#"), ignored)) return false;
  const int descriptor = open(posix.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  // Asks for a shared lock without waiting, which fails while another holder has an exclusive one.
  // The lock ends with the close below.
  bool free = flock(descriptor, LOCK_SH | LOCK_NB) == 0;
  if (free) {
    // F_GETLK only asks and takes no lock: l_type comes back as F_UNLCK when a read lock would be
    // granted. The zeroed start and length cover the whole file.
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    free = fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
  }
  close(descriptor);
  return free;
}

// True means that the user was asked and declined to add the component again. False covers the
// rest: nothing to look up, no record found, the record being this very attachment, or the user
// agreeing.
bool ComponentInUseElsewhere(int32_t document_no, const ComponentEntry& entry) {
  if (entry.original_name.empty() || entry.file_type == kScannedImage) return false;
  core::ClearRecordBuffer(kComp);
  // The store keeps the name as check-in wrote it, so the lookup takes the same form.
  core::SetField(core::COMP_original_name, StoredOriginalName(entry.original_name));
  core::db_io_read(kComp, 1, 0);
  if (core::db_io_erc != 0) return false;
  const int32_t document = core::FieldNumber(core::COMP_docintno);
  const int32_t attachment = core::FieldNumber(core::COMP_att_no);
  if (document == document_no && attachment == entry.attachment_no) return false;
  const std::string component = "This component '" + core::GetMappedDrive(entry.original_name) + "'\r";
  const std::string question = std::string("\r") + "Do you want to add it again ?";
  if (document == document_no) {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document);
    core::SetField(core::ATTS_no, attachment);
    core::db_io_start(kAtts, 0, 0, 1025);
    core::db_io_next(kAtts, 0);
    // Taken before the browse is ended, while db_io_erc still tells whether db_io_next found the
    // attachment.
    const std::string description = core::db_io_erc == 0 ? core::FieldText(core::ATTS_description) : "";
    core::db_io_endstart(kAtts);
    core::Beep();
    return core::ShowMessageAnswer(component + "is already part of another attachment (" + description + ")." + question,
                                   forms::vbQuestion + forms::vbYesNo, "") != forms::vbYes;
  }
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document);
  core::db_io_read(kDocs, 1, 0);
  // The other document's registration number only for a user who may see it.
  std::string other = "another document profile";
  if (core::db_io_erc == 0 && !core::IsDocumentRestricted())
    other += " (" + core::FieldText(core::DOCS_registration) + ")";
  core::Beep();
  const bool declined =
      core::ShowMessageAnswer(component + "is already part of " + other + "." + question,
                              forms::vbQuestion + forms::vbYesNo, "") != forms::vbYes;
  // Only this branch clears DialogOkFlag; declining a duplicate within the same document leaves it
  // unchanged.
  if (declined) core::DialogOkFlag = 0;
  // The lookup above put the other document into the DOCS buffer. The current one is read back,
  // whatever the answer, because other code takes its fields from that buffer.
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document_no);
  core::db_io_read(kDocs, 1, 0);
  return declined;
}

// Goes by the extension alone, in any letter case: "REPORT.XLS" gives 11. An extension that is not
// in the table, or none, gives 33.
int16_t FileTypeFromName(const std::string& name) {
  static const std::map<std::string, int16_t> kTypes = {
      {"txt", 1},  {"ini", 1},  {"bat", 1},  {"htm", 1},  {"asp", 1},  {"hex", 2},     {"ico", 4},
      {"doc", 5},  {"ami", 7},  {"dbf", 8},  {"db", 9},   {"wk1", 10}, {"wk2", 10},    {"wk3", 10},
      {"xls", 11}, {"zip", 13}, {"lzh", 14}, {"wb1", 15}, {"wb2", 15}, {"wb3", 15},    {"wmf", 17},
      {"qaw", 18}, {"qw", 19},  {"wps", 20}, {"wdb", 21}, {"wri", 27}, {"ttf", 28},    {"wpd", 9999},
      {"ppt", 9999}, {"avi", 9999}, {"wav", 9999}, {"pif", 30}, {"grp", 31}};
  const auto found = kTypes.find(codepage::ToLower1252(Extension(name)));
  return found == kTypes.end() ? int16_t{33} : found->second;
}

// "00000001\00010001.TIF" gives "00010001". Only the last dot counts, and a name without one is
// kept whole.
std::string StoredFileTitle(const std::string& stored_name) {
  const size_t slash = stored_name.find_last_of("\\/");
  std::string title = slash == std::string::npos ? stored_name : stored_name.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.resize(dot);
  return title;
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa". An empty part returns 0 at
// once, as the search would otherwise never move on.
int CountSubstring(const std::string& text, const std::string& part) {
  if (part.empty()) return 0;
  int found = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

}  // namespace brev::attachments
