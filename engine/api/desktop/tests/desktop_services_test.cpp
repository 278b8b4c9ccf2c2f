// The clipboard text and the file drag through libombrel.so and the
// desktop services of a Qt host (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QUrl>

#include "engine/api/desktop/desktop_services.h"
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

TEST_F(DesktopTest, ADragCarriesTheFilesUrlWithTheCopyAction) {
  paths::DriveMap map;
  map.drives['D'] = paths::Drive{"/tmp", ""};
  paths::SetDriveMap(map);
  std::vector<QUrl> urls;
  Qt::DropAction action = Qt::IgnoreAction;
  const Drag_Executor previous = Set_Drag_Executor([&](QDrag& drag, Qt::DropAction asked) {
    for (const QUrl& url : drag.mimeData()->urls()) urls.push_back(url);
    action = asked;
  });
  BeginDragDrop("D:\\REPORT.TXT");
  Set_Drag_Executor(previous);
  paths::ReloadDriveMap();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].toLocalFile().toStdString(), "/tmp/REPORT.TXT");
  EXPECT_EQ(action, Qt::CopyAction);
}

}  // namespace
}  // namespace brev::engine
