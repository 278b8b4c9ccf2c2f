// The SANE scanner against SANE's own test back end, enabled through a
// private configuration folder.
#include <gtest/gtest.h>

#include <sane/sane.h>

#include <QCoreApplication>

#include <chrono>
#include <fstream>

#include "scanner/sane_test_device.h"
#include "scanner/scanner.h"
#include "testsupport/temp_dir.h"
#include "testsupport/outside_needs.h"

namespace brev::scanner {
namespace {

class SaneScannerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "scanner_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
  }

  static std::vector<ScanEvent> Scan(Scanner& scanner) {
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
  // A scan of the stalling device, stalling in `stall`, with BREVWIN.INI's
  // [SCANNER] DeviceWait; `feeder` scans every page of the feeder, else one
  // page. The events it gave, and how long it took.
  static std::vector<ScanEvent> ScanStalling(const char* stall, int device_wait, bool feeder,
                                             std::chrono::steady_clock::duration& took) {
    testsupport::TempDir program;
    std::ofstream(program.path() / "BREVWIN.INI") << "[SCANNER]\nDeviceWait=" << device_wait << "\n";
    testsupport::ScopedEnv program_dir("BREVWIN_PROGRAM_DIR", program.path().string());
    testing::StallingDevice device(stall);
    std::unique_ptr<Scanner> scanner = MakeSaneScanner();
    EXPECT_TRUE(scanner->SourceAvailable());
    scanner->SelectSource();
    EXPECT_EQ(scanner->SourceName(0), "brevstall:0");
    scanner->SetSetting(kSettingUseFeeder, feeder);
    scanner->SetSetting(kSettingAllPages, feeder);
    const auto started = std::chrono::steady_clock::now();
    std::vector<ScanEvent> events = Scan(*scanner);
    took = std::chrono::steady_clock::now() - started;
    if (!events.empty() && events.back().error != 0) {
      EXPECT_EQ(scanner->ErrorText(), "Error during device I/O");
    }
    return events;
  }
};

// A scanner over the test device with the source selected, or a skip when
// SANE's test back end is not installed.
#define SELECTED_OR_SKIP(scanner)                                                   \
  std::unique_ptr<Scanner> scanner = MakeSaneScanner();                            \
  BREV_SANE_TEST_DEVICE_LISTED(*scanner);                                          \
  scanner->SelectSource()

TEST_F(SaneScannerTest, ScansOnePageFromTheFlatbedAndEndsWithoutASource) {
  {
    testing::SaneTestDevice device;
    SELECTED_OR_SKIP(scanner);
    EXPECT_EQ(scanner->SourceName(0), "test:0");
    scanner->SetSetting(kSettingResolution, 100);
    const std::vector<ScanEvent> events = Scan(*scanner);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kPageReady);
    EXPECT_EQ(events[0].error, 0);
    // The test device's default area is 80 by 100 mm: at 100 dpi about 315 by 394 dots.
    EXPECT_NEAR(events[0].page.image.width(), 315, 2);
    EXPECT_NEAR(events[0].page.image.height(), 394, 2);
    EXPECT_EQ(events[1].kind, kAcquisitionEnded);
    EXPECT_EQ(events[1].error, 0);
  }
  // Without the test's configuration no device is listed: no source, and an
  // acquisition without one ends with kNoSource.
  testing::SaneTestDevice none(0);
  std::unique_ptr<Scanner> scanner = MakeSaneScanner();
  EXPECT_FALSE(scanner->SourceAvailable());
  scanner->SelectSource();
  EXPECT_EQ(scanner->SourceName(0), "");
  const std::vector<ScanEvent> events = Scan(*scanner);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kAcquisitionEnded);
  EXPECT_EQ(events[0].error, kNoSource);
  EXPECT_FALSE(scanner->ErrorText().empty());
}

