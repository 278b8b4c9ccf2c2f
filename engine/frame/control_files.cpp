/*
 * Reads an instruction file in one go and keeps, beside its text, the facts that decide how far
 * its names are obeyed. Read_Host takes the descriptors and the standing from Find_Control_File; a
 * found file with an empty standing is trusted. Place_In_Folder applies that verdict to one
 * keyword value, and Place reduces its answer to the engine path. Refusals end in Tell_Refusal,
 * whose set of told lines is kept per instance. The file must have been read before its values are
 * placed: without a held folder an untrusted value leads nowhere.
 */
#include "engine/frame/control_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>

#include "engine/frame/audit.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/file_trust.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"

namespace brev::engine {

namespace {

// More than any control file holds; the rest of a larger one is not read.
constexpr std::size_t kLargestRead = 16u << 20;

// The refusals already named in this instance: each is told once.
struct Refusals_Told : StatePart<Refusals_Told> {
  std::set<std::string> lines;
};

std::string Host_Base_Name(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// One host message line, once per instance; told even after an error of
// the same reading.
void Tell_Refusal(const std::string& line) {
  if (!State().Part<Refusals_Told>().lines.insert(line).second) return;
  // The flag is lowered for the send and put back after it, so the caller still sees the earlier
  // error.
  const uint8_t aborted = State().abort_flag;
  State().abort_flag = 0;
  Send_Message_Line(line);
  State().abort_flag = aborted;
}

// A name with no entry counts as no link, so a file yet to be made can still be placed.
bool Link_At(int folder, const std::string& name) {
  struct stat entry {};
  return ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
}

}  // namespace

bool Is_Bare_Name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || byte < 32 || byte == 127) return false;
  }
  return true;
}

Held_Folder::~Held_Folder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string Name_In_Folder::Host_Name() const { return Host_Base_Name(Host_Path(engine_path)); }

Control_File Control_File::Read(const std::string& engine_path) {
  return Read_Host(Host_Path(engine_path), engine_path);
}

Control_File Control_File::Read_Host(const std::string& host_path, const std::string& engine_path) {
  Control_File file;
  file.engine_path_ = engine_path;
  // C:\LAW\TARQ.CFG gives C:\LAW\, C:TARQ.CFG gives C:, and a bare name gives an empty folder.
  const std::size_t cut = engine_path.find_last_of("\\:");
  file.folder_path_ = cut == std::string::npos ? std::string() : engine_path.substr(0, cut + 1);
  file.missing_ = host_path.empty();
  if (file.missing_) return file;
  Found_Control_File found = Find_Control_File(host_path);
  file.missing_ = found.nothing_there;
  if (!found.not_followed.empty()) {
    file.link_refused_ = true;
    Tell_Refusal("Refused " + host_path + ", " + found.not_followed + ": it is not followed, and nothing is read "
                 "through it");
  }
  if (!found.Found()) return file;
  char chunk[65536];
  // The size is tested before the read, so the last chunk may carry the text a little past the
  // limit; an interrupted read is tried again.
  for (ssize_t n; file.text_.size() < kLargestRead && (n = ::read(found.file, chunk, sizeof chunk)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    file.text_.append(chunk, static_cast<std::size_t>(n));
  }
  file.standing_ = std::move(found.standing);
  // Ownership of the descriptor passes to Held_Folder, which closes it when the last holder goes;
  // the -1 left behind keeps found from naming it too.
  file.folder_ = std::make_shared<const Held_Folder>(std::exchange(found.folder, -1));
  // What others may write may hold what they could not read (the runner's
  // own file, moved or linked there): none of it reaches the audit file.
  if (!file.Trusted()) file.withheld_ = std::make_shared<const Audit_Details_Withheld>();
  return file;
}

std::optional<Name_In_Folder> Control_File::Place_In_Folder(std::string_view keyword, std::string_view value) const {
  if (Trusted()) return Name_In_Folder{nullptr, std::string(value)};
  if (folder_ == nullptr) return std::nullopt;  // nothing was read
  if (!Is_Bare_Name(value)) {
    Refuse(keyword, "\"" + std::string(value) + "\" is not one name in the file's own folder");
    return std::nullopt;
  }
  Name_In_Folder place{folder_, folder_path_ + std::string(value)};
  // The check is made at the held descriptor, so it concerns the folder the file was read from
  // even if that folder's path has changed since.
  if (Link_At(folder_->fd(), place.Host_Name())) {
    Refuse(keyword, std::string(value) + " is a link");
    return std::nullopt;
  }
  return place;
}

std::optional<std::string> Control_File::Place(std::string_view keyword, std::string_view value) const {
  std::optional<Name_In_Folder> place = Place_In_Folder(keyword, value);
  if (!place) return std::nullopt;
  return std::move(place->engine_path);
}

bool Module_May_Obey(const std::string& engine_path, std::string_view keyword) {
  const Control_File file = Control_File::Read(engine_path);
  if (file.Link_Refused()) return false;  // told already; the module would follow it
  // A file that was not found gave no instructions to refuse, so it passes like a trusted one.
  if (!file.Found() || file.Trusted()) return true;
  file.Refuse(keyword, "a module would open or run what it names");
  return false;
}

void Control_File::Refuse(std::string_view keyword, std::string_view why) const {
  Tell_Refusal("Refused " + std::string(keyword) + " of " + Host_Path(engine_path_) +
               (standing_.empty() ? "" : ", " + standing_) + ": " + std::string(why));
}

}  // namespace brev::engine
