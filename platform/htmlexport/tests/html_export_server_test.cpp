#include "htmlexport/html_export_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>

#include "testsupport/temp_dir.h"

namespace brev::htmlexport {
namespace {

TEST(HtmlExportServerTest, TheInputIsOneArgumentThatIsNeverAnOption) {
  const auto argv = Conversion_Arguments("/usr/bin/soffice", "/docs/-a name; rm x.doc", "/tmp/out", "/tmp/profile");
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv.front(), "/usr/bin/soffice");
  EXPECT_EQ(argv.back(), "/docs/-a name; rm x.doc");
  EXPECT_EQ(Conversion_Arguments("soffice", "-p x.doc", "/o", "/p").back(), "./-p x.doc");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-env:UserInstallation=file:///tmp/profile"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--headless"), argv.end());
  const auto outdir = std::find(argv.begin(), argv.end(), "--outdir");
  ASSERT_NE(outdir, argv.end());
  EXPECT_EQ(*(outdir + 1), "/tmp/out");
}

TEST(HtmlExportServerTest, ARunPastTheCapIsKilledWithItsChildren) {
  testsupport::TempDir temp;
  const std::string marker = (temp / "late").string();
  const auto start = std::chrono::steady_clock::now();
  // The shell's child would write the marker after two seconds.
  const Run_Outcome outcome =
      Run_With_Time_Cap({"/bin/sh", "-c", "(sleep 2; touch '" + marker + "') & sleep 5"}, std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.result, Run_Result::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(HtmlExportServerTest, ExitCodesAndMissingProgramsAreTold) {
  EXPECT_EQ(Run_With_Time_Cap({"/bin/sh", "-c", "exit 3"}, std::chrono::seconds(5)).exit_code, 3);
  EXPECT_EQ(Run_With_Time_Cap({"/bin/true"}, std::chrono::seconds(5)).result, Run_Result::kExited);
  const Run_Outcome missing = Run_With_Time_Cap({"/nonexistent/program"}, std::chrono::seconds(5));
  EXPECT_TRUE(missing.result == Run_Result::kNotStarted || missing.exit_code == 127);
}

TEST(HtmlExportServerTest, ConvertsAWordDocumentWhenTheConverterRuns) {
  if (!Converter_Runs()) GTEST_SKIP() << "soffice is not installed; the HTML export server is not available";
  testsupport::TempDir temp;
  const auto source = temp / "letter.txt";
  std::ofstream(source) << "Dear reader, the conversion works.\n";
  Html_Export_Server server;
  server.pszInputFile = source.string();
  const std::string output = (temp / "TQH1.htm").string();
  ASSERT_EQ(server.ConvertFileToFile(output), 0);
  std::ifstream in(output);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("the conversion works"), std::string::npos);
}

}  // namespace
}  // namespace brev::htmlexport
