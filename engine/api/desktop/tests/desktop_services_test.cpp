// The clipboard text through libombrel.so and the desktop services of a Qt
// host (offscreen), and the file drop as the desktop's drag hands it over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/desktop/desktop_services.h"
#include "engine/api/desktop/drop_targets.h"
#include "engine/api/host_extras.h"
#include "paths/paths.h"

namespace brev::engine {
namespace {

class DesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "desktop_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    Use_Desktop_Services();
  }
  char buffer_[256] = {};
};

TEST_F(DesktopTest, LinesBuiltOneByOneReachTheClipboardWhole) {
  QApplication::clipboard()->setText("before");
  ClipBoardAccess(2, "without a start", buffer_);
  ClipBoardAccess(3, "", buffer_);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");

  ClipBoardAccess(1, "", buffer_);
  ClipBoardAccess(2, "abc", buffer_);
  ClipBoardAccess(2, "de", buffer_);
  ClipBoardAccess(3, "", buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "abc\r\nde\r\n");

  // Past the first 2,048 bytes the block grows and keeps every line.
  std::string expected;
  ClipBoardAccess(1, "", buffer_);
  for (int k = 0; k < 40; ++k) {
    const std::string line = std::string(60, static_cast<char>('a' + k % 26)) + std::to_string(k);
    ClipBoardAccess(2, line.c_str(), buffer_);
    expected += line + "\r\n";
  }
  ClipBoardAccess(3, "", buffer_);
  EXPECT_GT(expected.size(), 2048u);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
  // OEM text: box-drawing and accented characters arrive as themselves.
  ClipBoardAccess(1, "", buffer_);
  ClipBoardAccess(2, "\x82t\x82", buffer_);
  ClipBoardAccess(3, "", buffer_);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\xC3\xA9t\xC3\xA9\r\n"));
}

// The file drop a target asks for arrives as the file's URL, its name as
// the engine keeps it turned into the host's path.
TEST(DropTargetsTest, AFileDropBlockBecomesTheFilesUrl) {
  paths::DriveMap map;
  map.drives['D'] = paths::Drive{"/tmp/result files", ""};
  paths::SetDriveMap(map);
  std::string bytes(20, '\0');
  bytes[0] = 20;  // the names' offset
  bytes += "D:\\REPORT 1.TXT";
  bytes.append(2, '\0');
  std::vector<std::uint8_t> block(bytes.begin(), bytes.end());
  const std::string list = x_drop::Uri_List(block);
  paths::ReloadDriveMap();
  EXPECT_EQ(list, "file:///tmp/result%20files/REPORT%201.TXT\r\n");

  block[16] = 1;  // names of 16-bit characters, which the data object never makes
  EXPECT_EQ(x_drop::Uri_List(block), "");
}

}  // namespace
}  // namespace brev::engine
