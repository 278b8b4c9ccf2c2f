// What the installation layout changes or writes in a data folder that a
// group shares, done without following a link that a member of the group
// may have put in place of a name (install-layout.sh, data-folder-modes.sh).
//
//   brevsharedfiles modes FOLDER [GROUP]    what this user made under FOLDER: private, or GROUP's (a number)
//   brevsharedfiles folders FOLDER [--group GROUP] NAME...
//                                           each folder NAME in FOLDER made where it is missing: owner-only, or
//                                           GROUP's (2770; the group and its passing on come from FOLDER)
//   brevsharedfiles check FOLDER NAME...    each NAME in FOLDER that is there is a folder
//   brevsharedfiles new FOLDER NAME [GROUP] the standard input into FOLDER/NAME, made new: owner-only, or
//                                           readable by GROUP (0640)
//
// What the group is given is made so from the start: in a folder that other
// users may write, `modes` gives the group nothing it could not read before
// (own_file_modes.h).
//
// FOLDER is absolute, named with every link in it resolved (realpath): it is
// opened from the root folder one part at a time and each NAME (parts
// separated by "/") in the folder before it, never through a link, so that a
// link found anywhere on the way stops the run, named (own_file_modes.h).
// A file with another name is left as it is and named on the standard error;
// anything that fails is named there too, and the status is 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "own_file_modes.h"

namespace {

const char* program = "brevsharedfiles";

int Usage() {
  std::fprintf(stderr, "usage: %s modes FOLDER [GROUP] | folders FOLDER [--group GROUP] NAME... | "
               "check FOLDER NAME... | new FOLDER NAME [GROUP]\n", program);
  return 2;
}

std::optional<gid_t> GroupNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<gid_t>(std::stoul(text));
}

int Modes(const std::string& folder, std::optional<gid_t> group) {
  const brev::layout::OwnModesRun run = brev::layout::SetOwnModes(folder, group);
  for (const std::string& line : run.passed_over) std::fprintf(stderr, "%s: %s\n", program, line.c_str());
  for (const std::string& line : run.errors) std::fprintf(stderr, "%s: %s\n", program, line.c_str());
  return run.errors.empty() ? 0 : 1;
}

// Each folder NAME in FOLDER reached without a link (and, where `make` is
// not 0, made with that mode where it is missing).
int Folders(const std::string& folder, char** names, int count, mode_t make) {
  const brev::layout::ReachedFolder top = brev::layout::ReachedFolder::Open(folder);
  if (!top.open()) {
    std::fprintf(stderr, "%s: %s\n", program,
                 top.missing() ? (folder + " is missing").c_str() : top.error().c_str());
    return 1;
  }
  for (int n = 0; n < count; ++n) {
    const brev::layout::ReachedFolder below = top.Below(names[n], make);
    if (!below.error().empty()) {
      std::fprintf(stderr, "%s: %s\n", program, below.error().c_str());
      return 1;
    }
  }
  return 0;
}

// Fails where anything, a link included, stands at the name, or a link on
// the way to its folder. The file made is the one given its group and mode.
int NewFile(const std::string& folder, const std::string& name, std::optional<gid_t> group) {
  const std::size_t slash = name.rfind('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  const brev::layout::ReachedFolder in =
      brev::layout::ReachedFolder::Open(folder).Below(slash == std::string::npos ? "" : name.substr(0, slash), 0);
  const std::string path = (in.path() == "/" ? "" : in.path()) + "/" + file;
  if (!in.open() || file.empty() || file == "." || file == "..") {
    std::fprintf(stderr, "%s: %s cannot be made: %s\n", program, path.c_str(),
                 in.missing() ? "its folder is missing" : in.error().empty() ? "no file name" : in.error().c_str());
    return 1;
  }
  const int fd = openat(in.fd(), file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST)
      std::fprintf(stderr, "%s: %s is there already (a file or a link that another user may have put there): not "
                   "written; remove it and lay out again\n", program, path.c_str());
    else
      std::fprintf(stderr, "%s: %s cannot be made: %s\n", program, path.c_str(), std::strerror(errno));
    return 1;
  }
  if ((group && fchown(fd, static_cast<uid_t>(-1), *group) != 0) || fchmod(fd, group ? 0640 : 0600) != 0) {
    std::fprintf(stderr, "%s: %s cannot be given its group and mode: %s\n", program, path.c_str(), std::strerror(errno));
    close(fd);
    return 1;
  }
  char buffer[4096];
  ssize_t got;
  bool written = true;
  while (written && (got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
    written = write(fd, buffer, static_cast<size_t>(got)) == got;
  written = written && got == 0 && fsync(fd) == 0;
  if (close(fd) != 0 || !written) {
    std::fprintf(stderr, "%s: %s could not be written whole: %s\n", program, path.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string action = argc > 1 ? argv[1] : "";
  // An optional GROUP at `at`: absent, a number, or wrong (nullptr).
  const auto group_at = [&](int at) -> std::optional<std::optional<gid_t>> {
    if (at >= argc) return std::optional<gid_t>();
    const std::optional<gid_t> group = GroupNumber(argv[at]);
    if (!group) return std::nullopt;
    return group;
  };
  if ((action == "modes" && (argc == 3 || argc == 4)) || (action == "new" && (argc == 4 || argc == 5))) {
    const auto group = group_at(action == "modes" ? 3 : 4);
    if (!group) return Usage();
    return action == "modes" ? Modes(argv[2], *group) : NewFile(argv[2], argv[3], *group);
  }
  if (action == "folders" && argc >= 5 && std::string(argv[3]) == "--group") {
    const std::optional<gid_t> group = GroupNumber(argv[4]);
    if (!group) return Usage();
    // The folders made are the group's from the start: read, write and
    // enter for the group, the group itself and its passing on taken from
    // FOLDER (the layout has made it the group's, set-group-ID).
    umask(007);
    return Folders(argv[2], argv + 5, argc - 5, 0770);
  }
  if ((action == "folders" || action == "check") && argc >= 3)
    return Folders(argv[2], argv + 3, argc - 3, action == "folders" ? 0700 : 0);
  return Usage();
}
