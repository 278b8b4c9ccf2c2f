// The internal viewer, headless: the scripted UI services answer its boxes
// and dialogs, a scripted scanner delivers pages.
#include "attachments/internal_viewer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "attachments/current_attachment.h"
#include "core/pick_values.h"
#include "core/session.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "forms/testing/harness.h"
#include "imaging/image_files.h"
#include "paths/paths.h"
#include "scanner/scanner.h"
#include "session_fixture.h"
#include "testsupport/files.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the internal viewer through stored files and multi-page scans: it clicks the buttons,
// then checks the window, the page files and the messages. The viewer and its opener share global
// state, so a test fills CurrentComponent, PageFiles and PageCounter before Open loads the form.
// Answers, scanned pages and modal scripts are queued before the click that uses them. Page files
// carry Windows names but lie in a temporary folder behind drive C:. Pages count from 0 in
// PageFiles and from 1 in the window.
imaging::Picture Filled(QColor colour, int width, int height) {
  imaging::Picture picture;
  picture.image = QImage(width, height, QImage::Format_RGB32);
  picture.image.fill(colour);
  return picture;
}

TEST(ViewerTables, ZoomPrintAreaAndSearchableTypes) {
  // At 1024 pixels a column is 1024 / 9.5, about 107.8; 150/300 of that is about 53.9, which
  // rounds to 54, and 54 * 0.88 = 47.52.
  EXPECT_NEAR(ViewZoomFor(150, 300, 300, 1024), 47.52, 1e-9);
  EXPECT_EQ(ViewZoomFor(150, 0, 300, 1024), 150) << "no resolution";
  // 950 pixels give 100 a column; halves go to the even number.
  EXPECT_NEAR(ViewZoomFor(100, 200, 200, 950), 50 * 0.88, 1e-9);
  EXPECT_EQ(ViewZoomFor(1, 200, 200, 950), 0) << "round(0.5) is 0";
  EXPECT_NEAR(ViewZoomFor(3, 200, 200, 950), 2 * 0.88, 1e-9) << "round(1.5) is 2";
  EXPECT_NEAR(ViewZoomFor(5, 200, 200, 950), 2 * 0.88, 1e-9) << "round(2.5) is 2";
  // A 300 dpi picture 2 by 1 inches on a 1000 x 1000 page: as wide as the page, centred.
  EXPECT_EQ(PrintAreaFor({600, 300}, 300, {1000, 1000}), QRect(QPoint(0, 250), QPoint(999, 749)));
  // The picture is 600 by 300, so a width of 1000 gives a height of 500 and leaves (1000 - 500) /
  // 2 = 250 rows above it. QRect's corners are inclusive, hence 999 and 749.
  EXPECT_EQ(PrintAreaFor({600, 300}, 0, {1000, 1000}), QRect(QPoint(0, 250), QPoint(999, 749))) << "300 dpi assumed";
  for (int16_t type : {1, 5, 6, 7, 10, 11, 15, 20, 23, 25, 27}) EXPECT_TRUE(IsSearchableType(type)) << type;
  for (int16_t type : {0, 2, 16, 38, 1000, 1001, 9999}) EXPECT_FALSE(IsSearchableType(type)) << type;
  EXPECT_EQ(ViewTypeOfExtension("doc"), 5);
  EXPECT_EQ(ViewTypeOfExtension("wav"), 9999);
  // An extension without a type gives -1, which is distinct from 9999, the type of a file known
  // not to be viewable.
  EXPECT_EQ(ViewTypeOfExtension("gz"), -1);
}

