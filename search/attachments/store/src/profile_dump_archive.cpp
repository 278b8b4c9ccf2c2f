// The dump-file reader over libzip. Entries are read by index; an extract
// reads the entry's data through libzip (which checks the CRC at its end) and
// checks size and CRC again itself before the staged file takes its name.
#include "attachments/profile_dump_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "files/descriptor_writes.h"
#include "files/files.h"
#include "forms/run_time_error.h"
#include "paths/paths.h"

namespace brev::attachments {

namespace {

constexpr int kErrFileNotFound = 53;
constexpr int kErrBadArchive = 321;  // "Invalid file format"
constexpr int kErrFileAccess = 75;   // "Path/File access error"

[[noreturn]] void Fail(int number, const std::string& text) { throw forms::RunTimeError(number, text); }

// Lets a unique_ptr close the entry, also when Extract leaves by an exception.
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Removes the staging file unless it was renamed.
struct StagingFile {
  const files::HeldFolder& folder;
  std::string name;
  int descriptor = -1;
  ~StagingFile() {
    // A descriptor below 0 means no file was made. RemoveMade needs the descriptor still open, so
    // the close comes last.
    if (descriptor < 0) return;
    if (!name.empty()) folder.RemoveMade(name, descriptor);
    close(descriptor);
  }
};

}  // namespace

ProfileDumpArchive::~ProfileDumpArchive() { Close(); }

// Replaces an archive that is already open. Every failure throws, and file_name_ is set only once
// the new archive is open.
void ProfileDumpArchive::Open(const std::string& path) {
  Close();
  if (!files::IsFile(path)) Fail(kErrFileNotFound, "File not found");
  const std::string posix = paths::ToPosix(path);
  int status = 0;
  // ZIP_CHECKCONS makes libzip compare the archive's own records with each other and refuse the
  // file if they disagree, before an entry is read.
  archive_ = zip_open(posix.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &status);
  if (archive_ == nullptr) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, status);
    // The text belongs to reason, so it is copied before zip_error_fini frees it.
    const std::string text = zip_error_strerror(&reason);
    zip_error_fini(&reason);
    Fail(kErrBadArchive, "Invalid file format: " + text);
  }
  file_name_ = path;
}

void ProfileDumpArchive::Close() {
  if (archive_ != nullptr) zip_discard(archive_);  // read only: nothing to write back
  // The null pointer makes a second Close harmless, as when the destructor follows an explicit
  // one.
  archive_ = nullptr;
}

int ProfileDumpArchive::Count() const {
  if (archive_ == nullptr) Fail(forms::kErrObjectNotSet, "The dump file is not open");
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

// Splits an entry's name at its last separator of either kind: "Images\00000001\a.doc" gives the
// folder "Images\00000001" and the file "a.doc". A name that ends in a separator is a folder and
// has no file name. Count throws here if no archive is open.
DumpEntry ProfileDumpArchive::Item(int index) const {
  if (index < 0 || index >= Count()) Fail(forms::kErrSubscript, "Subscript out of range");
  zip_stat_t stat;
  zip_stat_init(&stat);
  // ZIP_FL_ENC_RAW returns the name's bytes unconverted; by default libzip would hand them out as
  // UTF-8, and names in the database's code page would no longer compare equal.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &stat) != 0 ||
      (stat.valid & ZIP_STAT_NAME) == 0)
    Fail(kErrBadArchive, "Invalid file format: " + std::string(zip_strerror(archive_)));
  const std::string name = stat.name;
  DumpEntry entry;
  entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
  entry.is_folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
  const std::string bare = entry.is_folder ? name.substr(0, name.size() - 1) : name;
  const size_t separator = bare.find_last_of("/\\");
  if (entry.is_folder) {
    entry.stored_folder = bare;
  } else if (separator == std::string::npos) {
    entry.file_name = bare;
  } else {
    entry.stored_folder = bare.substr(0, separator);
    entry.file_name = bare.substr(separator + 1);
  }
  return entry;
}

// Writes the entry to a staging file in the target folder and renames it only when the content has
// proved complete. On any throw StagingFile removes the partial file, so the final name is not
// left with half an entry.
void ProfileDumpArchive::Extract(int index, const files::HeldFolder& folder, const std::string& name,
                                 mode_t mode) const {
  // Item checks the index and the open archive first, so the second stat can do without a check;
  // if it failed, the valid bits below would still be clear.
  const DumpEntry entry = Item(index);
  zip_stat_t stat;
  zip_stat_init(&stat);
  zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat);
  const std::string shown = entry.stored_folder + "\\" + entry.file_name;
  // Without a recorded size and CRC the finished file could not be checked, so such an entry is
  // refused before anything is written.
  if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_CRC) == 0)
    Fail(kErrBadArchive, "Invalid file format: " + shown);

  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
  if (!file) Fail(kErrFileAccess, "Cannot read " + shown + ": " + zip_strerror(archive_));

  StagingFile staging{folder, {}, -1};
  staging.descriptor = folder.CreateFresh(".recovery.", "", O_WRONLY, mode, staging.name);
  if (staging.descriptor < 0)
    Fail(kErrFileAccess, "Path/File access error: " + folder.Path() + ": " + std::strerror(errno));

  uLong crc = crc32(0L, Z_NULL, 0);
  zip_uint64_t total = 0;
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) Fail(kErrFileAccess, "Cannot read " + shown + ": " + zip_file_strerror(file.get()));
    if (got == 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    total += static_cast<zip_uint64_t>(got);
    if (!files::WriteAll(staging.descriptor, buffer, static_cast<size_t>(got)))
      Fail(kErrFileAccess, "Path/File access error: " + std::string(std::strerror(errno)));
  }
  if (total != stat.size || crc != stat.crc) Fail(kErrFileAccess, "CRC or size error in " + shown);
  // The data is forced to disk before the rename, so that a crash does not leave the final name on
  // content that was never written.
  if (fsync(staging.descriptor) != 0)
    Fail(kErrFileAccess, "Path/File access error: " + std::string(std::strerror(errno)));
  if (!folder.RenameMade(staging.name, staging.descriptor, folder, name))
    Fail(kErrFileAccess, "Path/File access error: " + folder.PathOf(name) + ": " + std::strerror(errno));
  // An empty name tells StagingFile to keep the file and only close the descriptor.
  staging.name.clear();
}

}  // namespace brev::attachments
