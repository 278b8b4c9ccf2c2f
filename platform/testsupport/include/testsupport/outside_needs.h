// What a test needs from outside its program: a tool on PATH, a server, a
// second account. A test whose need is missing skips with the need named in
// its message, so that a developer running one test program alone sees why.
// The README's test command installs every tool and starts every server the
// tests use, and says so with BREV_REQUIRE_SERVICES=1: there a missing need
// is a fault of the run, and the test fails instead of skipping.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace brev::testsupport {

// True in a run that provides every tool and server (BREV_REQUIRE_SERVICES=1).
inline bool ServicesRequired() {
  const char* value = std::getenv("BREV_REQUIRE_SERVICES");
  return value != nullptr && std::string_view(value) == "1";
}

// True when the program is found on PATH.
inline bool Installed(const std::string& program) {
  return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// The skip reason of a pg test when the test command's PostgreSQL server is
// not named (scripts/pg-cluster.sh prints its BREVWIN_PG_* variables).
inline constexpr char kNoPgServer[] = "no PostgreSQL server named (BREVWIN_PG_HOST unset)";

}  // namespace brev::testsupport

// Skips the current test for the missing need that `reason` names (text
// streamed into the message), or fails it in a run that provides every need.
// Only where GTEST_SKIP may stand: a test body, SetUp, or a void helper.
#define BREV_SKIP_MISSING(reason)                                                                     \
  do {                                                                                                 \
    if (::brev::testsupport::ServicesRequired())                                                       \
      GTEST_FAIL() << reason << " (this run provides it: BREV_REQUIRE_SERVICES=1)";                    \
    GTEST_SKIP() << reason;                                                                            \
  } while (false)

// Skips or fails (as above) unless this process runs as root; `purpose`
// says what for (text streamed into the message).
#define BREV_SKIP_UNLESS_ROOT(purpose)                                                                \
  do {                                                                                                 \
    if (geteuid() != 0) BREV_SKIP_MISSING("root's rights " << purpose);                                \
  } while (false)

// Skips or fails (as above) unless the program is on PATH.
#define BREV_SKIP_UNLESS_INSTALLED(program)                                                           \
  do {                                                                                                 \
    if (!::brev::testsupport::Installed(program)) BREV_SKIP_MISSING((program) << " is not installed"); \
  } while (false)
