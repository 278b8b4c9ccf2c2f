// End to end: the engine indexes a generated PDF through the real PDF module
// and finds a word on two of its pages; the module, in this process with its
// browser, starts the real viewer program found through the file-type table,
// equips it with the real plug-in and sends it the engine's hits. The
// program's test control window shows what the viewer did.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <string>

#include "browse_test_support.h"
#include "engine/query/find/find.h"
#include "engine/readers/sources/pdf_module.h"
#include "forms/testing/harness.h"
#include "ipcstore/testing/private_session.h"
#include "module_test_support.h"
#include "paths/paths.h"
#include "pdf_fixture.h"
#include "pdfviewer/test_control.h"
#include "process/process.h"
#include "testsupport/temp_dir.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/winmsg.h"

#include "viewer_process_client.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;
using fennick::testing::Control;
using fennick::testing::Link;
using fennick::testing::Wait_Until;

constexpr std::int32_t kCommandPrint = 6;
constexpr std::int32_t kCommandCopyText = 12;

const auto* const kSession = ::testing::AddGlobalTestEnvironment(new ipcstore::testing::ProgramSessionEnvironment);

class ViewerEndToEnd : public testing::BrowseFixture {
 protected:
  void SetUp() override {
    testing::BrowseFixture::SetUp();
    testing::Use_Engine_Folder(LIBRARY_FOLDER);
    for (const char* folder : {"viewer/plug_ins", "print", "config/brevwin"}) fs::create_directories(root_ / folder);
    fs::copy_file(VIEWER_PROGRAM, root_ / "viewer/brevpdfview");
    // The viewer reaches the documents' drive through its own drive map.
    std::ofstream(root_ / "config/brevwin/drives.ini") << "[Drives]\nD=" << root_.path().string() << "\n";
    environment_.emplace_back("XDG_CONFIG_HOME", (root_ / "config").string());
    environment_.emplace_back("LD_LIBRARY_PATH", LIBRARY_FOLDER);
    environment_.emplace_back(std::string(pdfviewer::kTestSwitch), "1");
    environment_.emplace_back(std::string(pdfviewer::kTestPrintFolder), (root_ / "print").string());
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
      environment_.emplace_back("QT_QPA_PLATFORM", "offscreen");
    program_ = paths::ToWindows((root_ / "viewer/brevpdfview").string());
    ASSERT_TRUE(process::RegisterFileType(".pdf", "Brev.PdfDocument", program_));

    winmsg::WindowOptions host;
    host.class_name = "TestHost";
    host.proc = [](const winmsg::Message&) -> intptr_t { return 1; };
    host_ = winmsg::RegisterWindow(std::move(host));
    ASSERT_NE(host_, 0);
  }
  void TearDown() override {
    // The instance closes and unloads the module while the host's event loop
    // goes on and the viewer program stays open, as it does for users; the
    // user closes the viewer later.
    const std::int32_t pid =
        winmsg::WindowProcessId(winmsg::FindWindow(pdfviewer::kTestControlName, pdfviewer::kTestControlName));
    testing::BrowseFixture::TearDown();
    Unload_PDF_Module();
    harness_.reset();
    if (pid > 0) {
      kill(pid, SIGTERM);
      // Reaped once it ends, though the module that started it has gone.
      EXPECT_TRUE(Wait_Until([&] { return !fs::exists("/proc/" + std::to_string(pid)); }, 10000));
    }
    winmsg::DestroyWindow(host_);
    State().engine_folder.clear();
  }

  // Indexes one PDF whose first and third pages hold "zebra" and opens the
  // engine's first hit document; its handle.
  std::int16_t Find_Zebra() {
    Write("IDX/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nPDF DOCS\\*.PDF\r\n");
    vendral::testing::Write_Fixture_Pdf((root_ / "DOCS/REPORT.PDF").string(),
                                        {{{"alpha zebra beta"}, {"gamma delta"}, {"epsilon eta", "theta zebra iota"}},
                                         {{"Title", "Annual report"}},
                                         {}});
    Command("CREATE");
    EXPECT_EQ(Message_Area_Text(), "");
    Open_Database_Worker("D:\\IDX", false);
    EXPECT_EQ(Message_Area_Text(), "");
    Perform_Find_Query("zebra");
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char name[256] = {};
    const std::int16_t handle = Open_Document(1, 0, &lines, &format, name, buffer_);
    EXPECT_GE(handle, 2) << buffer_;
    return handle;
  }

