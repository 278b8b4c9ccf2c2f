/*
 * Checks documents that reach the engine through converters outside it, the files those
 * conversions leave behind, and the registry values written for the viewer filters. Most cases
 * open a document, read its characters and close it, then look at the disk to see that the work
 * files went with the close. The engine folder and a loaded converter are process-wide state, so
 * cases set them before opening and clear them afterwards. Where the engine remembers an outcome
 * for the life of the process, the case runs in a process of its own.
 */
#include "engine/readers/formats/outside_converters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/registry_values.h"
#include "engine/readers/frame/format_tables.h"
#include "module_test_support.h"
#include "reader_test_support.h"
#include "testsupport/fresh_process.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

using testing::Module_Folder;
using testing::Use_Engine_Folder;

class ConverterTest : public testing::ReaderFixture {
 protected:
  void TearDown() override {
    testing::ReaderFixture::TearDown();
    // The loaded converter and the engine folder outlive the fixture; left in place, they would
    // decide what the next case in this process finds.
    Unload_Flash_Converter();
    State().engine_folder.clear();
  }
};

// The Hangul library is tried once per process: each case runs in a child.
int Hangul_Child(bool library_first_missing) {
  // The child can report only through its exit code: 10 when the first open does not fail as it
  // must, 20 plus the open result when the second fails, 30 for wrong text or a leftover file. It
  // leaves by _exit so that the parent's exit handlers and fixture teardown do not run twice.
  const pid_t child = fork();
  if (child == 0) {
    ReaderState r;
    if (library_first_missing) {
      Use_Engine_Folder("/nonexistent");
      r.format = 56;
      if (Open_Document_Reader(r, "FIRST.HWP") != open_result::kCannotOpen) _exit(10);
      Close_Document_Reader(r);
    }
    Use_Engine_Folder(Module_Folder("converters"));
    r = ReaderState();
    r.format = 56;
    const int result = Open_Document_Reader(r, "SECOND.HWP");
    std::string text;
    // The 200 character limit ends the loop even if the reader never reports its end, which would
    // otherwise leave the parent waiting.
    while (result == 0 && r.current != rc::kEnd && text.size() < 200) {
      text.push_back(static_cast<char>(r.current));
      Read_Reader_Character(r);
    }
    Close_Document_Reader(r);
    if (result != 0) _exit(20 + result);
    // Looked at after the close, because the library's output file has to be gone by then.
    _exit(text.find("hangul text of SECOND.HWP") != std::string::npos && !fs::exists("HWPTEXT.OUT") ? 0 : 30);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1, which matches neither expected code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConverterTest, HangulTextIsReadAndAFailedLoadIsNotTriedAgain) {
  Write("SECOND.HWP", "HWP Document File");
  EXPECT_EQ(Hangul_Child(false), 0);
  EXPECT_EQ(Hangul_Child(true), 21);  // cannot open, without a second load
}

TEST_F(ConverterTest, AFlashMovieIsReadAsHtmlWithTheMoviesDate) {
  Use_Engine_Folder(Module_Folder("converters"));
  ASSERT_EQ(Open("FWS movie bytes", 66, 0, "MOVIE.SWF"), open_result::kOpened) << Message_Area_Text();
  // After the open the reader names the work file rather than the movie. The name is kept here
  // because the last check needs it once the reader is closed.
  const std::string work = reader_.document_name;
  EXPECT_TRUE(fs::exists(Host_Path(work)));
  EXPECT_NE(Characters().find("flash movie words"), std::string::npos);
  RecordFile movie;
  ASSERT_EQ(movie.file.Open("MOVIE.SWF", FileAccessMode::kRead, OpenDisposition::kOpenExisting), kIoOk);
  std::int32_t movie_time = 0;
  Get_File_Time(movie, movie_time);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), movie_time);
  Close_Document_Reader(reader_);
  EXPECT_FALSE(fs::exists(Host_Path(work)));

  EXPECT_EQ(Open("FWS", 66, 0, "FAIL.SWF"), open_result::kCannotOpen);
  Use_Engine_Folder(temp_.path().string());
  // Without the unload, the converter already in memory could still serve the next open, and the
  // empty folder would prove nothing.
  Unload_Flash_Converter();
  EXPECT_EQ(Open("FWS", 66, 0, "MOVIE.SWF"), open_result::kCannotOpen);
}

// A process learns once that the server is there and keeps it: the case
// runs in a fresh process of its own, whose PATH lacks the converter.
TEST_F(ConverterTest, WithoutTheServerADocumentKeepsItsOwnFormatAndDropsTheHtmlFlag) {
  if (!testsupport::InFreshProcess()) return;
  const testsupport::ScopedEnv without_the_converter("PATH", temp_.path().string());
  ASSERT_EQ(Open("{\\rtf1 plain rtf words}", 20, rule_flag::kHtml, "LETTER.RTF"), open_result::kOpened);
  EXPECT_EQ(reader_.format, 20);
  EXPECT_EQ(reader_.flags & rule_flag::kHtml, 0);
  EXPECT_NE(Characters().find("plain rtf words"), std::string::npos);
}

