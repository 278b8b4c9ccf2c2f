// A folder held by its descriptor: the one way the engine, the index
// command, the tools and the programs make, open, copy, rename and remove
// what lies in a folder that other accounts may write (an index folder, the
// component store, the installation's shared TMP, the shared data folder).
//
// A member of such a folder may put a link, a file of their own or a folder
// of a colleague's at any name in it, between any two steps of ours. So
// every step here is taken at the folder's descriptor, never by its path
// again, and:
//   - no name is followed when it is a link, at any level: a link found
//     fails with ELOOP, is told to the folder's `Refused` (the engine makes
//     it error 1005 with the name) and stays for the administrator to see;
//   - what is made is made new (O_CREAT|O_EXCL, mkdirat), so that nothing
//     another account put there beforehand is written to, and its mode is
//     set with fchmod on what was opened, whatever the umask;
//   - a fresh name is unpredictable (random letters), so that no one can
//     plant something at it beforehand;
//   - a folder made is opened and looked at (fstat) before anything goes
//     into it: this account's, empty, a folder;
//   - a file made is renamed or removed only while its name still holds
//     that very file (fstatat against fstat of the descriptor kept).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace brev::files {

class HeldFolder {
 public:
  // Told the path of a name refused: a link that was not followed, or a
  // folder made that is not this account's empty one.
  using Refused = void (*)(const std::string& path);

  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The folder at the path, its last name no link (ELOOP, told); not open
  // (errno set) when it cannot be opened.
  static HeldFolder Open(const std::string& path, Refused refused = nullptr);
  // The folder a path the runner named leads to, links on the way followed
  // (the installation's folders, a setting's).
  static HeldFolder OpenNamed(const std::string& path, Refused refused = nullptr);
  // OpenNamed, the folders of the path that are missing made first
  // (OpenOrMakeFolder: a link at a name made meanwhile is not followed).
  static HeldFolder OpenOrMakeNamed(const std::string& path, Refused refused = nullptr);
  // The folder of the file at the path (OpenNamed), and the file's name in it.
  static HeldFolder OfFile(const std::string& path, std::string& name, Refused refused = nullptr);
  // The folder at the absolute path, reached from the root one name at a
  // time with no link followed at any level (ELOOP, the link told): the one
  // walk from the root. The folders on the way are held only to pass
  // through (O_PATH: one may pass a folder one may not list). Not open, with
  // errno, when a step fails: Path() then names the folder it stopped at.
  static HeldFolder FromRoot(const std::string& path, Refused refused = nullptr);
  // How FromRoot goes: `passing` is told each step, the folder held and the
  // one just opened in it (the last one included); with `pass_only` the
  // last folder too is held only to pass through or act on (O_PATH).
  struct RootWalk {
    Refused refused = nullptr;
    std::function<void(int above, int below)> passing;
    bool pass_only = false;
  };
  static HeldFolder FromRoot(const std::string& path, const RootWalk& walk);
  // The folder held open elsewhere as `fd`, on a descriptor of its own, named
  // `path` in reports; not open (errno set) when it cannot be held.
  static HeldFolder Duplicate(int fd, const std::string& path, Refused refused = nullptr);

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // The path of `name` in this folder, as reports name it.
  std::string PathOf(const std::string& name) const;
  // Where the folder open as `fd` stands now, as the system gives it: a path
  // with no link in it; empty when it cannot be told.
  static std::string RealPathOf(int fd);

  // The folder `name` here, no link followed; not open when it is missing
  // (ENOENT), a link (ELOOP, told) or no folder (ENOTDIR).
  HeldFolder OpenFolder(const std::string& name) const;
  // A new folder `name` made here, checked and given its mode (NewFolderMode
  // when none is given); not open with errno (EEXIST when something is
  // there already).
  HeldFolder MakeFolder(const std::string& name) const;
  HeldFolder MakeFolder(const std::string& name, mode_t mode) const;
  // OpenFolder, or MakeFolder when nothing is at the name.
  HeldFolder OpenOrMakeFolder(const std::string& name) const;
  HeldFolder OpenOrMakeFolder(const std::string& name, mode_t mode) const;
  // OpenOrMakeFolder for each name of `relative` ("a/b/c") in turn.
  HeldFolder OpenOrMakeFolders(const std::string& relative) const;
  // A new folder here under `prefix` and random letters, its name given in
  // `name`, with `mode` (0700: no one else may enter it, so that what is
  // then done in it by name is the runner's alone); not open with errno.
  HeldFolder MakeFreshFolder(const std::string& prefix, std::string& name, mode_t mode = 0700) const;

