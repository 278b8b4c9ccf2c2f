#include "helpstore/help_file.h"

#include <mspack.h>
#include <sys/stat.h>

#include <cctype>
#include <string_view>

#include "decoder_io.h"

namespace brev::helpstore {

// The decoder and the file's directory as it read it whole: every entry of
// every listing chunk, in chunk order, never through the index.
struct HelpFile::Handle {
  mschm_decompressor* decoder = nullptr;
  mschmd_header* file = nullptr;
  std::string path;  // the decoder opens the file again by it for each read
};

namespace {

// A stream below a storage of the file's own tables is not listed.
bool In_Internal_Storage(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
    if (slash > start && (path[start] == '#' || path[start] == '$')) return true;
    start = slash + 1;
  }
  return false;
}

// A stream's path as the programs name it: the entry's name without its
// leading '/'.
std::string_view Path_Of(const mschmd_file& entry) {
  std::string_view name = entry.filename;
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

// Names inside a help file are compared without regard to case, as the format
// sorts them.
bool Same_Name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

mschmd_file* Find(mschmd_header* file, const std::string& path) {
  if (file == nullptr || path.empty()) return nullptr;
  for (mschmd_file* entry = file->files; entry != nullptr; entry = entry->next)
    if (Same_Name(Path_Of(*entry), path)) return entry;
  return nullptr;
}

// The decoder unpacks the compressed section by its tables; one that is not in
// the directory read whole it would look up through the file's index chunks,
// which it follows without guarding against a chain that comes back. Such a
// file's compressed streams are not read.
bool Compressed_Tables_Listed(const mschmd_header& file) {
  const mschmd_sec_mscompressed& section = file.sec1;
  return section.content != nullptr && section.control != nullptr && section.rtable != nullptr &&
         section.spaninfo != nullptr;
}

}  // namespace

HelpFile::HelpFile() : handle_(std::make_unique<Handle>()) {}

HelpFile::~HelpFile() {
  Close();
  if (handle_->decoder != nullptr) mspack_destroy_chm_decompressor(handle_->decoder);
}

bool HelpFile::Open(const std::string& posix_path) {
  Close();
  struct stat info {};
  if (::stat(posix_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (handle_->decoder == nullptr) {
    int usable = MSPACK_ERR_OK;
    MSPACK_SYS_SELFTEST(usable);
    if (usable != MSPACK_ERR_OK) return false;
    handle_->decoder = mspack_create_chm_decompressor(Decoder_System());
    if (handle_->decoder == nullptr) return false;
  }
  handle_->path = posix_path;
  handle_->file = handle_->decoder->open(handle_->decoder, handle_->path.c_str());
  return handle_->file != nullptr;
}

void HelpFile::Close() {
  if (handle_->file != nullptr) handle_->decoder->close(handle_->decoder, handle_->file);
  handle_->file = nullptr;
}

bool HelpFile::is_open() const { return handle_->file != nullptr; }

std::vector<std::string> HelpFile::Stream_Paths() {
  std::vector<std::string> paths;
  if (!is_open()) return paths;
  for (const mschmd_file* entry = handle_->file->files; entry != nullptr; entry = entry->next) {
    const std::string path(Path_Of(*entry));
    if (!path.empty() && !In_Internal_Storage(path)) paths.push_back(path);
  }
  return paths;
}

bool HelpFile::Stream_Size(const std::string& path, std::uint64_t& size) {
  const mschmd_file* entry = Find(handle_->file, path);
  if (entry == nullptr || entry->length < 0) return false;
  size = static_cast<std::uint64_t>(entry->length);
  return true;
}

bool HelpFile::Read_Stream(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  mschmd_file* entry = Find(handle_->file, path);
  if (entry == nullptr || entry->length < 0) return false;
  if (entry->section->id != 0 && !Compressed_Tables_Listed(*handle_->file)) return false;
  // The bytes grow as the decoder delivers them: a damaged length allocates
  // no more than the stream really holds.
  StreamSink sink{bytes, static_cast<std::uint64_t>(entry->length)};
  const bool whole = handle_->decoder->extract(handle_->decoder, entry, Sink_Name(sink)) == MSPACK_ERR_OK &&
                     bytes.size() == sink.limit;
  if (!whole) bytes.clear();
  return whole;
}

}  // namespace brev::helpstore
