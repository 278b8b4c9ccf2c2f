// A case that needs a process of its own (for state a library keeps for the
// life of a process, or a session a process joins once) runs its body as the
// statement of a death test in the "threadsafe" style: the test program is
// started again for that case alone, as ctest starts it, and the body ends
// the child with its findings on stderr, which the parent matches:
//
//   GTEST_FLAG_SET(death_test_style, "threadsafe");
//   EXPECT_EXIT(EndFreshProcess(Findings(), {folders}), ::testing::ExitedWithCode(0),
//               FindingsPattern(expected));
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brev::testsupport {

// What the parent matches: exactly these findings, the child's last words.
inline std::string FindingsPattern(const std::string& findings) {
  std::string pattern = "findings: ";
  for (const char c : findings) {
    if (std::string_view(".[]{}()\\*+?|^$").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "\n$";
}

// Ends the child with its findings. It never reaches its fixture's tear-down:
// the folders that fixture made are removed here.
[[noreturn]] inline void EndFreshProcess(const std::string& findings,
                                         const std::vector<std::filesystem::path>& folders_made) {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  for (const std::filesystem::path& folder : folders_made) std::filesystem::remove_all(folder, ignored);
  std::fprintf(stderr, "findings: %s\n", findings.c_str());
  std::_Exit(0);
}

}  // namespace brev::testsupport
