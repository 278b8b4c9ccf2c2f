#include "sample_engine_databases.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "files/descriptor_writes.h"
#include "files/held_folder.h"
#include "indexcommand/host_records.h"
#include "indexcommand/index_command_host.h"
#include "indexcommand/index_location.h"
#include "paths/paths.h"
#include "sample_database.h"

namespace brev::sample {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::string PosixFolder(std::string_view windows_folder) {
  std::string folder(windows_folder);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

// What stands at `name` in the folder, a link not followed; false when
// nothing does.
bool Found(const files::HeldFolder& folder, const std::string& name, struct stat& found) {
  return ::fstatat(folder.fd(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
}

// The engine folder holds the PDF module (and the PDF text library it loads
// from its own folder), which the engine reads PDF files through: links to
// those beside this program, in the program folder, where the libraries
// they need are found. The installation layout makes them before the sample
// is built (install-layout.sh), and they are kept; an installation the
// sample is built into otherwise (the road tests' copies) gets them here,
// for the indexing below reads the sample's PDF file.
void FillEngineFolder(const files::HeldFolder& installation) {
  const files::HeldFolder engine = installation.OpenOrMakeFolder("TARQ");
  if (!engine.IsOpen()) Fail("cannot make " + installation.PathOf("TARQ"));
  const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
  struct stat found {};
  for (const char* library : {"libpemrick.so", "libvendral.so"})
    if (fs::exists(programs / library) && !Found(engine, library, found))
      engine.MakeLink((programs / library).string(), library);
  // The document viewer, which reads the sample's WYSIWYG attachment, from
  // the VIEWER32 subfolder, as the installation lays it out.
  if (!fs::exists(programs / "libkvvapi.so")) return;
  const files::HeldFolder viewer = engine.OpenOrMakeFolder("VIEWER32");
  if (viewer.IsOpen() && !Found(viewer, "libkvvapi.so", found))
    viewer.MakeLink((programs / "libkvvapi.so").string(), "libkvvapi.so");
}

// The installation's engine databases folder, MISC/TARQ, made when missing:
// where MISC is the layout's link into a shared data folder, that link is
// read once and the folder it names reached from the root folder with no
// link followed, as the index command reaches it (index_location.h).
files::HeldFolder EngineDatabasesFolder(const files::HeldFolder& installation, const fs::path& path) {
  const std::optional<fs::path> linked = indexcommand::MiscLinkTarget(installation.fd(), path);
  const files::HeldFolder misc =
      linked ? files::HeldFolder::FromRoot(linked->string()) : installation.OpenOrMakeFolder("MISC");
  if (!misc.IsOpen()) Fail("cannot open " + (linked ? linked->string() : installation.PathOf("MISC")));
  files::HeldFolder databases = misc.OpenOrMakeFolder("TARQ");
  if (!databases.IsOpen()) Fail("cannot make " + misc.PathOf("TARQ"));
  return databases;
}

// The engine's scan counter of new documents listed.
constexpr int kNewDocumentsCounter = 4;

bool EmptyOrMissing(const files::HeldFolder& databases, const std::string& name) {
  const files::HeldFolder folder = databases.OpenFolder(name);
  return folder.IsOpen() ? folder.Names().value_or(std::vector<std::string>{}).empty() : errno == ENOENT;
}

// A path of a rule under its drive's area: the Windows form without the
// drive, in double quotes (and upper case, as the engine compares rule paths)
// when it holds a blank.
std::string RulePath(const fs::path& path, std::string_view drive) {
  const std::string windows = paths::ToWindows(path.string());
  if (windows.size() < 3 || windows.compare(0, 2, drive) != 0)
    throw std::runtime_error("drive " + std::string(drive) + " does not hold " + path.string());
  std::string rest = windows.substr(3);
  if (rest.find(' ') == std::string::npos) return rest;
  std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char c) { return std::toupper(c); });
  return "\"" + rest + "\"";
}

// A new file of the index folder holding `text`.
void WriteNewFile(const files::HeldFolder& index, const std::string& name, const std::string& text) {
  const int fd = index.CreateFile(name, O_WRONLY);
  const bool written = fd >= 0 && files::WriteAll(fd, text.data(), text.size());
  if (fd < 0 || ::close(fd) != 0 || !written) Fail("cannot write the engine's settings in " + index.PathOf(name));
}

// The index's settings: every file stored in the image folder's block
// folders, now and later (versions checked in), in the format the engine
// finds in its contents, so that an UPDATE takes in what was stored since;
// the one component the engine reads through its document viewer is named
// as such, as its contents do not tell. CONCURRENT lets searches go on
// while an update writes the index.
void WriteConfiguration(const files::HeldFolder& index, const fs::path& images) {
  // A workstation that keeps no attachments of its own has no image folder
  // yet: the rules name it all the same.
  const fs::path folder = fs::weakly_canonical(images);
  const std::string windows = paths::ToWindows(folder.string());
  if (windows.size() < 3 || windows[1] != ':') throw std::runtime_error("no drive holds " + folder.string());
  const std::string drive = windows.substr(0, 2);
  std::string config = "VERSION 6\r\nCONCURRENT\r\n"
                       "FORMATS ASCII RTF WINWORD EXCEL POWERPOINT PDF HTML XML EML MSG\r\n"
                       "UNDER " + drive + "\r\n";
  const files::HeldFolder blocks = files::HeldFolder::OpenNamed(folder.string());
  std::vector<std::string> names = blocks.IsOpen() ? blocks.Names().value_or(std::vector<std::string>{})
                                                   : std::vector<std::string>{};
  std::sort(names.begin(), names.end());
  struct stat found {};
  for (const std::string& name : names) {
    const files::HeldFolder block = blocks.OpenFolder(name);
    if (block.IsOpen() && Found(block, std::string(kViewerDocumentFile), found) && S_ISREG(found.st_mode))
      config += "WYSIWYG " + RulePath(folder / name / kViewerDocumentFile, drive) + "\r\n";
  }
  config += "AUTO " + RulePath(folder / "*" / "*.*", drive) + "\r\n";
  WriteNewFile(index, "TARQ.CFG", config);
  // The common words the engine leaves out of its index.
  WriteNewFile(index, "TARQ.CWD", "a an and are as at be by for from in is it of on or the to was were with\r\n");
}

bool HoldsAFile(const files::HeldFolder& folder) {
  struct stat found {};
  for (const std::string& name : folder.Names().value_or(std::vector<std::string>{})) {
    if (!Found(folder, name, found)) continue;
    if (S_ISREG(found.st_mode) || (S_ISDIR(found.st_mode) && HoldsAFile(folder.OpenFolder(name)))) return true;
  }
  return false;
}

// `documents_listed`: the new documents the engine's scans listed, from its
// scan records.
void BuildEngineDatabase(indexcommand::IndexCommandHost& engine, const files::HeldFolder& databases,
                         const fs::path& images, const std::string& database, const int& documents_listed) {
  if (!databases.RemoveTree(database)) Fail("cannot remove " + databases.PathOf(database));
  const files::HeldFolder index = databases.MakeFolder(database);
  if (!index.IsOpen()) Fail("cannot make " + databases.PathOf(database));
  try {
    WriteConfiguration(index, images);
    const indexcommand::OpenFolder folder = indexcommand::OpenFolder::Duplicate(index.fd());
    for (const char* command : {"CREATE", "UPDATE"})
      if (const std::string message = engine.Run(folder, command); !message.empty())
        throw std::runtime_error("engine database of " + database + ": " + command + ": " + message);
    if (documents_listed == 0 && HoldsAFile(files::HeldFolder::OpenNamed(images.string())))
      throw std::runtime_error("engine database of " + database + ": the engine's scan found none of the files in " +
                               images.string());
  } catch (...) {
    databases.RemoveTree(database);
    throw;
  }
}

}  // namespace

std::vector<BuiltEngineDatabase> CreateEngineDatabases(const EngineDatabaseOptions& options) {
  if (options.installation.empty() || options.data_root.empty())
    throw std::runtime_error("name the installation and the data folder");
  const fs::path installation = fs::absolute(options.installation);
  const fs::path data_root = fs::absolute(options.data_root);
  const files::HeldFolder own = files::HeldFolder::OpenNamed(installation.string());
  if (!own.IsOpen()) Fail("cannot open the installation " + installation.string());
  FillEngineFolder(own);
  const files::HeldFolder databases = EngineDatabasesFolder(own, installation);
  // The engine's messages are not shown: a failure is its message. The
  // documents are the most that a scan listed as new (CREATE's, which
  // indexes everything; the UPDATE after it finds nothing new).
  int documents = 0;
  indexcommand::IndexCommandHost engine(installation / "TARQ", [&documents](std::string_view block) {
    const indexcommand::HostRecord record = indexcommand::DecodeHostRecord(block);
    if (record.kind == indexcommand::HostRecord::Kind::kScanCounter && record.counter == kNewDocumentsCounter)
      documents = std::max(documents, static_cast<int>(record.values[0]));
  });
  std::vector<BuiltEngineDatabase> built;
  for (const SampleDatabaseInfo& info : SampleDatabases()) {
    const std::string name(info.name);
    if (!options.recreate && !EmptyOrMissing(databases, name)) continue;
    documents = 0;
    BuildEngineDatabase(engine, databases, data_root / PosixFolder(info.image_directory), name, documents);
    built.push_back({name, documents});
  }
  // The sign that the full-text index is there.
  struct stat found {};
  if (!Found(own, "OS.DAZ", found)) {
    const int sign = own.CreateFile("OS.DAZ", O_WRONLY, 0644);
    if (sign < 0 || ::close(sign) != 0) Fail("cannot make " + own.PathOf("OS.DAZ"));
  }
  return built;
}

}  // namespace brev::sample
