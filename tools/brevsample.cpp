// brevsample: creates the sample records database in the user's data folder
// when it is missing.
//
//   brevsample [--recreate] [DATA-FOLDER]
//
// DATA-FOLDER defaults to $XDG_DATA_HOME/brevwin (~/.local/share/brevwin).
// An existing sample is left alone unless --recreate asks to replace it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "sample_database.h"

namespace {

std::string DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/brevwin";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.local/share/brevwin";
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--recreate] [DATA-FOLDER]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brev::sample::SampleOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--recreate") == 0) options.recreate = true;
    else if (argv[i][0] == '-' || !options.data_root.empty()) return Usage(argv[0]);
    else options.data_root = argv[i];
  }
  if (options.data_root.empty()) options.data_root = DefaultDataFolder();
  if (options.data_root.empty()) {
    std::fprintf(stderr, "%s: neither XDG_DATA_HOME nor HOME is set; name the data folder\n", argv[0]);
    return Usage(argv[0]);
  }
  try {
    const auto outcome = brev::sample::CreateSampleData(options);
    if (outcome == brev::sample::SampleOutcome::LeftAlone)
      std::printf("sample data already in %s/data (left alone; --recreate replaces it)\n", options.data_root.c_str());
    else
      std::printf("sample data created in %s/data\n", options.data_root.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