TEST_F(ConverterTest, ADocumentIsReadThroughItsHtmlCopyAndTheCopyGoesAtClose) {
  BREV_SKIP_UNLESS_INSTALLED("soffice");
  char buffer[240] = {};
  std::intptr_t unused = 0;
  Tarq_Multiplex(102, &unused, &unused, buffer);
  ASSERT_EQ(Open("{\\rtf1 converted rtf words}", 20, rule_flag::kHtml, "LETTER.RTF"), open_result::kOpened);
  EXPECT_EQ(reader_.format, 50);
  EXPECT_EQ(reader_.html_source_format, 20);
  const fs::path html = Host_Path(reader_.document_name);
  EXPECT_EQ(html.filename().string().rfind("T~Q", 0), 0u);
  // Masked to the permission bits, the folder must grant everything to its owner and nothing to
  // group or others, since it holds a copy of the document's text.
  EXPECT_EQ(fs::status(html.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_NE(Characters().find("converted rtf words"), std::string::npos);
  Close_Document_Reader(reader_);
  EXPECT_FALSE(fs::exists(html));
  EXPECT_FALSE(fs::exists(html.parent_path()));
}

TEST(HtmlConversionCleanupTest, OnlyTheConversionsOwnFilesAreRemoved) {
  testsupport::TempDir temp;
  const fs::path own = temp / "TQHDIRab12cd";
  const fs::path shared = temp / "shared";
  fs::create_directories(own);
  fs::create_directories(shared);
  // Three situations are laid out: a conversion's own folder with a page and its image, the same
  // page name in an ordinary folder, and a T~Q page there. The first call removes the folder with
  // all it holds, the second removes nothing, and the third removes just T~Qx.htm and leaves the
  // image beside it.
  for (const fs::path& file : {own / "TQHab12cd.htm", own / "TQHab12cd_html_1.png", shared / "TQHab12cd.htm",
                               shared / "TQHab12cd.gif", shared / "T~Qx.htm", shared / "T~Qx.png"})
    std::ofstream(file) << "x";
  Delete_HTML_Conversion(Windows_Path((own / "TQHab12cd.htm").string()));
  EXPECT_FALSE(fs::exists(own));
  Delete_HTML_Conversion(Windows_Path((shared / "TQHab12cd.htm").string()));
  EXPECT_TRUE(fs::exists(shared / "TQHab12cd.htm")) << "not a folder of a conversion";
  EXPECT_TRUE(fs::exists(shared / "TQHab12cd.gif"));
  Delete_HTML_Conversion(Windows_Path((shared / "T~Qx.htm").string()));
  EXPECT_FALSE(fs::exists(shared / "T~Qx.htm"));
  EXPECT_TRUE(fs::exists(shared / "T~Qx.png"));
}

TEST(ViewerFilterSettingsTest, WrittenAtEveryLoadBecauseTheVersionsDiffer) {
  testsupport::TempDir machine;
  // Sends machine registry values to a temporary folder for the length of the case.
  testsupport::ScopedEnv machine_root("BREVWIN_REGISTRY_MACHINE", machine.path().string());
  State().engine_folder = "C:\\TARQ\\";
  auto value = [](const char* key, const char* name) {
    char buffer[128] = {};
    Get_Machine_Registry_Value(key, name, "", sizeof buffer, buffer);
    return std::string(buffer);
  };
  Register_Viewer_Filters();
  // The engine folder is set with a trailing backslash, and the value is written without it.
  EXPECT_EQ(value("WYSIWYG\\General", "HOME"), "C:\\TARQ");
  EXPECT_EQ(value("WYSIWYG\\General", "KVERSION"), "61i6503");
  EXPECT_EQ(value("WYSIWYG\\DecorativeFontFaces", "Wingdings"), "1");
  EXPECT_EQ(value("WYSIWYG\\KVDOCVE", "210"), "htmsr.dll");
  EXPECT_EQ(value("WYSIWYG\\KVWKBVE", "81.2.0.9.0"), "l123sr.dll");
  EXPECT_EQ(value("WYSIWYG\\KVPICVE", "24"), "kpg31rdr.dll");
  EXPECT_EQ(value("WYSIWYG\\VAPI", "90.2.3"), "pic 127 kwvector.dll 2");
  EXPECT_EQ(value("WYSIWYG\\VAPI", "kvdocve.dll"), "kvDOCVIEW");

  // The first call left KVERSION at 61i6503, which is not the 61i6505 the check looks for, so the
  // second call writes everything again and replaces "changed".
  Set_Machine_Registry_Value("WYSIWYG\\KVDOCVE", "210", "changed");
  Register_Viewer_Filters();
  EXPECT_EQ(value("WYSIWYG\\KVDOCVE", "210"), "htmsr.dll");
  // With the version the check looks for, nothing is written.
  Set_Machine_Registry_Value("WYSIWYG\\General", "KVERSION", "61i6505");
  Set_Machine_Registry_Value("WYSIWYG\\KVDOCVE", "210", "changed");
  Register_Viewer_Filters();
  EXPECT_EQ(value("WYSIWYG\\KVDOCVE", "210"), "changed");
  // This case has no fixture to clear the folder for it.
  State().engine_folder.clear();
}

}  // namespace
}  // namespace brev::engine
