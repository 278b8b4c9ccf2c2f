// What another account does with a file. A check that it cannot read a file
// means something only where it reaches the file: where a folder above shuts
// it out (a private TMPDIR, say), it reads nothing whatever the file's mode.
#pragma once

#include <optional>
#include <string>

namespace brev::testsupport {

// Whether the account that `run_as` runs shell commands as reads the file at
// `path`; nullopt where it does not even reach it (a folder above shuts it
// out, or nothing is there), so that "it cannot read it" is judged on the
// file's own mode alone.
template <typename RunAs>
std::optional<bool> ReadsAs(RunAs run_as, const std::string& path) {
  if (run_as("test -e '" + path + "'") != 0) return std::nullopt;
  return run_as("cat '" + path + "' > /dev/null 2>&1") == 0;
}

}  // namespace brev::testsupport