// Gives each test the same start: a component store on a mapped drive C:, empty opener globals and
// a scripted scanner. These are globals of the process, so what one test leaves in them would
// otherwise reach the next.
class ViewerTest : public core::testkit::SessionFixture {
 protected:
  ViewerTest() {
    // Ends in a backslash because the stored name follows directly: "00000001\00000002.DOC" is
    // shown from C:\IMAGES\00000001\00000002.DOC.
    core::ComponentStoreDir = "C:\\IMAGES\\";
    core::RelationalBackEnd = 0;
    core::UserId = "ADMIN";
    fs::create_directories(dir_ / "c" / "IMAGES" / "00000001");
    // As in the installation's drive map, Z: is the root folder: the page and
    // scan files in the user's private temporary folder have a Windows form.
    paths::DriveMap map;
    map.drives['C'] = paths::Drive{(dir_ / "c").string(), ""};
    map.drives['Z'] = paths::Drive{"/", ""};
    paths::SetDriveMap(map);
    CurrentComponent = ComponentEntry{};
    PageFiles.clear();
    PageCounter = 0;
    auto scanner = std::make_unique<scanner::ScriptedScanner>();
    // Taken before the move, which leaves the unique_ptr empty. The program's scanner slot owns
    // the object from then on, and the tests use this pointer to queue pages.
    scanner_ = scanner.get();
    scanner::SetProgramScanner(std::move(scanner));
  }
  ~ViewerTest() override {
    // Windows a test left open are unloaded first, while the scanner, the harness and the
    // temporary folder still exist.
    forms::Forms().UnloadAll();
    scanner::SetProgramScanner(nullptr);
  }
  fs::path C(const std::string& relative) const { return dir_ / "c" / relative; }
  // A page file of the opener (C:\PAGES\n.TIF) filled with one colour.
  std::string PageFile(int n, QColor colour, int width = 40, int height = 20) {
    fs::create_directories(C("PAGES"));
    EXPECT_TRUE(imaging::WriteTiffPage(C("PAGES/" + std::to_string(n) + ".TIF").string(), Filled(colour, width, height),
                                       false));
    // The file is written through its real path, but its Windows name is returned, as that is the
    // form PageFiles holds.
    return "C:\\PAGES\\" + std::to_string(n) + ".TIF";
  }
  // Sets up what the opener of a scanned document would leave behind. Files are appended to
  // PageFiles while PageCounter is set to the number of colours given, so a second call in one
  // test needs PageFiles cleared first or the two disagree.
  void MultiPage(std::vector<QColor> colours) {
    for (size_t i = 0; i < colours.size(); ++i) PageFiles.push_back(PageFile(static_cast<int>(i) + 1, colours[i]));
    PageCounter = static_cast<int16_t>(colours.size());
    CurrentComponent.file_type = kTypeMultiPage;
    CurrentComponent.local_copy = "C:\\WORK\\scan.tif";
    // The local copy is written here when the viewer is closed with its button, so the folder has
    // to exist.
    fs::create_directories(C("WORK"));
  }
  // Loads and activates the form, then runs the pending events, so that callers look at the viewer
  // after its queued work. The reference must not be used once the form is unloaded.
  InternalViewer& Open() {
    InternalViewer& viewer = h_.Load<InternalViewer>();
    h_.Activate(viewer);
    h_.Process();
    return viewer;
  }
  // Reads the page's file, not the window, and so proves that a change reached the disk. One pixel
  // is enough because the test pages have a single colour. The index counts from 0, and at()
  // throws if it is past the end.
  QRgb PageColour(size_t page) {
    imaging::Picture picture;
    EXPECT_TRUE(imaging::ReadPicture(paths::ToPosix(PageFiles.at(page)), picture));
    return picture.image.pixel(0, 0);
  }
  QSize PageSize(size_t page) {
    imaging::Picture picture;
    EXPECT_TRUE(imaging::ReadPicture(paths::ToPosix(PageFiles.at(page)), picture));
    return picture.image.size();
  }
  // The prompts add up over the whole test, which is why later steps look at back() instead of the
  // full list.
  std::vector<std::string> Shown() { return h_.Ui().Prompts(); }

