#include "sample_engine_databases.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "engine/api/utility_exports.h"
#include "engine/frame/ombrel.h"
#include "ipcstore/session.h"
#include "paths/paths.h"
#include "sample_database.h"

namespace brev::sample {
namespace fs = std::filesystem;

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The stored components' naming rule: a folder of digits holding files named
// digits, a dot and 1-9 letters or digits.
bool IsComponentFile(const fs::path& folder, const fs::path& file) {
  const std::string name = file.filename().string();
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || !AllDigits(folder.filename().string()) || !AllDigits(name.substr(0, dot)))
    return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return !extension.empty() && extension.size() <= 9 &&
         std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string PosixFolder(std::string_view windows_folder) {
  std::string folder(windows_folder);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

// The engine's format keyword for a component: the one its document viewer
// reads, a word-processor (RTF) file, a PDF file or text.
std::string FormatOf(const fs::path& file) {
  if (file.filename() == kViewerDocumentFile) return "WYSIWYG";
  char start[5] = {};
  std::ifstream(file, std::ios::binary).read(start, sizeof start);
  const std::string_view head(start, sizeof start);
  if (head == "{\\rtf") return "RTF";
  return head.starts_with("%PDF") ? "PDF" : "ASCII";
}

// The engine folder holds the PDF module (and the PDF text library it loads
// from its own folder), which the engine reads PDF files through: links to
// those beside this program, in the program folder, where the libraries
// they need are found.
void FillEngineFolder(const fs::path& engine_folder) {
  fs::create_directories(engine_folder);
  const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
  for (const char* library : {"libpemrick.so", "libvendral.so"}) {
    const fs::path link = engine_folder / library;
    if (!fs::exists(programs / library)) continue;
    if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(programs / library, link);
    // The libraries the module needs are found beside it in the program
    // folder, not through the link in the engine folder. The programs that
    // read PDF files through the engine have them loaded already; this one
    // loads the module from the program folder first, so that the engine's
    // load through the link finds it loaded.
    if (dlopen((programs / library).c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr)
      throw std::runtime_error(std::string("cannot load ") + library + ": " + dlerror());
  }
  // The document viewer, which reads the sample's WYSIWYG attachment, from
  // the VIEWER32 subfolder, as the installation lays it out.
  const fs::path viewer = engine_folder / "VIEWER32" / "libkvvapi.so";
  if (fs::exists(programs / "libkvvapi.so") && !fs::exists(fs::symlink_status(viewer))) {
    fs::create_directories(viewer.parent_path());
    fs::create_symlink(programs / "libkvvapi.so", viewer);
  }
}

// An engine instance on the engine folder for the indexing's run.
class EngineInstance {
 public:
  explicit EngineInstance(const fs::path& engine_folder) {
    const std::string folder = paths::ToWindows(engine_folder.string()) + "\\";
    TInstanceInfo info{};
    char message[256] = {};
    Init_Instance(0, folder.c_str(), &info, &number_, message);
    if (message[0] != '\0') throw std::runtime_error("engine instance: " + std::string(message, strnlen(message, 255)));
  }
  ~EngineInstance() {
    char message[256] = {};
    Close_Instance(message);
  }
  EngineInstance(const EngineInstance&) = delete;
  EngineInstance& operator=(const EngineInstance&) = delete;

 private:
  int16_t number_ = 0;
};

// The document viewer answers the engine through window messages, which live
// in a session folder: the indexing runs in a session of its own, removed
// when it ends, so that no folder of it is left behind.
class OwnSession {
 public:
  OwnSession() { ipcstore::BeginSession(); }
  ~OwnSession() { ipcstore::EndSession(); }
  OwnSession(const OwnSession&) = delete;
  OwnSession& operator=(const OwnSession&) = delete;
};

bool EmptyOrMissing(const fs::path& folder) { return !fs::exists(folder) || fs::is_empty(folder); }

// The local copies the engine indexes, removed whatever way the build ends.
class LocalCopies {
 public:
  explicit LocalCopies(fs::path folder) : folder_(std::move(folder)) {}
  ~LocalCopies() {
    std::error_code ignored;
    for (const fs::path& copy : copies_) fs::remove(copy, ignored);
  }
  LocalCopies(const LocalCopies&) = delete;
  LocalCopies& operator=(const LocalCopies&) = delete;

  // Copies a stored file under its own name, keeping its modification time.
  void Add(const fs::path& stored) {
    const fs::path copy = folder_ / stored.filename();
    if (std::find(copies_.begin(), copies_.end(), copy) != copies_.end())
      throw std::runtime_error("two components named " + stored.filename().string());
    // A copy of that name left behind by the programs is the same component's.
    fs::copy_file(stored, copy, fs::copy_options::overwrite_existing);
    copies_.push_back(copy);
    fs::last_write_time(copy, fs::last_write_time(stored));
  }
  const std::vector<fs::path>& Files() const { return copies_; }

 private:
  fs::path folder_;
  std::vector<fs::path> copies_;
};

// Runs one of the engine's index commands on the index of the working folder.
void RunIndexCommand(const std::string& command, const std::string& database) {
  char message[256] = {};
  IDB_Function(command.c_str(), message);
  const std::string text(message, strnlen(message, sizeof message));
  if (text.find_first_not_of(' ') != std::string::npos)
    throw std::runtime_error("engine database of " + database + ": " + command + ": " + text);
}

// The engine works in the index's folder; the caller's working folder comes back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path previous_;
};

void BuildEngineDatabase(const fs::path& index, const fs::path& images, const fs::path& temporary,
                         const std::string& database) {
  LocalCopies copies(temporary);
  if (fs::exists(images))
    for (const auto& folder : fs::directory_iterator(images)) {
      if (!folder.is_directory()) continue;
      for (const auto& file : fs::directory_iterator(folder.path()))
        if (file.is_regular_file() && IsComponentFile(folder.path(), file.path())) copies.Add(file.path());
    }
  fs::remove_all(index);
  fs::create_directories(index);
  try {
    // One rule per copy, whatever else the temporary folder holds staying out,
    // in the format its contents show.
    const std::string windows = paths::ToWindows(temporary.string());
    if (windows.size() < 3 || windows[1] != ':') throw std::runtime_error("no drive holds " + temporary.string());
    std::ofstream config(index / "TARQ.CFG", std::ios::binary);
    config << "VERSION 6\r\nUNDER " << windows.substr(0, 2) << "\r\n";
    for (const fs::path& copy : copies.Files())
      config << FormatOf(copy) << " " << windows.substr(3) << "\\" << copy.filename().string() << "\r\n";
    config.close();
    // The common words the engine leaves out of its index.
    std::ofstream common(index / "TARQ.CWD", std::ios::binary);
    common << "a an and are as at be by for from in is it of on or the to was were with\r\n";
    common.close();
    if (!config || !common) throw std::runtime_error("cannot write the engine's settings in " + index.string());
    const WorkingFolder in_index(index);
    for (const char* command : {"CREATE", "UPDATE"}) RunIndexCommand(command, database);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(index, ignored);
    throw;
  }
}

}  // namespace

std::vector<std::string> CreateEngineDatabases(const EngineDatabaseOptions& options) {
  if (options.installation.empty() || options.data_root.empty())
    throw std::runtime_error("name the installation and the data folder");
  const fs::path installation = fs::absolute(options.installation);
  const fs::path data_root = fs::absolute(options.data_root);
  FillEngineFolder(installation / "TARQ");
  fs::create_directories(installation / "TMP");
  const OwnSession session;
  const EngineInstance engine(installation / "TARQ");
  std::vector<std::string> built;
  for (const SampleDatabaseInfo& info : SampleDatabases()) {
    if (info.name == "STANDARD") continue;
    const fs::path index = installation / "MISC" / "TARQ" / std::string(info.name);
    if (!options.recreate && !EmptyOrMissing(index)) continue;
    BuildEngineDatabase(index, data_root / PosixFolder(info.image_directory), installation / "TMP",
                        std::string(info.name));
    built.emplace_back(info.name);
  }
  std::ofstream(installation / "OS.DAZ", std::ios::app);
  return built;
}

}  // namespace brev::sample
