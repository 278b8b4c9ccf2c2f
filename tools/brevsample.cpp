// brevsample: creates the sample records database in the user's data folder
// when it is missing, or the full-text engine's part of an installation over it.
//
//   brevsample [--recreate] [DATA-FOLDER]
//   brevsample --engine-databases INSTALLATION [--recreate] [DATA-FOLDER]
//
// DATA-FOLDER defaults to $XDG_DATA_HOME/brevwin (~/.local/share/brevwin).
// An existing sample is left alone unless --recreate asks to replace it: its
// data folder and image folders are then moved into a folder of their own,
// DATA-FOLDER/sample-replaced-<date>-<time>, which it names.
// --engine-databases builds, in the folder above the program folder, the
// engine folder, OS.DAZ and the engine database of each records database
// from the sample's stored attachments; one already there is left alone
// unless --recreate asks to rebuild it.
// What it makes is its user's alone, or the data folder's group's where the
// installation's BREVWIN.INI says [DATABASE] SharedWithGroup=1.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "profile/profile.h"
#include "sample_database.h"
#include "sample_engine_databases.h"

namespace {

std::string DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/brevwin";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.local/share/brevwin";
}

// The installation's choice (BREVWIN.INI beside the program): its data is
// shared with the data folder's group, and what is made there is the group's too.
bool InstallationSharesDataWithGroup() {
  char value[8] = {};
  GetPrivateProfileString("DATABASE", "SharedWithGroup", "0", value, sizeof value, "BREVWIN.INI");
  return std::strcmp(value, "1") == 0;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--recreate] [DATA-FOLDER]\n       %s --engine-databases INSTALLATION [--recreate] [DATA-FOLDER]\n", program, program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brev::sample::SampleOptions options;
  std::string installation;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--recreate") == 0) options.recreate = true;
    else if (std::strcmp(argv[i], "--engine-databases") == 0 && i + 1 < argc && installation.empty())
      installation = argv[++i];
    else if (argv[i][0] == '-' || !options.data_root.empty()) return Usage(argv[0]);
    else options.data_root = argv[i];
  }
  options.shared_with_group = InstallationSharesDataWithGroup();
  // What it makes in a shared data folder is the group's from the start (the
  // folders pass the group on): a layout opens to the group nothing private
  // that lies where another member may have moved it.
  if (options.shared_with_group) umask(007);
  if (options.data_root.empty()) options.data_root = DefaultDataFolder();
  if (options.data_root.empty()) {
    std::fprintf(stderr, "%s: neither XDG_DATA_HOME nor HOME is set; name the data folder\n", argv[0]);
    return Usage(argv[0]);
  }
  try {
    if (!installation.empty()) {
      const auto built = brev::sample::CreateEngineDatabases({installation, options.data_root, options.recreate});
      for (const auto& database : built)
        std::printf("engine database of %s built in %s/MISC/TARQ (%d documents)\n", database.name.c_str(),
                    installation.c_str(), database.documents);
      return 0;
    }
    std::string kept;
    const auto outcome = brev::sample::CreateSampleData(options, &kept);
    if (outcome == brev::sample::SampleOutcome::LeftAlone)
      std::printf("sample data already in %s/data (left alone; brevsample --recreate, or the layout script's "
                  "--recreate-sample, replaces it)\n", options.data_root.c_str());
    else
      std::printf("sample data created in %s/data\n", options.data_root.c_str());
    if (!kept.empty())
      std::printf("the data and image folders it replaced are kept in %s\n", kept.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
