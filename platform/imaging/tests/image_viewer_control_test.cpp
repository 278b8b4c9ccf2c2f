/*
 * Drives the viewer on a loaded form with one file for each outcome and checks which event is
 * raised and with what. The same control serves all the cases in turn, so a picture left over from
 * one case would show up in the next. The handlers are disconnected after each call because they
 * refer to vectors that live only for that case.
 */
#include "imaging/image_viewer_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "forms/form.h"
#include "forms/testing/harness.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::imaging {
namespace {

using namespace std::string_view_literals;

class ViewerBench : public forms::Form {
 public:
  ViewerBench() : Form("frmViewerBench") { viewer = Add<ImageViewerControl>("MHView1"); }
  ImageViewerControl* viewer;
};

TEST(ImageViewerControl, ReportsEachFileByStatusOrErrorText) {
  forms::testing::Harness h;
  auto& form = h.Load<ViewerBench>();
  testsupport::TempDir dir;
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString((dir / "good.png").string())));
  testsupport::WriteFileBytes(dir / "notes.txt", "plain text, no picture");
  // The sv suffix keeps the embedded NUL bytes, where a plain char pointer would end at the first
  // one.
  testsupport::WriteFileBytes(dir / "torn.tif", "II*\0\x08\0\0\0garbage"sv);
  std::filesystem::create_directory(dir / "folder");

  struct Case {
    const char* file;
    int status;  // -1: the error text event instead
  };
  // The good file comes first, so the failures after it also show that its picture is taken down.
  for (const Case& c : {Case{"good.png", kViewerShown}, Case{"missing.tif", kViewerFileNotFound},
                        Case{"folder", kViewerCannotView}, Case{"notes.txt", kViewerUnsupported},
                        Case{"torn.tif", -1}}) {
    std::vector<int> statuses;
    std::vector<std::string> errors;
    const int on_status = form.viewer->Status.Connect([&](int status) { statuses.push_back(status); });
    const int on_error = form.viewer->ErrorText.Connect([&](std::string text) { errors.push_back(text); });
    form.viewer->ShowFile((dir / c.file).string());
    form.viewer->Status.Disconnect(on_status);
    form.viewer->ErrorText.Disconnect(on_error);
    if (c.status < 0) {
      EXPECT_TRUE(statuses.empty()) << c.file;
      // This is an ASSERT because the next line reads errors[0].
      ASSERT_EQ(errors.size(), 1u) << c.file;
      EXPECT_NE(errors[0].find("torn.tif"), std::string::npos) << errors[0];
    } else {
      EXPECT_EQ(statuses, std::vector<int>{c.status}) << c.file;
      EXPECT_TRUE(errors.empty()) << c.file;
    }
    // Only a shown file leaves a picture behind.
    EXPECT_EQ(form.viewer->HasImage(), c.status == kViewerShown) << c.file;
  }
}

}  // namespace
}  // namespace brev::imaging
