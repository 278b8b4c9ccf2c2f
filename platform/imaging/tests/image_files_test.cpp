/*
 * Tests picture files on disk: pages are written to a TIFF, read back by index and checked for
 * size, colour and resolution. Each test works in its own temporary folder. The pictures are
 * filled with one colour, so a single pixel is enough to tell which page was read. Failures are
 * expected as a false result or a page count of 0.
 */
#include "imaging/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::imaging {
namespace {

// A dpi of 0 stands for no resolution; the page written with it below reads back as 0.
Picture Filled(QColor colour, int width, int height, double dpi) {
  Picture picture;
  picture.image = QImage(width, height, QImage::Format_RGB32);
  picture.image.fill(colour);
  picture.x_dpi = picture.y_dpi = dpi;
  return picture;
}

TEST(ImageFiles, PagesAppendInOrderWithTheirResolution) {
  testsupport::TempDir dir;
  const std::string file = (dir / "pages.tif").string();
  // The last argument starts the file anew when false and appends a page when true.
  ASSERT_TRUE(WriteTiffPage(file, Filled(Qt::red, 20, 10, 300), false));
  ASSERT_TRUE(WriteTiffPage(file, Filled(Qt::green, 30, 15, 0), true));
  ASSERT_TRUE(WriteTiffPage(file, Filled(Qt::blue, 5, 5, 150), true));
  EXPECT_EQ(PageCount(file), 3);
  Picture page;
  ASSERT_TRUE(ReadPicture(file, page, 0));
  EXPECT_EQ(page.image.size(), QSize(20, 10));
  EXPECT_EQ(page.image.pixel(3, 3), QColor(Qt::red).rgb());
  EXPECT_DOUBLE_EQ(page.x_dpi, 300);
  ASSERT_TRUE(ReadPicture(file, page, 1));
  EXPECT_EQ(page.image.pixel(0, 0), QColor(Qt::green).rgb());
  EXPECT_EQ(page.x_dpi, 0) << "no resolution written";
  ASSERT_TRUE(ReadPicture(file, page, 2));
  EXPECT_EQ(page.image.pixel(0, 0), QColor(Qt::blue).rgb());
  // Pages count from 0, so in a file of three, 3 is the first index past the end.
  EXPECT_FALSE(ReadPicture(file, page, 3));

  // Writing anew replaces every page.
  ASSERT_TRUE(WriteTiffPage(file, Filled(Qt::black, 4, 4, 72), false));
  EXPECT_EQ(PageCount(file), 1);
}

TEST(ImageFiles, OtherFormatsAndBadFiles) {
  testsupport::TempDir dir;
  const std::string png = (dir / "one.png").string();
  ASSERT_TRUE(Filled(Qt::yellow, 8, 6, 0).image.save(QString::fromStdString(png)));
  Picture picture;
  ASSERT_TRUE(ReadPicture(png, picture));
  EXPECT_EQ(picture.image.size(), QSize(8, 6));
  // A format without pages of its own still counts as one page.
  EXPECT_EQ(PageCount(png), 1);
  for (const char* bytes : {"", "plain text, no picture", "II*\0garbage"}) {
    testsupport::WriteFileBytes(dir / "bad.tif", bytes);
    EXPECT_FALSE(ReadPicture((dir / "bad.tif").string(), picture)) << bytes;
    EXPECT_EQ(PageCount((dir / "bad.tif").string()), 0);
  }
  EXPECT_FALSE(WriteTiffPage((dir / "missing" / "x.tif").string(), Filled(Qt::red, 2, 2, 0), false));
}

// Image files lie in folders a group of users may write to: a link planted
// where a page is to be written is refused, and the file behind it keeps
// its bytes, whether the page starts the file or is appended.
TEST(ImageFiles, APageIsNeverWrittenThroughALink) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "private.txt", "another member's notes");
  std::filesystem::create_symlink(dir / "private.txt", dir / "scan.tif");
  for (const bool append : {false, true}) {
    EXPECT_FALSE(WriteTiffPage((dir / "scan.tif").string(), Filled(Qt::red, 2, 2, 0), append)) << append;
    // The false result alone would not show that nothing was written, so the bytes behind the link
    // are compared too.
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "private.txt"), "another member's notes") << append;
  }
}

}  // namespace
}  // namespace brev::imaging

