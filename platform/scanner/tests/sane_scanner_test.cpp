// The SANE scanner against SANE's own test device, enabled through a private
// configuration folder.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fstream>

#include "scanner/scanner.h"
#include "testsupport/temp_dir.h"

namespace brev::scanner {
namespace {

std::vector<ScanEvent> Scan(Scanner& scanner) {
  std::vector<ScanEvent> seen;
  bool ended = false;
  scanner.events = [&](const ScanEvent& event) {
    seen.push_back(event);
    ended = ended || event.kind == kAcquisitionEnded;
  };
  scanner.Acquire(false);
  for (int i = 0; i < 1000 && !ended; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  scanner.events = nullptr;
  return seen;
}

TEST(SaneScanner, ScansAPageFromTheTestDeviceAndEndsWithoutOne) {
  int argc = 1;
  char name[] = "scanner_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  testsupport::TempDir config;
  std::ofstream(config / "dll.conf") << "test\n";
  std::ofstream(config / "test.conf") << "number_of_devices 1\n";
  {
    testsupport::ScopedEnv folder("SANE_CONFIG_DIR", config.path().string());
    std::unique_ptr<Scanner> scanner = MakeSaneScanner();
    EXPECT_EQ(scanner->SourceName(0), "");
    scanner->SelectSource();
    ASSERT_EQ(scanner->SourceName(0).rfind("test:", 0), 0u) << scanner->SourceName(0);
    const std::vector<ScanEvent> events = Scan(*scanner);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kPageReady);
    EXPECT_EQ(events[0].error, 0);
    EXPECT_GT(events[0].page.image.width(), 0);
    EXPECT_GT(events[0].page.image.height(), 0);
    EXPECT_EQ(events[1].kind, kAcquisitionEnded);
  }
  std::unique_ptr<Scanner> none = MakeSaneScanner();
  const std::vector<ScanEvent> events = Scan(*none);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kAcquisitionEnded);
  EXPECT_EQ(events[0].error, kNoSource);
}

}  // namespace
}  // namespace brev::scanner
