/*
 * Offers DOS-style file services on a POSIX host: existence tests, name expansion, wildcard
 * searches, temporary names, free space and record files. Engine names use backslashes and go
 * through Host_Path before a system call, while host paths come back through Windows_Path. A
 * search keeps its state in a DosSearchRecord: Dos_Find_First reads and sorts the folder,
 * Dos_Find_Next moves on from the last match, and Dos_Find_Close lets the folder go. Searches
 * report through State().dos_error and record files through io_result, so callers have to read
 * those after the call.
 */
#include "engine/frame/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "engine/frame/case_tables.h"
#include "engine/frame/checked_reads.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"
#include "engine/frame/names.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

bool Look_Up_File(std::string_view name, struct stat& info) {
  if (name.empty()) return false;
  const std::string host_path = Host_Path(name);
  std::string in_index;
  // A name in the held index folder is looked up at its descriptor, so the answer is about that
  // folder even if its path leads elsewhere by now.
  if (const Own_Folder* index = Index_Folder_Holding(host_path, in_index))
    return ::fstatat(index->fd(), in_index.c_str(), &info, 0) == 0;
  return ::stat(host_path.c_str(), &info) == 0;
}

namespace {

// "C:x" counts as absolute as well, so Expand_File_Name puts no current folder before it and
// Normalise turns it into "C:\x".
bool Is_Absolute(std::string_view name) {
  return (!name.empty() && name[0] == '\\') || (name.size() >= 2 && name[1] == ':');
}

// The engine's name of the folder at the host path, with a trailing "\".
std::string Windows_Folder(const std::string& host_path) {
  std::string folder = Windows_Path(host_path);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string Host_Current_Directory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return Windows_Folder(buffer);
}

// "." and ".." components resolved, keeping a leading "\\server" or "X:".
std::string Normalise(std::string_view path) {
  // For "C:\a\.\b\..\c\" the head is "C:", the parts end up as a and c, and the result is
  // "C:\a\c\".
  std::string head;
  std::size_t i = 0;
  if (path.substr(0, 2) == "\\\\") {
    head = "\\\\";
    i = 2;
  } else if (path.size() >= 2 && path[1] == ':') {
    head = std::string(path.substr(0, 2));
    i = 2;
  }
  std::vector<std::string> parts;
  const bool trailing = !path.empty() && path.back() == '\\';
  while (i <= path.size()) {
    std::size_t end = path.find('\\', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(i, end - i);
    if (part == "..") {
      // A ".." with nothing left to drop is ignored, so "C:\..\x" becomes "C:\x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = end + 1;
  }
  std::string out = head;
  if (head != "\\\\") out += '\\';
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '\\';
    out += parts[k];
  }
  // With no parts left the backslash after the head is already there, and a second one would spoil
  // a root such as "C:\".
  if (trailing && !parts.empty()) out += '\\';
  return out;
}

bool Equal_Without_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper_Case_Char(static_cast<uint8_t>(a[i])) != Upper_Case_Char(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

// DOS wildcards without case: "*" any run, "?" one character; "*.*" is all.
bool Matches_File_Pattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // star is the place of the last "*" in the pattern, and mark is where in the name the text after
  // it is being tried. On a mismatch the star takes one character more: "A*C" against "ABBC" sets
  // both to 1, then mark moves to 2 and to 3, where C fits.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' ||
                               Upper_Case_Char(static_cast<uint8_t>(pattern[p])) ==
                                   Upper_Case_Char(static_cast<uint8_t>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || (pattern[p] == '.' && p + 1 == pattern.size()))) ++p;
  // Leftover stars match nothing, and a final dot is dropped as well, so the pattern "README."
  // finds README.
  return p == pattern.size();
}

// What is not a folder gets the archive bit. A leading dot means hidden, except for "." and "..",
// and read-only depends on the owner's write bit alone, whoever runs the engine.
uint8_t Attributes_Of(const std::string& name, const struct stat& info) {
  uint8_t attributes = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kAttrHidden;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

// Entries a search passes over by their directory entry's type alone, never
// looked at: folders when it wants none, files when it wants folders only.
bool Passed_Over(unsigned char type, uint8_t mask, Dos_Find_Entries wanted) {
  if (type == DT_DIR) return (mask & kAttrDirectory) == 0;
  // Some file systems give DT_UNKNOWN for their entries, so those are kept and Next_Match decides
  // by their stat. A link is passed over when only folders are wanted, which agrees with
  // Next_Match, where links are not followed.
  return wanted == Dos_Find_Entries::kFoldersOnly && type != DT_UNKNOWN;
}

// Fills the record from the next matching entry; false at the end.
bool Next_Match(DosSearchRecord& record) {
  const bool folders_only = record.wanted == Dos_Find_Entries::kFoldersOnly;
  while (record.next < record.entries.size()) {
    // The position moves on before any test, so a rejected entry is not tried again and the next
    // call starts behind the one returned.
    const std::string& entry = record.entries[record.next++];
    if (!Matches_File_Pattern(record.pattern, entry)) continue;
    struct stat info {};
    // An entry removed since the folder was read fails here and is skipped.
    if (::fstatat(*record.folder_fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (folders_only && !S_ISDIR(info.st_mode)) continue;
    const uint8_t attributes = Attributes_Of(entry, info);
    // Folders and hidden entries only when the mask asks for them.
    if ((attributes & kAttrDirectory) && !(record.mask & kAttrDirectory)) continue;
    if ((attributes & kAttrHidden) && !(record.mask & kAttrHidden)) continue;
    std::string name = entry;
    if (!State().native_long_names) name = Upper_Case_String(name);
    record.name = name;
    // The spelling on disk is kept beside the name, because the upper-case form may not open the
    // file where case matters.
    record.host_name = entry;
    record.attributes = attributes;
    // The record's size has 32 bits, so a file of 3 GiB is reported as 2147483647 bytes.
    record.size = info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
    record.time = Dos_Time_Of(info.st_mtime);
    record.mode = info.st_mode;
    record.owner = info.st_uid;
    record.group = info.st_gid;
    return true;
  }
  return false;
}

std::string Make_Temp(std::string_view extension) {
  std::string folder;
  const SettingsState& settings = Settings();
  const bool checked = Checked_Read_Running();
  if (checked) {
    // What the run makes to read a checked document lies where no one else
    // may put a file at its name.
    folder = Checked_Read_Work_Folder();
    // Without a work folder a checked read gets no temporary file; going on to the choices below
    // could put it in /tmp, where other accounts can write.
    if (folder.empty()) return {};
  } else if (!settings.swap_folder.empty() && !Equal_Without_Case(settings.swap_folder, Index_Folder_Name())) {
    // A swap folder that is the index folder itself, compared without case, is passed over, and
    // the file goes to TMPDIR or /tmp instead.
    folder = Host_Path(settings.swap_folder);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string suffix(extension);
  // "TMP" and ".TMP" give the same suffix, and an empty extension stays empty.
  if (!suffix.empty() && suffix[0] != '.') suffix.insert(suffix.begin(), '.');
  const std::string name = Create_Temporary_File(folder + "TARQ", suffix);
  if (name.empty()) return {};
  std::string made = Windows_Path(name);
  if (checked) Made_For_Reading(made);
  return made;
}

}  // namespace

bool File_Exists(std::string_view name) {
  struct stat info {};
  return Look_Up_File(name, info) && !S_ISDIR(info.st_mode);
}

bool Directory_Exists(std::string_view name) {
  struct stat info {};
  return Look_Up_File(name, info) && S_ISDIR(info.st_mode);
}

std::string Expand_File_Name(std::string_view name) {
  if (name.substr(0, 2) == "\\\\") return std::string(Cut_Short(Normalise(name)));
  // The current folder comes with a trailing backslash, so the two can simply be joined: in
  // "C:\w\" the name "sub\..\x.txt" becomes "C:\w\x.txt".
  const std::string full = Is_Absolute(name) ? std::string(name) : Host_Current_Directory() + std::string(name);
  return std::string(Cut_Short(Normalise(full)));
}

std::string Current_Directory() { return Upper_Case_String(Host_Current_Directory()); }

std::string Folder_Name_Of(const std::string& host_path) { return Upper_Case_String(Windows_Folder(host_path)); }

std::string Get_Environment(std::string_view name_with_equals) {
  std::string name(name_with_equals);
  // Callers may write "PATH=" or "PATH"; getenv wants the name without the sign.
  if (!name.empty() && name.back() == '=') name.pop_back();
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(Cut_Short(value));
}

std::string Engine_Folder() { return State().engine_folder; }

// Tries the name as given, then the engine's folder, then the folders of PATH in their order, and
// stops at the first hit. On failure full_name holds the name as given, so only the return value
// tells whether a file was found.
bool Search_File(std::string_view name, std::string& full_name) {
  if (File_Exists(name)) {
    full_name = std::string(name);
    return true;
  }
  const std::string folder = Engine_Folder();
  if (!folder.empty() && File_Exists(folder + std::string(name))) {
    full_name = folder + std::string(name);
    return true;
  }
  // The PATH of this platform lists host folders.
  const std::string path = Get_Environment("PATH=");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder_part = Windows_Path(path.substr(start, end - start));
    if (!folder_part.empty()) {
      if (folder_part.back() != '\\') folder_part += '\\';
      if (File_Exists(folder_part + std::string(name))) {
        full_name = std::string(Cut_Short(folder_part + std::string(name)));
        return true;
      }
    }
    start = end + 1;
  }
  full_name = std::string(name);
  return false;
}

std::string Locate_File(std::string_view name) {
  std::string full;
  return Search_File(name, full) ? full : std::string();
}

// A variable that is set but empty counts as unset. The folder is only named here and not made.
std::string Engine_Data_Folder() {
  std::string folder;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    folder = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.local/share";
  }
  std::string windows = Windows_Path(folder);
  if (!windows.empty() && windows.back() != '\\') windows += '\\';
  return windows + "TARQ Text Retrieval\\";
}

std::string Temp_File_Name() { return Make_Temp(".TMP"); }

std::string Temp_File_Name_With_Ext(std::string_view extension) { return Make_Temp(extension); }

bool Is_Chm_File(std::string_view name) {
  const std::string upper = Upper_Case_String(name);
  // The extension is tested first, so a file with another one is never opened just to read its
  // head.
  if (upper.size() < 4 || upper.substr(upper.size() - 4) != ".CHM") return false;
  const int fd = Open_File_For_Reading(Document_Read_Path(name));
  if (fd < 0) return false;
  char head[4] = {};
  // A file shorter than four bytes fails the length test, so head is compared only when it was
  // filled.
  const bool itsf = ::read(fd, head, 4) == 4 && std::string_view(head, 4) == "ITSF";
  ::close(fd);
  return itsf;
}

// Replaces the parts of a path by the names their folders list for them, working from the last
// part back to the root. Whatever cannot be looked up on disk, such as a wildcard tail or a member
// of an archive, is set aside first and put back at the end.
std::string Long_File_Name(std::string_view path_in) {
  std::string path(path_in);
  if (path.size() <= 3 && path.size() >= 2 && path[1] == ':') return path;
  std::string set_aside;
  if (!path.empty() && path.back() == '\\') {
    set_aside = "\\";
    path.pop_back();
  }
  if (!path.empty() && path.back() == ')') {
    const std::size_t open = path.rfind('(');
    // In "a.zip(b.txt)" the bracket opens at 5 and the four characters before it are ".zip", so
    // "(b.txt)" is set aside and "a.zip" is looked up. The part in brackets may have 30 characters
    // at most, both brackets included.
    if (open != std::string::npos && open >= 2 && path.size() - open <= 30 && open >= 4 &&
        Upper_Case_String(path.substr(open - 4, 4)) == ".ZIP") {
      set_aside = path.substr(open) + set_aside;
      if (set_aside.size() > 64) set_aside.resize(64);
      path.resize(open);
    }
  }
  // The shortest tail comes last because the other two end in it as well; tried first, it would
  // leave half a pattern in the path.
  for (std::string_view tail : {"\\**\\*.*", "\\*\\*.*", "\\*.*"}) {
    if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
      set_aside = std::string(tail) + set_aside;
      path.resize(path.size() - tail.size());
      break;
    }
  }

  auto long_name = [](const std::string& p, std::string& found) {
    DosSearchRecord record;
    const bool native = State().native_long_names;
    // Next_Match puts names in upper case unless this flag is set, so it is turned on for the
    // lookup and the earlier value is put back right after. State().dos_error is not restored and
    // holds the outcome of the lookup.
    State().native_long_names = true;
    Dos_Find_First(p, kAttrAnyFile, record);
    State().native_long_names = native;
    const bool ok = State().dos_error == 0;
    if (ok) found = record.name;
    Dos_Find_Close(record);
    return ok;
  };
  // "\\server\share" has exactly three backslashes; the share is no entry of a folder that could
  // be listed.
  auto is_share_root = [](const std::string& p) { return p.substr(0, 2) == "\\\\" && Count_Char(p, '\\') == 3; };

  std::string resolved;
  // Each round resolves the last part and cuts it off the path. For "C:\docs\a.txt" resolved grows
  // from "a.txt" to "docs\a.txt", then the path is "C:" and the drive is put in front.
  while (true) {
    if (path.size() == 2 && path[1] == ':') {
      resolved = path + "\\" + resolved;
      break;
    }
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) {
      std::string found;
      resolved = (long_name(path, found) ? found : path) + (resolved.empty() ? "" : "\\" + resolved);
      break;
    }
    std::string found;
    if (!is_share_root(path) && long_name(path, found)) {
      resolved = found + (resolved.empty() ? "" : "\\" + resolved);
      path.resize(slash);
      if (path.empty()) {  // a path from the root
        resolved = "\\" + resolved;
        break;
      }
      continue;
    }
    // A part that is not found gives the whole name back unchanged. Only a path beginning with two
    // backslashes whose later parts are resolved goes on, with the rest of it put in front as it
    // stands.
    if (path.substr(0, 2) != "\\\\" || resolved.empty()) return std::string(path_in);
    resolved = path + "\\" + resolved;
    break;
  }
  return std::string(Cut_Short(resolved + set_aside));
}

