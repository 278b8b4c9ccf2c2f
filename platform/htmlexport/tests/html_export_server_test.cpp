/*
 * Checks the argument vector, the time cap and the answers of a conversion. The cap and the exit
 * codes are tried with small shell commands, and the failed and timed out answers with a script
 * named soffice placed first on PATH. Only the last test needs the real office suite, and it is
 * skipped where that is not installed.
 */
#include "htmlexport/html_export_server.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace brev::htmlexport {
namespace {

TEST(HtmlExportServerTest, TheInputIsOneArgumentThatIsNeverAnOption) {
  const auto argv = Conversion_Arguments("/usr/bin/soffice", "/docs/-a name; rm x.doc", "/tmp/out", "/tmp/profile");
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv.front(), "/usr/bin/soffice");
  EXPECT_EQ(argv.back(), "/docs/-a name; rm x.doc");
  // The absolute path above passes unchanged; only a relative one gains the "./".
  EXPECT_EQ(Conversion_Arguments("soffice", "-p x.doc", "/o", "/p").back(), "./-p x.doc");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-env:UserInstallation=file:///tmp/profile"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--headless"), argv.end());
  const auto outdir = std::find(argv.begin(), argv.end(), "--outdir");
  ASSERT_NE(outdir, argv.end());
  EXPECT_EQ(*(outdir + 1), "/tmp/out");
}

// True once the process has ended (gone, or a zombie left for its reaper).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No line to read means that the process and its /proc entry are gone.
  if (!std::getline(stat, line)) return true;
  // The program name stands in parentheses and may itself hold spaces or a ')', so the state is
  // taken after the last one: "12 (a) b) Z 1" leaves " Z 1", a zombie.
  const size_t name_end = line.rfind(')');
  return name_end != std::string::npos && line.compare(name_end + 1, 3, " Z ") == 0;
}

TEST(HtmlExportServerTest, ARunPastTheCapIsKilledWithItsChildren) {
  testsupport::TempDir temp;
  const std::string child_pid = (temp / "child").string();
  const auto start = std::chrono::steady_clock::now();
  // The shell's child names itself and would outlive the shell.
  const Run_Outcome outcome = Run_With_Time_Cap(
      {"/bin/sh", "-c", "(sleep 30) & echo $! > '" + child_pid + "'; sleep 5"}, std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.result, Run_Result::kTimedOut);
  // The cap is 300 ms and the shell alone would take 5 s, so an end within 2 s shows that the kill
  // stopped it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  pid_t child = 0;
  std::ifstream(child_pid) >> child;
  // Zero means that the shell wrote no pid before it was killed, and there would be no child to
  // look for.
  ASSERT_GT(child, 0);
  // The kill reaches the child at once; the wait is for the kernel to finish it.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return Ended(child); }, std::chrono::seconds(10)))
      << "the shell's child still runs";
}

TEST(HtmlExportServerTest, ExitCodesAndMissingProgramsAreTold) {
  EXPECT_EQ(Run_With_Time_Cap({"/bin/sh", "-c", "exit 3"}, std::chrono::seconds(5)).exit_code, 3);
  EXPECT_EQ(Run_With_Time_Cap({"/bin/true"}, std::chrono::seconds(5)).result, Run_Result::kExited);
  const Run_Outcome missing = Run_With_Time_Cap({"/nonexistent/program"}, std::chrono::seconds(5));
  // Either posix_spawnp reports the failed start itself, or the child ends with 127; both count as
  // told.
  EXPECT_TRUE(missing.result == Run_Result::kNotStarted || missing.exit_code == 127);
}

// The answer tells a converter that failed from one still converting at its
// cap (the office suite on PATH stands in for both here).
TEST(HtmlExportServerTest, AConversionEndedAtItsCapIsToldFromAFailedOne) {
  testsupport::TempDir temp;
  const auto source = temp / "letter.txt";
  std::ofstream(source) << "Dear reader\n";
  const auto bin = temp / "bin";
  std::filesystem::create_directories(bin);
  // The search takes the first match, so the script's folder leads; the system folders stay for
  // `sleep`.
  testsupport::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  struct Converter {
    const char* body;
    int answer;
  };
  // "exit 1" ends well before the cap of 500 ms, while "exec sleep 30" outlasts it.
  for (const Converter& converter : {Converter{"exit 1", Html_Export_Server::kFailed},
                                     Converter{"exec sleep 30", Html_Export_Server::kTimedOut}}) {
    SCOPED_TRACE(converter.body);
    // The temporary stream closes at the end of the statement, so the script is complete and no
    // longer open for writing when it is run.
    std::ofstream(bin / "soffice") << "#!/bin/sh\n" << converter.body << "\n";
    std::filesystem::permissions(bin / "soffice", std::filesystem::perms::owner_all);
    Html_Export_Server server;
    server.pszInputFile = source.string();
    server.cap = std::chrono::milliseconds(500);
    EXPECT_EQ(server.ConvertFileToFile((temp / "TQH1.htm").string()), converter.answer);
  }
}

TEST(HtmlExportServerTest, ConvertsAWordDocumentWhenTheConverterRuns) {
  BREV_SKIP_UNLESS_INSTALLED("soffice");
  testsupport::TempDir temp;
  const auto source = temp / "letter.txt";
  std::ofstream(source) << "Dear reader, the conversion works.\n";
  Html_Export_Server server;
  server.pszInputFile = source.string();
  const std::string output = (temp / "TQH1.htm").string();
  // The name asked for ends in .htm while the converter writes letter.html, so this covers the
  // rename too.
  ASSERT_EQ(server.ConvertFileToFile(output), 0);
  std::ifstream in(output);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("the conversion works"), std::string::npos);
}

}  // namespace
}  // namespace brev::htmlexport
