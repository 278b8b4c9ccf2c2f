#include "helpstore/help_file.h"

#include <chm_lib.h>

#include <algorithm>
#include <chrono>

#include "help_file_check.h"

namespace brev::helpstore {

struct HelpFile::Handle {
  chmFile* file = nullptr;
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

// The walk over the file's entries, bounded whatever the file says: a
// directory checked whole has fewer entries than this, and lists them fast.
struct StreamWalk {
  static constexpr std::size_t kMostEntries = 1000000;
  static constexpr std::chrono::seconds kLongest{20};
  std::vector<std::string>& paths;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kLongest;
  std::size_t entries = 0;
  bool cut_short = false;
};

int Collect_Stream(chmFile*, chmUnitInfo* unit, void* context) {
  auto* walk = static_cast<StreamWalk*>(context);
  if (++walk->entries > StreamWalk::kMostEntries ||
      (walk->entries % 1024 == 0 && std::chrono::steady_clock::now() > walk->deadline)) {
    walk->cut_short = true;
    return CHM_ENUMERATOR_FAILURE;
  }
  std::string path = unit->path;
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (!path.empty() && !In_Internal_Storage(path)) walk->paths.push_back(path);
  return CHM_ENUMERATOR_CONTINUE;
}

bool Resolve(chmFile* file, const std::string& path, chmUnitInfo& unit) {
  return file != nullptr && path.size() < CHM_MAX_PATHLEN &&
         chm_resolve_object(file, ("/" + path).c_str(), &unit) == CHM_RESOLVE_SUCCESS;
}

}  // namespace

HelpFile::HelpFile() : handle_(std::make_unique<Handle>()) {}

HelpFile::~HelpFile() { Close(); }

bool HelpFile::Open(const std::string& posix_path) {
  Close();
  // The library trusts the file's directory: a damaged one is refused here.
  if (!Help_File_Directory_Is_Whole(posix_path)) return false;
  handle_->file = chm_open(posix_path.c_str());
  return handle_->file != nullptr;
}

void HelpFile::Close() {
  if (handle_->file != nullptr) chm_close(handle_->file);
  handle_->file = nullptr;
}

bool HelpFile::is_open() const { return handle_->file != nullptr; }

std::vector<std::string> HelpFile::Stream_Paths() {
  std::vector<std::string> paths;
  StreamWalk walk{paths};
  if (is_open())
    chm_enumerate(handle_->file, CHM_ENUMERATE_FILES | CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL, Collect_Stream,
                  &walk);
  // A walk cut short lists nothing, as for a damaged file.
  if (walk.cut_short) paths.clear();
  return paths;
}

bool HelpFile::Stream_Size(const std::string& path, std::uint64_t& size) {
  chmUnitInfo unit{};
  if (!Resolve(handle_->file, path, unit)) return false;
  size = unit.length;
  return true;
}

bool HelpFile::Read_Stream(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  chmUnitInfo unit{};
  if (!Resolve(handle_->file, path, unit)) return false;
  // Read in pieces, so that a damaged length allocates no more than the
  // stream really delivers.
  constexpr LONGUINT64 kPiece = 65536;
  while (bytes.size() < unit.length) {
    const LONGUINT64 at = bytes.size();
    const LONGUINT64 want = std::min(kPiece, unit.length - at);
    bytes.resize(at + want);
    const LONGINT64 got =
        chm_retrieve_object(handle_->file, &unit, bytes.data() + at, at, static_cast<LONGINT64>(want));
    if (got <= 0 || static_cast<LONGUINT64>(got) != want) {
      bytes.clear();
      return false;
    }
  }
  return true;
}

}  // namespace brev::helpstore