  std::optional<forms::testing::Harness> harness_{std::in_place};
  std::list<testsupport::ScopedEnv> environment_;  // kept in place: not movable
  std::string program_;
  winmsg::HWND host_ = 0;
};

TEST_F(ViewerEndToEnd, TheViewerShowsTheEnginesHitsStepsCopiesPrintsAndForgetsTheDocument) {
  const std::int16_t document = Find_Zebra();
  const PdfModuleEntries& module = PDF_Module();
  std::uint8_t installed = 9;
  const std::int32_t viewer = module.PDF_Create_Viewer(host_, &installed);
  ASSERT_GT(viewer, 0);
  EXPECT_EQ(installed, 1);
  // The module equipped the viewer with its own copy of the plug-in.
  EXPECT_TRUE(fs::is_regular_file(root_ / "viewer/plug_ins/fennick.api"));

  std::uint8_t sent = 9, previous = 9, next = 9;
  ASSERT_EQ(module.PDF_Show_Document(viewer, document, &sent, &previous, &next), 1);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(next, 1);

  const std::string path = paths::ToWindows((root_ / "DOCS/REPORT.PDF").string());
  const std::string url = viewerlink::Path_To_Viewer_URL(path);
  ASSERT_EQ(Control("DOCUMENTS"), url + "\n");
  EXPECT_EQ(Control("SHOWN|" + url), "0");
  // Each highlighted word is the word the engine found.
  const std::string highlighted = Control("HIGHLIGHTED|" + url);
  EXPECT_EQ(std::count(highlighted.begin(), highlighted.end(), '\n'), 2) << highlighted;
  std::size_t begin = 0;
  for (std::size_t end; (end = highlighted.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = highlighted.substr(begin, end - begin);
    const std::string page = line.substr(0, line.find(':'));
    const int word = std::stoi(line.substr(line.find(':') + 1));
    const std::string words = Control("WORDS|" + url + "|" + page);
    std::size_t at = 0;
    for (int i = 0; i < word && at != std::string::npos; ++i) at = words.find('\n', at) + 1;
    EXPECT_EQ(words.substr(at, 6), "zebra ") << line << "\n" << words;
  }
  EXPECT_EQ(highlighted.substr(0, 2), "0:");
  EXPECT_EQ(highlighted.substr(highlighted.find('\n') + 1, 2), "2:");

  EXPECT_EQ(module.PDF_Nav_Next_Hit(viewer, &previous, &next), 1);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(Control("SHOWN|" + url), "2");

  EXPECT_EQ(Control("SELECT|" + url + "|2|3|2"), "1");
  EXPECT_EQ(module.PDF_Exec_Command(viewer, kCommandCopyText, 0, 0), 1);
  EXPECT_EQ(Control("CLIPBOARD"), "zebra iota");

  EXPECT_EQ(module.PDF_Exec_Command(viewer, kCommandPrint, 0, 0), 1);
  std::string printed;
  EXPECT_TRUE(Wait_Until([&] { return !(printed = Control("PRINTED")).empty(); }, 30000));
  EXPECT_EQ(printed.substr(0, url.size() + 3), url + "|3|");

  // Destroying the viewer makes the plug-in forget the document's hits.
  EXPECT_EQ(Link("NAVHIT|" + path + "|-1"), "SUCCESS|FALSE|TRUE");
  module.PDF_Destroy_Viewer(viewer);
  EXPECT_EQ(Link("NAVHIT|" + path + "|1"), "ERROR");
}

}  // namespace
}  // namespace brev::engine