  forms::testing::Harness h_;
  // Not owned; it dangles once the destructor has replaced the program's scanner.
  scanner::ScriptedScanner* scanner_ = nullptr;
};

TEST_F(ViewerTest, DetectsTypesOfStoredComponents) {
  const std::string png = C("IMAGES/00000001/00000001.XYZ").string();
  // The format is named explicitly, since the extension XYZ would not tell Qt which one to write.
  ASSERT_TRUE(Filled(Qt::blue, 8, 8).image.save(QString::fromStdString(png), "PNG"));
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000002.DOC"), "text of a letter");
  testsupport::WriteFileBytes(C("IMAGES/00000001/archive.tar.gz"), "plain text in a gz name");
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end.
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000003.BIN"), std::string("\0\x01\x02\x03\x04", 5));
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000004.WPD"), "word perfect");
  const std::pair<const char*, int16_t> cases[] = {
      {"00000001\\00000001.XYZ", kTypePicture}, {"00000001\\00000002.DOC", 5}, {"00000001\\archive.tar.gz", 1},
      {"00000001\\00000003.BIN", kTypeNotViewable}, {"00000001\\00000004.WPD", kTypeNotViewable},
      {"00000001\\missing", kTypeNotViewable},
  };
  // Each case starts as not viewable, which makes the viewer work the type out. Content decides
  // for the PNG named .XYZ and for the plain text named .gz, whose extension has no type; the .DOC
  // gets 5 although it holds plain text.
  for (const auto& [name, type] : cases) {
    CurrentComponent = ComponentEntry{};
    CurrentComponent.stored_name = name;
    CurrentComponent.file_type = kTypeNotViewable;
    InternalViewer& viewer = Open();
    EXPECT_EQ(CurrentComponent.file_type, type) << name;
    EXPECT_EQ(viewer.ShownFile(), "C:\\IMAGES\\" + std::string(name));
    viewer.Unload();
  }
  EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(ViewerTest, ArrangesTheButtonsForEachType) {
  struct Case {
    int16_t type;
    std::vector<std::string> row;  // visible buttons of the first row, left to right
    bool orientation;
  } cases[] = {
      {5, {"cmdClose", "cmdPrint", "cmdSaveAs", "cmdFindString"}, false},
      {16, {"cmdClose", "cmdPlay", "cmdSaveAs"}, false},
      {2, {"cmdClose", "cmdSaveAs"}, false},
      {kTypeNotViewable, {"cmdClose", "cmdPrint", "cmdSaveAs"}, false},
      {kTypePicture, {"cmdClose", "cmdPrint", "cmdSaveAs"}, true},
      {kTypeMultiPage, {"cmdClose", "cmdPrint", "cmdSaveAs", "cmdAppend", "cmdInsert"}, true},
  };
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000001.TXT"), "text");
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000002.WAV"), "RIFF....WAVE");
  for (const Case& c : cases) {
    CurrentComponent = ComponentEntry{};
    PageFiles.clear();
    if (c.type == kTypeMultiPage) MultiPage({Qt::red});
    // A sound file stays 9999 when asked: the viewer cannot show it.
    CurrentComponent.stored_name = c.type == kTypeNotViewable ? "00000001\\00000002.WAV" : "00000001\\00000001.TXT";
    CurrentComponent.file_type = c.type;
    InternalViewer& viewer = Open();
    std::vector<std::pair<int, std::string>> row;
    // Listed in no particular order of position; the sort below puts the visible ones in order of
    // their left edge, the first member of the pair.
    for (forms::CommandButton* b : {viewer.cmdClose, viewer.cmdPlay, viewer.cmdPrint, viewer.cmdSaveAs,
                                    viewer.cmdAppend, viewer.cmdInsert, viewer.cmdFindString}) {
      if (b->Visible()) row.push_back({b->Left(), b->Name()});
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> names;
    for (size_t i = 0; i < row.size(); ++i) {
      names.push_back(row[i].second);
      // The visible buttons close up without gaps. For type 16, Close stands at 120, Play at 1305
      // and Save As at 2490, although Print is hidden.
      EXPECT_EQ(row[i].first, 120 + static_cast<int>(i) * 1185) << c.type << " " << row[i].second;
    }
    EXPECT_EQ(names, c.row) << c.type;
    EXPECT_EQ(viewer.fraOrientation->Visible(), c.orientation) << c.type;
    EXPECT_EQ(viewer.cmdInvert->Visible(), c.orientation) << c.type;
    EXPECT_EQ(viewer.Left(), 1200);
    viewer.Unload();
  }
}

// The window holds one orientation for its pages, and a page file is turned when a click changes
// that orientation. The pages are 40 x 20, so a quarter turn shows as 20 x 40.
TEST_F(ViewerTest, RotationBelongsToTheWindowAndTurnsTheCurrentPage) {
  MultiPage({Qt::red, Qt::green});
  InternalViewer& viewer = Open();
  h_.Click(viewer, "cmdRotateRight");
  EXPECT_EQ(PageSize(0), QSize(20, 40)) << "page 1 turned";
  h_.Click(viewer, "cmdRotateRight");
  EXPECT_EQ(PageSize(0), QSize(20, 40)) << "the same orientation again changes nothing";
  h_.Click(viewer, "cmdNext");
  EXPECT_EQ(viewer.CurrentPage(), 2);
  h_.Click(viewer, "cmdRotateRight");
  EXPECT_EQ(PageSize(1), QSize(40, 20)) << "page 2 is already at 90 for the window";
  h_.Click(viewer, "cmdRotateUp");
  // Going from 90 back to upright is a change for the window, so page 2 turns now, although its
  // file had not been turned before.
  EXPECT_EQ(PageSize(1), QSize(20, 40));
  h_.Click(viewer, "cmdInvert");
  // The mask flips red, green and blue and leaves alpha alone: green 00FF00 becomes magenta
  // FF00FF.
  EXPECT_EQ(PageColour(1), QColor(Qt::green).rgb() ^ 0x00FFFFFF);
}

// A zoom the picture cannot be drawn at (its resolution claims almost no
// dots per inch): the image control's error, the last zoom kept, and the
// viewer accepts input again.
TEST_F(ViewerTest, AZoomThatFailsIsReportedAndTheViewerWorksOn) {
  MultiPage({Qt::red, Qt::green});
  InternalViewer& viewer = Open();
  const double zoom = viewer.ImageMan1->Zoom();
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // Puts the picture straight into the control, past the page files, because the resolution is
  // what has to be wrong here.
  viewer.ImageMan1->TakeImage({image, 0.001, 0.001});
  h_.Click(viewer, "opt200");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Out of memory"));
  ASSERT_FALSE(h_.Ui().MessageBoxes().empty());
  EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "ImageMan Error");
  EXPECT_EQ(h_.Ui().MessageBoxes().back().buttons, forms::vbCritical);
  EXPECT_EQ(viewer.ImageMan1->Zoom(), zoom);
  // The window must come out of its busy state on the error path too, or the user could not go on.
  EXPECT_TRUE(viewer.Enabled());
  EXPECT_EQ(viewer.MousePointer(), forms::vbDefault);
}

TEST_F(ViewerTest, PagesNavigateAndCloseWritesThemInOrder) {
  MultiPage({Qt::red, Qt::green, Qt::blue});
  InternalViewer& viewer = Open();
  EXPECT_EQ(viewer.fraNavigation->Caption(), "Page 1 of 3");
  EXPECT_FALSE(viewer.cmdPrev->Enabled());
  EXPECT_TRUE(viewer.cmdNext->Enabled());
  h_.Click(viewer, "cmdLast");
  EXPECT_EQ(viewer.fraNavigation->Caption(), "Page 3 of 3");
  EXPECT_FALSE(viewer.cmdNext->Enabled());
  h_.Click(viewer, "cmdPrev");
  EXPECT_EQ(viewer.fraNavigation->Caption(), "Page 2 of 3");
  // The caption alone would not prove that the picture changed with the page number.
  EXPECT_EQ(viewer.ImageMan1->CurrentPicture().image.pixel(0, 0), QColor(Qt::green).rgb());
  h_.Click(viewer, "cmdFirst");
  EXPECT_EQ(viewer.CurrentPage(), 1);

  // The close box writes nothing; "Close" writes every page.
  const std::string folder = viewer.PrivateFolder();
  EXPECT_TRUE(fs::is_directory(folder));
  // Scanned pages may be confidential, so the folder grants rights to its owner and to nobody
  // else.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  h_.Click(viewer, "cmdClose");
  EXPECT_FALSE(forms::Forms().FindByName("frmViewer"));
  const std::string written = C("WORK/scan.tif").string();
  ASSERT_EQ(imaging::PageCount(written), 3);
  const QColor order[] = {Qt::red, Qt::green, Qt::blue};
  // The pages are read back one by one from the single file, counting from 0, so a page out of
  // order shows up as a wrong colour.
  for (int page = 0; page < 3; ++page) {
    imaging::Picture picture;
    ASSERT_TRUE(imaging::ReadPicture(written, picture, page));
    EXPECT_EQ(picture.image.pixel(0, 0), order[page].rgb()) << page;
  }
  EXPECT_EQ(core::DialogOkFlag, 1);
  EXPECT_FALSE(fs::exists(folder)) << "the viewer's own folder goes with it";
  EXPECT_FALSE(fs::exists(C("PAGES/1.TIF"))) << "page 1's file is deleted at unload";

  PageFiles.clear();
  MultiPage({Qt::black});
  // Removed so that the file's absence at the end shows that the close box did not write it again.
  fs::remove(written);
  InternalViewer& second = Open();
  // vbFormControlMenu is the unload reason of the window's close box, as opposed to the Close
  // button.
  second.RunUnload(forms::vbFormControlMenu);
  EXPECT_FALSE(fs::exists(written));
}

TEST_F(ViewerTest, AppendAndInsertScannedPages) {
  MultiPage({Qt::red, Qt::green, Qt::blue});
  InternalViewer& viewer = Open();
  scanner_->QueuePage(Filled(Qt::cyan, 10, 10));
  scanner_->QueuePage(Filled(Qt::magenta, 10, 10));
  h_.Click(viewer, "cmdAppend");
  EXPECT_EQ(PageFiles.size(), 5u);
  // Three pages plus two make five, and the view moves to the first new page, number 4.
  EXPECT_EQ(viewer.CurrentPage(), 4);
  EXPECT_EQ(viewer.fraNavigation->Caption(), "Page 4 of 5");
  EXPECT_TRUE(viewer.cmdNext->Enabled());
  EXPECT_EQ(PageColour(3), QColor(Qt::cyan).rgb());
  EXPECT_EQ(PageColour(4), QColor(Qt::magenta).rgb());
  EXPECT_EQ(scanner_->Setting(4), 100);
  EXPECT_EQ(scanner_->Setting(2), 125);
  EXPECT_EQ(scanner_->Selections(), 1) << "no source was selected";
  for (const std::string& page : {PageFiles[3], PageFiles[4]})
    EXPECT_EQ(fs::path(paths::ToPosix(page)).parent_path(), viewer.PrivateFolder());
  viewer.RunUnload(forms::vbFormControlMenu);

  PageFiles.clear();
  MultiPage({Qt::red, Qt::green, Qt::blue});
  InternalViewer& inserting = Open();
  // Moves to page 2, because the insertion takes place in front of the current page.
  h_.Click(inserting, "cmdNext");
  scanner_->QueuePage(Filled(Qt::cyan, 10, 10));
  scanner_->QueuePage(Filled(Qt::magenta, 10, 10));
  h_.Click(inserting, "cmdInsert");
  ASSERT_EQ(PageFiles.size(), 5u);
  // The number stays at 2 but the page is a new one: red, green, blue has become red, cyan,
  // magenta, green, blue.
  EXPECT_EQ(inserting.CurrentPage(), 2);
  EXPECT_EQ(PageColour(0), QColor(Qt::red).rgb());
  EXPECT_EQ(PageColour(1), QColor(Qt::cyan).rgb());
  EXPECT_EQ(PageColour(2), QColor(Qt::magenta).rgb());
  EXPECT_EQ(PageColour(3), QColor(Qt::green).rgb());
  EXPECT_EQ(inserting.fraNavigation->Caption(), "Page 2 of 5");

  // A scanner error at the end: the page scanned before it stays, the view does not move.
  scanner_->QueuePage(Filled(Qt::yellow, 10, 10));
  // The queue is worked off in order, so the yellow page is delivered and stored before the
  // failure: five pages become six.
  scanner_->QueuePageError(7);
  h_.Click(inserting, "cmdAppend");
  EXPECT_EQ(PageFiles.size(), 6u);
  EXPECT_EQ(inserting.CurrentPage(), 2);
  EXPECT_EQ(inserting.fraNavigation->Caption(), "Page 2 of 5");
  EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(ViewerTest, FindStringTellsWhatItFound) {
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000001.TXT"), "alpha beta\ngamma beta\n");
  CurrentComponent.stored_name = "00000001\\00000001.TXT";
  CurrentComponent.file_type = 1;
  InternalViewer& viewer = Open();
  ASSERT_TRUE(viewer.cmdFindString->Visible());
  // The script runs while the modal find form is open, so it must be in place before the click on
  // cmdFindString.
  h_.OnModal("frmFind", [this](forms::Form& find) {
    h_.Click(find, "cmdFind");  // nothing typed
    // The blanks must be dropped for a match, as the text nowhere has two blanks before "beta".
    // The word occurs twice, so two searches succeed silently and the third reports the end.
    h_.Type(find, "txtFind", "  beta ");
    h_.Click(find, "cmdFind");
    h_.Click(find, "cmdFind");
    h_.Click(find, "cmdFind");  // past the last one
    // A word that never occurs gets the longer message, which sets it apart from running out of
    // further matches.
    h_.Type(find, "txtFind", "delta");
    h_.Click(find, "cmdFind");
    h_.Click(find, "cmdCancel");
  });
  h_.Click(viewer, "cmdFindString");
  EXPECT_THAT(h_.ScriptErrors(), IsEmpty());
  EXPECT_THAT(Shown(), ElementsAre("There is nothing to find.", "Searching was finished.",
                                   "Searching was finished.\nThe search item was not found."));
  // 0x70 masks the icon bits of the message box flags, leaving out the choice of buttons.
  EXPECT_EQ(h_.Ui().MessageBoxes()[0].buttons & 0x70, forms::vbExclamation);
  EXPECT_TRUE(viewer.Enabled());
}

TEST_F(ViewerTest, ADocumentThatCannotBeReadIsReportedAndSaveAsCopiesTheFile) {
  // No file of this name is written, so loading it has to fail.
  CurrentComponent.stored_name = "00000001\\00000009.DOC";
  CurrentComponent.file_type = 5;
  InternalViewer& viewer = Open();
  EXPECT_THAT(Shown(), ElementsAre("Error 1 loading file 1"));
  viewer.Unload();

  testsupport::WriteFileBytes(C("IMAGES/00000001/00000002.DOC"), "letter");
  CurrentComponent.stored_name = "00000001\\00000002.DOC";
  CurrentComponent.original_name = "C:\\LETTERS\\REPORT.DOC";
  InternalViewer& saving = Open();
  fs::create_directories(C("OUT"));
  h_.Ui().QueueFile("C:\\OUT\\copy");
  h_.Click(saving, "cmdSaveAs");
  // The name was entered without an extension, and .DOC was added to it.
  EXPECT_EQ(testsupport::ReadFileBytes(C("OUT/copy.DOC")), "letter");
  EXPECT_EQ(Shown().back(), "Saving to file was successful.");
  EXPECT_EQ(h_.Ui().FileDialogs().back().request.file_name, "REPORT.DOC");

  h_.Ui().QueueFile("C:\\NO\\SUCH\\FOLDER\\copy");
  h_.Click(saving, "cmdSaveAs");
  // The last message before this click was the one about success, so a failed save passes only if
  // it adds a message of its own.
  EXPECT_NE(Shown().back(), "Saving to file was successful.");
}

TEST_F(ViewerTest, PrintsPicturesAndDocumentsThroughThePrinter) {
  MultiPage({Qt::red});
  InternalViewer& viewer = Open();
  h_.Ui().QueuePrinter(true);
  h_.Click(viewer, "cmdPrint");
  ASSERT_EQ(h_.Ui().PrinterDialogs().size(), 1u);
  EXPECT_FALSE(h_.Ui().PrinterDialogs()[0].print_to_file_offered) << "the picture prints on a printer only";
  ASSERT_EQ(h_.Ui().Printed().size(), 1u);
  // The 40 x 20 picture is widened to 5100, which makes it 2550 high. From 2025 it ends at 2025 +
  // 2550 = 4575, which centres it on a page 6600 high.
  EXPECT_THAT(h_.Ui().Printed()[0].pages[0], ElementsAre(" ", "[picture 40 x 20 at 0,2025,5100,4575]"));
  EXPECT_THAT(Shown(), IsEmpty());
  viewer.Unload();
}

// Kept beside the test for a look: a multi-page picture and a text document.
TEST_F(ViewerTest, PicturesOfTheWindow) {
  const fs::path here = fs::current_path();
  MultiPage({Qt::white, Qt::lightGray});
  {
    imaging::Picture page;
    page.image = QImage(400, 300, QImage::Format_RGB32);
    page.image.fill(Qt::white);
    for (int y = 40; y < 260; y += 30) {
      for (int x = 40; x < 360; ++x) page.image.setPixel(x, y, qRgb(20, 20, 120));
    }
    // Replaces the plain page 1 before the viewer opens, so that the saved window shows lines at a
    // larger size.
    ASSERT_TRUE(imaging::WriteTiffPage(paths::ToPosix(PageFiles[0]), page, false));
  }
  InternalViewer& pictures = Open();
  pictures.Window()->grab().save(QString::fromStdString((here / "viewer_multipage.png").string()));
  EXPECT_EQ(pictures.fraNavigation->Caption(), "Page 1 of 2");
  pictures.RunUnload(forms::vbFormControlMenu);

  // Both resets are needed before the text is opened, or the multi-page type and its page list
  // would carry over.
  CurrentComponent = ComponentEntry{};
  PageFiles.clear();
  testsupport::WriteFileBytes(C("IMAGES/00000001/00000003.TXT"),
                              "Minutes of the records committee\r\n\r\nItem 1: retention of case files.\r\n");
  CurrentComponent.stored_name = "00000001\\00000003.TXT";
  CurrentComponent.original_name = "C:\\MINUTES\\COMMITTEE.TXT";
  CurrentComponent.file_type = 1;
  InternalViewer& text = Open();
  text.Window()->grab().save(QString::fromStdString((here / "viewer_text.png").string()));
  EXPECT_EQ(text.Caption(), "Internal Viewer - C:\\MINUTES\\COMMITTEE.TXT");
  // The file's CR LF line ends come back as single LF characters.
  EXPECT_EQ(text.Mhview1->ShownText(), "Minutes of the records committee\n\nItem 1: retention of case files.\n");
}

}  // namespace
}  // namespace brev::attachments