void Dos_Find_First(std::string_view pattern, uint8_t attributes, DosSearchRecord& record, Dos_Find_Entries wanted) {
  record = DosSearchRecord{};
  record.mask = attributes;
  record.wanted = wanted;
  const std::string folder = Directory_Part(pattern);
  record.pattern = File_Name_Part(pattern);
  record.folder = folder.empty() ? "." : Host_Path(folder);
  // The size test spares "/", which would otherwise become an empty path.
  if (record.folder.size() > 1 && record.folder.back() == '/') record.folder.pop_back();
  const int listed = Open_Folder_For_Listing(record.folder);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (dir == nullptr) {
    // DOS error 3 says that the path is not there and 5 that access was denied; failures of other
    // kinds are reported as 5 too. errno is read before the close below can change it.
    State().dos_error = errno == ENOENT || errno == ENOTDIR ? 3 : 5;
    if (listed >= 0) ::close(listed);
    return;
  }
  // The folder stays open so that its entries are looked at by name within it.
  const int fd = ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    ::closedir(dir);
    State().dos_error = 5;
    return;
  }
  // closedir takes its own descriptor with it, so the record keeps a duplicate. Copies of a record
  // share it, and the deleter closes it when the last of them lets go.
  record.folder_fd = std::shared_ptr<const int>(new int(fd), [](const int* open_fd) {
    ::close(*open_fd);
    delete open_fd;
  });
  while (const dirent* entry = ::readdir(dir))
    if (!Passed_Over(entry->d_type, attributes, wanted)) record.entries.emplace_back(entry->d_name);
  ::closedir(dir);
  // readdir promises no order, so sorting by bytes makes the results of a search repeatable.
  std::sort(record.entries.begin(), record.entries.end());
  Dos_Find_Next(record);
  // Error 2 is kept for a first search without a match, so kDosNoMoreFiles from Dos_Find_Next
  // means the end of a list.
  if (State().dos_error == kDosNoMoreFiles) State().dos_error = 2;  // nothing found at all
}

