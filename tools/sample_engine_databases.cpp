#include "sample_engine_databases.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "indexcommand/host_records.h"
#include "indexcommand/index_command_host.h"
#include "paths/paths.h"
#include "sample_database.h"

namespace brev::sample {
namespace fs = std::filesystem;

namespace {

std::string PosixFolder(std::string_view windows_folder) {
  std::string folder(windows_folder);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

// The engine folder holds the PDF module (and the PDF text library it loads
// from its own folder), which the engine reads PDF files through: links to
// those beside this program, in the program folder, where the libraries
// they need are found. The installation layout makes them before the sample
// is built (install-layout.sh), and they are kept; an installation the
// sample is built into otherwise (the road tests' copies) gets them here,
// for the indexing below reads the sample's PDF file.
void FillEngineFolder(const fs::path& engine_folder) {
  fs::create_directories(engine_folder);
  const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
  for (const char* library : {"libpemrick.so", "libvendral.so"}) {
    const fs::path link = engine_folder / library;
    if (fs::exists(programs / library) && !fs::exists(fs::symlink_status(link)))
      fs::create_symlink(programs / library, link);
  }
  // The document viewer, which reads the sample's WYSIWYG attachment, from
  // the VIEWER32 subfolder, as the installation lays it out.
  const fs::path viewer = engine_folder / "VIEWER32" / "libkvvapi.so";
  if (fs::exists(programs / "libkvvapi.so") && !fs::exists(fs::symlink_status(viewer))) {
    fs::create_directories(viewer.parent_path());
    fs::create_symlink(programs / "libkvvapi.so", viewer);
  }
}

// The engine's scan counter of new documents listed.
constexpr int kNewDocumentsCounter = 4;

bool EmptyOrMissing(const fs::path& folder) { return !fs::exists(folder) || fs::is_empty(folder); }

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

// The index's settings: every file stored in the image folder's block
// folders, now and later (versions checked in), in the format the engine
// finds in its contents, so that an UPDATE takes in what was stored since;
// the one component the engine reads through its document viewer is named
// as such, as its contents do not tell. CONCURRENT lets searches go on
// while an update writes the index.
void WriteConfiguration(const fs::path& index, const fs::path& images) {
  // A workstation that keeps no attachments of its own has no image folder
  // yet: the rules name it all the same.
  const fs::path folder = fs::weakly_canonical(images);
  const std::string windows = paths::ToWindows(folder.string());
  if (windows.size() < 3 || windows[1] != ':') throw std::runtime_error("no drive holds " + folder.string());
  const std::string drive = windows.substr(0, 2);
  std::ofstream config(index / "TARQ.CFG", std::ios::binary);
  config << "VERSION 6\r\nCONCURRENT\r\n"
         << "FORMATS ASCII RTF WINWORD EXCEL POWERPOINT PDF HTML XML EML MSG\r\n"
         << "UNDER " << drive << "\r\n";
  std::error_code missing;
  for (const auto& block : fs::directory_iterator(folder, missing)) {
    const fs::path viewer_document = block.path() / kViewerDocumentFile;
    if (block.is_directory() && fs::is_regular_file(viewer_document))
      config << "WYSIWYG " << RulePath(viewer_document, drive) << "\r\n";
  }
  config << "AUTO " << RulePath(folder / "*" / "*.*", drive) << "\r\n";
  config.close();
  // The common words the engine leaves out of its index.
  std::ofstream common(index / "TARQ.CWD", std::ios::binary);
  common << "a an and are as at be by for from in is it of on or the to was were with\r\n";
  common.close();
  if (!config || !common) throw std::runtime_error("cannot write the engine's settings in " + index.string());
}

bool HoldsAFile(const fs::path& folder) {
  std::error_code missing;
  for (const auto& entry : fs::recursive_directory_iterator(folder, missing))
    if (entry.is_regular_file()) return true;
  return false;
}

// `documents_listed`: the new documents the engine's scans listed, from its
// scan records.
void BuildEngineDatabase(indexcommand::IndexCommandHost& engine, const fs::path& index, const fs::path& images,
                         const std::string& database, const int& documents_listed) {
  fs::remove_all(index);
  fs::create_directories(index);
  try {
    WriteConfiguration(index, images);
    const indexcommand::OpenFolder folder = indexcommand::OpenFolder::At(index);
    for (const char* command : {"CREATE", "UPDATE"})
      if (const std::string message = engine.Run(folder, command); !message.empty())
        throw std::runtime_error("engine database of " + database + ": " + command + ": " + message);
    if (documents_listed == 0 && HoldsAFile(images))
      throw std::runtime_error("engine database of " + database + ": the engine's scan found none of the files in " +
                               images.string());
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(index, ignored);
    throw;
  }
}

}  // namespace

std::vector<BuiltEngineDatabase> CreateEngineDatabases(const EngineDatabaseOptions& options) {
  if (options.installation.empty() || options.data_root.empty())
    throw std::runtime_error("name the installation and the data folder");
  const fs::path installation = fs::absolute(options.installation);
  const fs::path data_root = fs::absolute(options.data_root);
  FillEngineFolder(installation / "TARQ");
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
    const fs::path index = installation / "MISC" / "TARQ" / std::string(info.name);
    if (!options.recreate && !EmptyOrMissing(index)) continue;
    documents = 0;
    BuildEngineDatabase(engine, index, data_root / PosixFolder(info.image_directory), std::string(info.name),
                        documents);
    built.push_back({std::string(info.name), documents});
  }
  std::ofstream(installation / "OS.DAZ", std::ios::app);
  return built;
}

}  // namespace brev::sample