TEST_F(SaneScannerTest, TheFeederGivesEveryPageItHolds) {
  testing::SaneTestDevice device;
  SELECTED_OR_SKIP(scanner);
  scanner->SetSetting(kSettingUseFeeder, 1);
  scanner->SetSetting(kSettingAllPages, 1);
  scanner->SetSetting(kSettingResolution, 50);
  const std::vector<ScanEvent> events = Scan(*scanner);
  // The test device's feeder holds ten pages; running empty is no error.
  ASSERT_EQ(events.size(), 11u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(events[i].kind, kPageReady);
    EXPECT_EQ(events[i].error, 0);
    EXPECT_FALSE(events[i].page.image.isNull());
  }
  EXPECT_EQ(events[10].kind, kAcquisitionEnded);
  EXPECT_EQ(events[10].error, 0);
  // The feeder without "all pages" gives one.
  scanner->SetSetting(kSettingAllPages, 0);
  EXPECT_EQ(Scan(*scanner).size(), 2u);
}

TEST_F(SaneScannerTest, AFailingDeviceGivesItsStatusAndItsText) {
  testing::SaneTestDevice jammed(1, "read-status-code \"SANE_STATUS_JAMMED\"\n");
  SELECTED_OR_SKIP(scanner);
  const std::vector<ScanEvent> events = Scan(*scanner);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kPageReady);
  EXPECT_EQ(events[0].error, SANE_STATUS_JAMMED);
  EXPECT_EQ(events[1].error, SANE_STATUS_JAMMED);
  EXPECT_EQ(scanner->ErrorText(), "Document feeder jammed");
}

TEST_F(SaneScannerTest, SelectionAmongSeveralDevicesAsksTheChooser) {
  testing::SaneTestDevice two(2);
  std::unique_ptr<Scanner> scanner = MakeSaneScanner();
  BREV_SANE_TEST_DEVICE_LISTED(*scanner);
  std::vector<std::string> offered;
  scanner->choose_source = [&](const std::vector<std::string>& names) {
    offered = names;
    return 1;
  };
  scanner->SelectSource();
  EXPECT_EQ(offered, (std::vector<std::string>{"test:0", "test:1"}));
  EXPECT_EQ(scanner->SourceName(0), "test:1");
  // A chooser that declines keeps the source.
  scanner->choose_source = [](const std::vector<std::string>&) { return -1; };
  scanner->SelectSource();
  EXPECT_EQ(scanner->SourceName(0), "test:1");
}

// A device that hands over a page and then never returns from the next
// page's read: the scan gives up after BREVWIN.INI's [SCANNER] DeviceWait,
// keeps the page it had and reports the device's I/O error.
TEST_F(SaneScannerTest, ADeviceThatNeverReturnsEndsTheScanWithAnIoErrorAndKeepsItsPage) {
  std::chrono::steady_clock::duration took{};
  const std::vector<ScanEvent> events = ScanStalling("read", 1, true, took);
  EXPECT_LT(took, std::chrono::seconds(8));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, kPageReady);
  EXPECT_EQ(events[0].error, 0);
  EXPECT_EQ(events[0].page.image.width(), 16);
  EXPECT_EQ(events[1].kind, kPageReady);
  EXPECT_EQ(events[1].error, SANE_STATUS_IO_ERROR);
  EXPECT_EQ(events[2].kind, kAcquisitionEnded);
  EXPECT_EQ(events[2].error, SANE_STATUS_IO_ERROR);
}

// A device that hangs in letting go after its last page costs a short wait
// of its own, not the device wait, and the scan ends well with its page.
TEST_F(SaneScannerTest, ADeviceThatHangsInClosingAfterAGoodPageEndsTheScanWellAndSoon) {
  std::chrono::steady_clock::duration took{};
  const std::vector<ScanEvent> events = ScanStalling("close", 60, false, took);
  EXPECT_LT(took, std::chrono::seconds(15));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kPageReady);
  EXPECT_EQ(events[0].error, 0);
  EXPECT_EQ(events[0].page.image.width(), 16);
  EXPECT_EQ(events[1].kind, kAcquisitionEnded);
  EXPECT_EQ(events[1].error, 0);
}

}  // namespace
}  // namespace brev::scanner