  // A new file `name` made here exclusively (flags without O_CREAT) with its
  // mode (NewFileMode when none is given); -1 with errno (EEXIST when
  // anything is there already).
  int CreateFile(const std::string& name, int flags) const;
  int CreateFile(const std::string& name, int flags, mode_t mode) const;
  // A new file here under `prefix`, random letters and `suffix`, made as
  // CreateFile makes one, its name given in `name`; -1 with errno.
  int CreateFresh(const std::string& prefix, const std::string& suffix, int flags, mode_t mode,
                  std::string& name) const;
  // open(2) of the file `name` here (flags without O_CREAT), no link
  // followed (ELOOP, told); -1 with errno.
  int OpenFile(const std::string& name, int flags) const;
  // The plain file `name` here open for reading, no link followed and never
  // waiting on a pipe or device put at the name (EINVAL for one); -1 with
  // errno.
  int OpenPlainFile(const std::string& name) const;

  // Whether `name` here is the very file open on fd.
  bool Holds(const std::string& name, int fd) const;
  // Removes `name` here while it still holds the file open on fd; false
  // with errno otherwise (ESTALE: the name then left as it is).
  bool RemoveMade(const std::string& name, int fd) const;
  // Renames `from` here to `to` in the folder `into` while `from` still holds
  // the file open on fd (ELOOP, told, when not) and no link stands at `to`;
  // what else stands at `to` is replaced, unless `replace` is false (EEXIST).
  bool RenameMade(const std::string& from, int fd, const HeldFolder& into, const std::string& to,
                  bool replace = true) const;

  // Renames one name here to `to` in the folder `into` (a file or a folder,
  // never a link at either name, which is told); false with errno.
  bool Move(const std::string& from, const HeldFolder& into, const std::string& to) const;
  bool Rename(const std::string& from, const std::string& to) const { return Move(from, *this, to); }
  // Removes one name here that is not a folder, never following it; false
  // with errno.
  bool RemoveName(const std::string& name) const;
  // Removes the folder `name` here with everything in it, reached by
  // descriptor at every level: a link inside is removed as a name, never
  // followed; a link at `name` itself is refused and told. True when
  // nothing is left at the name.
  bool RemoveTree(const std::string& name) const;
  // A link `name` here to `target` (the runner's own word); false with errno.
  bool MakeLink(const std::string& target, const std::string& name) const;

  // Puts a new file with what `from` holds (read from its start) in place of
  // `name` here, whole or not at all: made under a fresh name beside it with
  // `mode`, on disk, then renamed over it (RenameMade). False with errno.
  bool ReplaceWhole(const std::string& name, int from, mode_t mode) const;

  // Which files CopyFile takes: any plain file, or only one that stands as
  // this folder's own (StandsAsOwn).
  enum class Copying { kAnyFile, kOwnFileOnly };
  // Copies the file `name` here (OpenPlainFile) into the new file `to` of
  // the folder `into`, readable by no more than the source: the copy has
  // `into`'s NewFileMode less what the source denies its owner and group
  // (the group's bits only where the copy's group is the source's). With
  // kOwnFileOnly, a file that does not stand as this folder's own is
  // refused (EPERM) and nothing is made. The error of the first step that
  // failed (a copy cut short is removed), none when the copy is whole and on
  // disk.
  std::error_code CopyFile(const std::string& name, const HeldFolder& into, const std::string& to,
                           Copying copying = Copying::kAnyFile) const;
  // Whether the file `file` describes stands as this folder makes its own:
  // where the folder passes its group on, the folder's group's with the
  // group's read and write (NewFileMode), whoever of the group made it;
  // elsewhere, the runner's. A file another account moved here from
  // elsewhere, private to its owner, is not.
  bool StandsAsOwn(const struct stat& file) const;

  // The names here but "." and ".."; nothing when the folder cannot be read.
  std::optional<std::vector<std::string>> Names() const;

  // The mode of a new file or folder here: the owner's alone, or the
  // group's too where the folder passes its group on (set-group-ID). The
  // one rule for what is made in a folder another account may use, judged
  // on the folder held (fstat), never on a path.
  mode_t NewFileMode() const { return NewFileModeIn(fd_); }
  mode_t NewFolderMode() const { return NewFolderModeIn(fd_); }
  // The same rule for the folder open as `folder` elsewhere (O_PATH too).
  static mode_t NewFileModeIn(int folder);
  static mode_t NewFolderModeIn(int folder);

 private:
  HeldFolder(int fd, std::string path, Refused refused) : fd_(fd), path_(std::move(path)), refused_(refused) {}
  // Tells the path of `name` here refused, and leaves errno `error`.
  void Refuse(const std::string& name, int error) const;
  // After a failed open of `name` at the folder `at` with no link followed:
  // a link there is told as `shown` and leaves ELOOP; any other failure
  // keeps its errno.
  static void TellLinkApart(int at, const std::string& name, const std::string& shown, Refused refused);

  int fd_ = -1;
  std::string path_;
  Refused refused_ = nullptr;
};

// The plain file at the path open for reading (links followed: the
// runner's own word, such as a file the user chose), never waiting on a
// pipe or device put there (EINVAL for one); -1 with errno.
int OpenPlainFile(const std::string& path);

}  // namespace brev::files
