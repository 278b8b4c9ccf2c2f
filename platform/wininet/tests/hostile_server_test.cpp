// Servers that answer without end, or too slowly to stall but never finish:
// the layer keeps no more than its limits and gives up by its deadline.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "testsupport/local_test_server.h"
#include "wininet/wininet.h"
#include "wininet/wininet_settings.h"

namespace {

using brev::testsupport::LocalTestServer;

// The root option carries the name of a behaviour for the script here, not a folder. The password
// is the one that Ftp logs in with.
LocalTestServer Hostile(const char* kind, const char* behaviour) {
  LocalTestServer::Options options;
  options.kind = kind;
  options.root = behaviour;
  options.password = "secret";
  return LocalTestServer(options, HOSTILE_SERVER_SCRIPT);
}

// A kibibyte figure of /proc/self/status.
long StatusKib(const std::string& field) {
  // The path stands for whichever process reads it, so in the child of InChild these are the
  // child's own figures.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  // Reached when no line starts with the field. Otherwise a line such as "VmRSS: 2048 kB" gives
  // 2048, as atol skips the blanks and stops at the unit.
  return -1;
}

// Runs `work` in a child process (whose peak memory starts afresh) and
// answers what it printed, with the growth of its peak memory in MiB.
template <typename Work>
std::string InChild(Work work, long& peak_growth_mib) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const long before = StatusKib("VmRSS");
    const std::string said = work();
    // Peak less starting size, from KiB to MiB: 20480 before and a peak of 53248 give 32.
    const long growth = (StatusKib("VmHWM") - before) / 1024;
    const std::string out = std::to_string(growth) + " " + said;
    (void)!write(ends[1], out.data(), out.size());
    // Leaves without running destructors or exit handlers, since the test server and the
    // framework's state copied by fork belong to the parent.
    _exit(0);
  }
  // The parent must give up its own writing end, or the read loop would never see the end of the
  // pipe. It reads before it waits, so a child with much to say cannot block on a full pipe.
  close(ends[1]);
  std::string out;
  char piece[256];
  ssize_t n;
  while ((n = read(ends[0], piece, sizeof piece)) > 0) out.append(piece, static_cast<size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  // Only the first space separates, so the text of the work may hold spaces: "3 no find 18" gives
  // 3 and "no find 18".
  const size_t gap = out.find(' ');
  peak_growth_mib = std::atol(out.substr(0, gap).c_str());
  return gap == std::string::npos ? out : out.substr(gap + 1);
}

class HostileServers : public ::testing::Test {
 protected:
  void SetUp() override { session_ = InternetOpenA("tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0); }
  void TearDown() override {
    InternetCloseHandle(session_);
    // Limits and timeouts are not tied to the session, so the defaults are put back for the next
    // test.
    brev::wininet::SetLimits({});
    brev::wininet::SetTimeouts({});
  }
  HINTERNET Ftp(const LocalTestServer& server) {
    return InternetConnectA(session_, "127.0.0.1", static_cast<INTERNET_PORT>(server.port()), "tester", "secret",
                            INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
  }
  // The connection's handle is not kept, as closing the session closes it too. The request is only
  // opened here; each test sends it itself.
  HINTERNET Get(const LocalTestServer& server) {
    HINTERNET connection = InternetConnectA(session_, "127.0.0.1", static_cast<INTERNET_PORT>(server.port()), nullptr,
                                            nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    return HttpOpenRequestA(connection, "GET", "/page.htm", nullptr, nullptr, nullptr, 0, 0);
  }
  HINTERNET session_ = nullptr;
};

TEST_F(HostileServers, AFolderListingWithoutEndStopsAtTheEntryLimit) {
  const LocalTestServer server = Hostile("ftp", "many-entries");
  brev::wininet::Limits limits;
  // Going past the limit fails the whole search: the caller gets no handle, not the first 5000
  // entries.
  limits.listing_entries = 5000;
  brev::wininet::SetLimits(limits);
  HINTERNET connection = Ftp(server);
  ASSERT_NE(connection, nullptr) << GetLastError();
  WIN32_FIND_DATAA data{};
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(FtpFindFirstFileA(connection, "*.*", &data, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // A generous bound that only has to show that the call ends, since the listing itself does not.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(HostileServers, AListingLineTooLongToNameAFileIsPassedOverWithoutBeingKept) {
  const LocalTestServer server = Hostile("ftp", "long-line");
  long growth = -1;
  // The server stays in the parent and only the client work runs in the child, so the measured
  // peak is that of the client.
  const std::string found = InChild(
      [&] {
        HINTERNET connection = Ftp(server);
        WIN32_FIND_DATAA data{};
        // Failures go back as text, because a failed check inside the child would not reach the
        // parent's test result.
        if (connection == nullptr) return "no connection " + std::to_string(GetLastError());
        std::string names;
        HINTERNET find = FtpFindFirstFileA(connection, "*.txt", &data, 0, 0);
        if (find == nullptr) return "no find " + std::to_string(GetLastError());
        do names += std::string(data.cFileName) + ";";
        while (InternetFindNextFileA(find, &data));
        return names;
      },
      growth);
  // The 64 MiB line is gone; the entry with a damaged date keeps its name.
  EXPECT_EQ(found, "odd.txt;good.txt;");
  // Keeping the 64 MiB line would go well past this. If the child fails, growth stays at -1 and
  // passes here, but the comparison of the names above catches it.
  EXPECT_LT(growth, 32) << "MiB more at the peak";
}

TEST_F(HostileServers, AnHttpBodyPastTheLimitFailsTheRequestAndNothingIsKept) {
  brev::wininet::Limits limits;
  // One MiB, less than the 8 MiB that the long body has when read whole below.
  limits.body_bytes = 1 << 20;
  brev::wininet::SetLimits(limits);
  for (const char* behaviour : {"long-body", "huge-length"}) {
    const LocalTestServer server = Hostile("http", behaviour);
    HINTERNET request = Get(server);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << behaviour;
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY) << behaviour;
    char piece[16];
    DWORD got = 0;
    // The part received before the limit must not be offered as if it were the response.
    EXPECT_FALSE(InternetReadFile(request, piece, sizeof piece, &got)) << behaviour << ": nothing to read";
  }
  // Under the limit the same body is read whole.
  limits.body_bytes = 16 << 20;
  // Now 16 MiB, above the 128 times 65536 bytes, or 8 MiB, of the body.
  brev::wininet::SetLimits(limits);
  const LocalTestServer server = Hostile("http", "long-body");
  HINTERNET request = Get(server);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  std::string body;
  std::string piece(65536, '\0');
  DWORD got = 0;
  while (InternetReadFile(request, piece.data(), static_cast<DWORD>(piece.size()), &got) && got > 0) body.append(piece, 0, got);
  EXPECT_EQ(body.size(), 128u * 65536u);
}

TEST_F(HostileServers, AServerThatTricklesBytesMeetsTheTransferDeadline) {
  const LocalTestServer server = Hostile("http", "trickle");
  brev::wininet::Timeouts timeouts;
  // The deadline covers the transfer as a whole, so bytes that keep arriving do not extend it. The
  // check below allows up to 10 seconds for a limit of 2, to leave room for a slow machine.
  timeouts.transfer_seconds = 2;
  brev::wininet::SetTimeouts(timeouts);
  HINTERNET request = Get(server);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

}  // namespace
