// Scanner back ends for tests, each alone in a configuration folder of the
// test program's: the machine's scanner set-up plays no part. SANE keeps the
// configuration folder it read first for the life of the process, so every
// instance shares the program's one folder and rewrites its files; a scanner
// made while the instance lives reads them.
#pragma once

#include <glob.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"

namespace brev::scanner::testing {

// The program's one SANE configuration folder.
inline const std::filesystem::path& SaneConfigFolder() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "brevsane.XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    testsupport::RemoveAtExit(name);
    setenv("SANE_CONFIG_DIR", name.c_str(), 1);
    return std::filesystem::path(name);
  }();
  return folder;
}

// The skip reason of a scanner test without SANE's test back end.
inline constexpr char kNoTestBackEnd[] = "SANE's test back end (libsane1's libsane-test) is not installed";

// Whether SANE's test back end is installed, asked of the machine (the folders
// SANE loads its back ends from), not of the scanner code under test.
inline bool SaneTestBackEndInstalled() {
  glob_t found{};
  const bool any = glob("/usr/lib{,/*}/sane/libsane-test.so.1", GLOB_BRACE, nullptr, &found) == 0;
  globfree(&found);
  return any;
}

// SANE's own test back end. Its devices are "test:0" ...; with none, SANE
// loads no back end at all; lines of `device_settings` go to its test.conf
// (e.g. read-status-code).
class SaneTestDevice {
 public:
  explicit SaneTestDevice(int devices = 1, const std::string& device_settings = "") {
    const std::filesystem::path& config = SaneConfigFolder();
    std::ofstream(config / "dll.conf") << (devices > 0 ? "test\n" : "");
    std::ofstream(config / "test.conf") << "number_of_devices " << devices << "\n" << device_settings;
  }
};

#ifdef BREVSTALL_BACKEND_DIR
// The stand-in of a jammed device (testing/stalling_backend.cpp): one page,
// then the call `stall` names ("read" or "close") never returns.
class StallingDevice {
 public:
  explicit StallingDevice(const std::string& stall) {
    const std::filesystem::path& config = SaneConfigFolder();
    std::ofstream(config / "dll.conf") << "brevstall\n";
    std::ofstream(config / "brevstall.conf") << "stall " << stall << "\n";
    // SANE's dll back end looks for back ends along LD_LIBRARY_PATH first.
    setenv("LD_LIBRARY_PATH", BREVSTALL_BACKEND_DIR, 1);
  }
};
#endif

}  // namespace brev::scanner::testing

// Skips the current test without SANE's test back end, or fails it in a run
// that provides it (outside_needs.h); where it is installed, `made` (a
// Scanner made while a SaneTestDevice lives) must list its device.
#define BREV_SANE_TEST_DEVICE_LISTED(made)                                                                 \
  do {                                                                                                      \
    if (!::brev::scanner::testing::SaneTestBackEndInstalled())                                              \
      BREV_SKIP_MISSING(::brev::scanner::testing::kNoTestBackEnd);                                          \
    ASSERT_TRUE((made).SourceAvailable()) << "SANE's test back end is installed but lists no device";       \
  } while (false)