void Dos_Find_Next(DosSearchRecord& record) {
  if (Next_Match(record)) {
    State().dos_error = 0;
    return;
  }
  State().dos_error = kDosNoMoreFiles;
  // The search closes itself at its end. Another call then meets an empty list and reports
  // kDosNoMoreFiles again, without touching the folder descriptor that is gone.
  Dos_Find_Close(record);
}

void Dos_Find_Close(DosSearchRecord& record) {
  record.entries.clear();
  record.folder_fd.reset();
  record.next = 0;
}

namespace {

int64_t Statvfs_Free(const std::string& host_folder) {
  struct statvfs info {};
  if (::statvfs(host_folder.c_str(), &info) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users in units of f_frsize, so 1000 blocks of 4096
  // bytes give 4096000. The product is formed unsigned and capped below, since a negative result
  // means failure.
  const unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
  return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

DiskFreeSource g_disk_free = Statvfs_Free;

}  // namespace

DiskFreeSource Set_Disk_Free_Source(DiskFreeSource source) {
  // The source used before is handed back so that the caller can restore it; an empty one brings
  // Statvfs_Free back.
  return std::exchange(g_disk_free, source ? source : Statvfs_Free);
}

int64_t Disk_Free(uint8_t drive) {
  std::string folder;
  if (drive == 0) {
    folder = ".";
  } else {
    // Drives count from 1, so 3 gives 'A' + 2, which is C and the folder "C:\"; 0 stands for the
    // current folder.
    const char letter = static_cast<char>('A' + drive - 1);
    folder = Host_Path(std::string(1, letter) + ":\\");
  }
  return g_disk_free(folder);
}

void Block_Read(RecordFile& file, void* buffer, int16_t n, int16_t& count) {
  count = 0;
  // A record size below 1 counts as 1, which keeps the division at the end from dividing by zero.
  const int32_t size = std::max<int32_t>(file.record_size, 1);
  if (n <= 0) return;
  const ssize_t got = ::read(file.file.fd(), buffer, static_cast<std::size_t>(n) * size);
  if (got < 0) {
    // io_result is written only on failure, so an earlier error stays in it until the caller
    // clears it.
    file.io_result = Io_Result_Of_Errno(errno);
    return;
  }
  // Only whole records count: 300 bytes read with records of 128 give 2, while the file position
  // has moved by all 300.
  count = static_cast<int16_t>(got / size);
}

void Block_Write(RecordFile& file, const void* buffer, int16_t n, int16_t& count) {
  count = 0;
  const int32_t size = std::max<int32_t>(file.record_size, 1);
  if (n <= 0) return;
  // write may take fewer bytes than asked without failing, as when the disk fills up, and the
  // caller sees that only as a count below n.
  const ssize_t put = ::write(file.file.fd(), buffer, static_cast<std::size_t>(n) * size);
  if (put < 0) {
    file.io_result = Io_Result_Of_Errno(errno);
    return;
  }
  count = static_cast<int16_t>(put / size);
}

int64_t Record_File_Position(RecordFile& file) {
  const off_t at = ::lseek(file.file.fd(), 0, SEEK_CUR);
  // Rounded down to whole records, so byte 300 with records of 128 is record 2. A descriptor that
  // cannot seek gives 0.
  return at < 0 ? 0 : at / std::max<int32_t>(file.record_size, 1);
}

int64_t Record_File_Size(RecordFile& file) {
  struct stat info {};
  if (::fstat(file.file.fd(), &info) != 0) return 0;
  return info.st_size / std::max<int32_t>(file.record_size, 1);
}

void Record_File_Seek(RecordFile& file, int64_t record) {
  // record has 64 bits, so the product is formed in 64 bits as well and does not wrap at 2 GiB.
  if (::lseek(file.file.fd(), static_cast<off_t>(record * std::max<int32_t>(file.record_size, 1)), SEEK_SET) < 0) {
    file.io_result = Io_Result_Of_Errno(errno);
  }
}

// Both sides are in whole records, so a piece of a record at the end does not count as more to
// read: at byte 256 of 300 with records of 128, both are 2. A file whose size cannot be read
// counts as ended.
bool Record_File_Eof(RecordFile& file) { return Record_File_Position(file) >= Record_File_Size(file); }

void Get_File_Time(const RecordFile& file, int32_t& dos) {
  struct stat info {};
  dos = ::fstat(file.file.fd(), &info) == 0 ? Dos_Time_Of(info.st_mtime) : 0;
}

void Set_File_Time(RecordFile& file, int32_t dos) {
  const std::time_t time = Time_Of_Dos(dos);
  // A DOS time that gives a negative result leaves the file's times alone and sets no error.
  if (time < 0) return;
  const struct timespec times[2] = {{time, 0}, {time, 0}};
  if (::futimens(file.file.fd(), times) != 0) file.io_result = Io_Result_Of_Errno(errno);
}

}  // namespace brev::engine
