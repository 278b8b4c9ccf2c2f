// The module's viewer side against the fake viewer application, started
// through the file-type table of a test registry, and the fake engine.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <QPointer>
#include <QWidget>

#include "engine/frame/ext_module.h"
#include "fake_engine.h"
#include "forms/testing/harness.h"
#include "ipcstore/testing/private_session.h"
#include "paths/paths.h"
#include "pdfmodule/engine_entry_points.h"
#include "pdfmodule/highlight_xml.h"
#include "pdfmodule/plugin_request.h"
#include "pdfmodule/settings.h"
#include "pdfmodule/viewer_application.h"
#include "pdfmodule/viewer_table.h"
#include "process/process.h"
#include "registry/registry.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"
#include "versioninfo/versioninfo.h"
#include "viewerlink/viewer_link.h"

extern "C" {
// Declared by hand with C linkage, where symbol names carry no parameter types: a signature that
// drifts from the exported function would still link and go wrong only at run time.
std::int32_t PDF_Create_Viewer(std::int32_t host_window, std::uint8_t* installed);
std::int32_t PDF_Show_Document(std::int32_t viewer_window, std::int16_t document, std::uint8_t* sent,
                               std::uint8_t* has_previous, std::uint8_t* has_next);
std::int32_t PDF_Show_Unfound_Document(std::int32_t viewer_window, const char* path);
std::int32_t PDF_Nav_Next_Hit(std::int32_t viewer_window, std::uint8_t* has_previous, std::uint8_t* has_next);
std::int32_t PDF_Nav_Prev_Hit(std::int32_t viewer_window, std::uint8_t* has_previous, std::uint8_t* has_next);
std::int32_t PDF_Exec_Command(std::int32_t viewer_window, std::int32_t command, std::intptr_t, std::intptr_t);
void PDF_Destroy_Viewer(std::int32_t viewer_window);
std::int32_t PDF_Get_Acrobat_Path(char* destination, std::int32_t* length);
std::int32_t PDF_Install_Acrobat_PlugIn();
}

namespace brev::pdfmodule {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Registered while static objects are initialised, so it is in place before the tests run.
// googletest takes ownership of the environment, so nothing deletes it here.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ipcstore::testing::ProgramSessionEnvironment);

// Gives each test its own folder tree, registry and host window. Tests steer the fake viewer
// through files in the "viewer" folder ("replies", "mode", "navigate", "quit") and read what it
// received from "viewer.log" there.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path();
    for (const char* folder : {"viewer/plug_ins", "module", "docs", "config", "machine"}) {
      fs::create_directories(root_ / folder);
    }
    // The link gives the viewer program a path inside the test's own tree, so the viewer folder
    // derived from that path is the one holding "plug_ins" and the steering files.
    fs::create_symlink(FAKE_VIEWER, root_ / "viewer/brevpdfview");
    // Both variables must be set before the file type is registered below, so that the entry lands
    // in the test's registry.
    config_.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
    machine_.emplace("BREVWIN_REGISTRY_MACHINE", (root_ / "machine").string());
    ASSERT_TRUE(process::RegisterFileType(".pdf", "Brev.PdfDocument", Windows("viewer/brevpdfview")));
    WritePlugIn("module/fennick.api", "2.0.0.0", "module copy");
    // Drops the application path cached by the test before, whose folder is gone. It has to come
    // before Use_Module_Folder, because it forgets the module folder as well.
    Clear_Viewer_Paths();
    Use_Module_Folder((root_ / "module").string() + "/");
    // Timing is shared by the whole process and one test shortens it, so it is set anew for each
    // test.
    Link_Timing() = {3000, 3000, 5000, 20};

    // A null name yields a handle that searches the running program itself, which lets the entry
    // points resolve to the fake engine linked into the test.
    Bind_Engine_Entry_Points(dlopen(nullptr, RTLD_NOW));
    // Settings, the cached XML and the fake engine's hits and path are all global state that would
    // carry over from one test to the next.
    Settings() = PDF_Module_Settings();
    Cached_XML().Clear();
    fake_engine::hits.clear();
    fake_engine::path = Windows("docs/report.pdf");
    Write("docs/report.pdf", "%PDF report");
    Write("docs/other.pdf", "%PDF other");

    winmsg::WindowOptions host;
    host.class_name = "TestHost";
    // Records each message as number, wParam and data separated by spaces, for example "1500 0 "
    // followed by a path, so a test can compare whole messages as text.
    host.proc = [this](const winmsg::Message& m) -> intptr_t {
      host_messages_.push_back(std::to_string(m.msg) + " " + std::to_string(m.wParam) + " " + std::string(m.data));
      return 1;
    };
    host_ = winmsg::RegisterWindow(std::move(host));
    ASSERT_NE(host_, 0);
  }

  // The order matters: viewers are destroyed while the fake viewer still runs and can take their
  // last requests, and the host window goes only after the viewers created for it.
  void TearDown() override {
    for (std::int32_t viewer : viewers_) PDF_Destroy_Viewer(viewer);
    StopViewer();
    Bind_Engine_Entry_Points(nullptr);
    winmsg::DestroyWindow(host_);
    Clear_Viewer_Paths();
  }

  // Asks a running fake viewer to end and waits until it has.
  void StopViewer() {
    // The file stays behind after the viewer has ended. A test that wants to start the viewer
    // again must delete it first.
    Write("viewer/quit", "");
    // A failed ASSERT leaves only this helper; the calling test or TearDown carries on.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !process::IsProgramRunning(Windows("viewer/brevpdfview")); },
                                       std::chrono::seconds(10), std::chrono::milliseconds(20)));
  }
  std::string Windows(const std::string& relative) { return paths::ToWindows((root_ / relative).string()); }
  void Write(const std::string& relative, const std::string& text) { std::ofstream(root_ / relative) << text; }
  // A file that does not exist reads as an empty string, so ViewerLog is simply empty when the
  // viewer has never written one.
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Writes a file that carries just a version block. The description makes two copies of the same
  // version differ in their bytes, so comparing contents tells which copy is in place even when
  // both are 2.0.0.0.
  void WritePlugIn(const std::string& relative, const std::string& version, const std::string& description) {
    versioninfo::VersionDeclaration declaration;
    ASSERT_TRUE(versioninfo::ParseVersion(version, &declaration.file_version));
    declaration.translations = {{}};
    declaration.string_tables = {{{}, {{"FileDescription", description}}}};
    ASSERT_TRUE(versioninfo::WriteElfFileWithSection((root_ / relative).string(), versioninfo::kVersionSection,
                                                     versioninfo::BuildVersionBlock(declaration)));
  }
  std::vector<std::string> ViewerLog() {
    std::vector<std::string> lines;
    std::istringstream in(Read("viewer/viewer.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The flag starts at 9, a value that is neither true nor false, so a call that forgets to write
  // it is noticed. Successful viewers are recorded for TearDown.
  std::int32_t NewViewer() {
    std::uint8_t installed = 9;
    std::int32_t viewer = PDF_Create_Viewer(host_, &installed);
    EXPECT_GT(viewer, 0);
    EXPECT_EQ(installed, 1);
    if (viewer > 0) viewers_.push_back(viewer);
    return viewer;
  }
  std::string Url(const std::string& relative) { return viewerlink::Path_To_Viewer_URL(Windows(relative)); }

  // Members are destroyed in reverse order, so the environment overrides below end before the
  // temporary folder they point into is removed.
  forms::testing::Harness harness_;
  testsupport::TempDir dir_;
  fs::path root_;
  // Optional because the values depend on root_, which is known only once SetUp runs.
  std::optional<testsupport::ScopedEnv> config_;
  std::optional<testsupport::ScopedEnv> machine_;
  winmsg::HWND host_ = 0;
  std::vector<std::string> host_messages_;
  // Viewers that TearDown still has to destroy. A test that destroys one itself must take it out
  // of this list.
  std::vector<std::int32_t> viewers_;
};

TEST_F(ViewerTest, CreationInstallsAnOlderPlugInAndKeepsAnEqualOrNewerOne) {
  WritePlugIn("viewer/plug_ins/fennick.api", "1.0.0.0", "older copy");
  std::int32_t first = NewViewer();
  EXPECT_EQ(Read("viewer/plug_ins/fennick.api"), Read("module/fennick.api"));
  EXPECT_EQ(File_Version((root_ / "viewer/plug_ins/fennick.api").string()), 0x0002000000000000u);
  EXPECT_FALSE(process::IsProgramRunning(Windows("viewer/brevpdfview")));  // creating starts nothing

  // The equal and the newer version must both survive byte for byte. NewViewer still expects
  // installed to be 1, since the flag means that a good enough copy is present, not that one was
  // copied.
  for (const char* version : {"2.0.0.0", "3.1.0.0"}) {
    WritePlugIn("viewer/plug_ins/fennick.api", version, "installed copy");
    const std::string installed = Read("viewer/plug_ins/fennick.api");
    NewViewer();
    EXPECT_EQ(Read("viewer/plug_ins/fennick.api"), installed) << version;
  }
  // The first viewer and the two from the loop, all still open.
  EXPECT_EQ(Viewer_Slot_Count(), 3);
  PDF_Destroy_Viewer(first);
  viewers_.erase(viewers_.begin());
  NewViewer();
  EXPECT_EQ(Viewer_Slot_Count(), 3);  // the freed slot is taken again
  PDF_Destroy_Viewer(12345);          // names no viewer

  // No copy without a plug-in folder: no viewer either.
  fs::remove_all(root_ / "viewer/plug_ins");
  // With the folder gone there is no installed version to compare, so a copy is attempted, and it
  // fails because its temporary file cannot be created in a folder that does not exist.
  WritePlugIn("module/fennick.api", "9.0.0.0", "newest copy");
  std::uint8_t installed = 9;
  EXPECT_EQ(PDF_Create_Viewer(host_, &installed), -1);
  EXPECT_EQ(installed, 0);
  EXPECT_EQ(PDF_Install_Acrobat_PlugIn(), 0);
  fs::create_directories(root_ / "viewer/plug_ins");
  EXPECT_EQ(PDF_Install_Acrobat_PlugIn(), 1);
  EXPECT_EQ(Read("viewer/plug_ins/fennick.api"), Read("module/fennick.api"));
  // Exactly one entry shows that the temporary file used for copying was renamed into place and
  // not left beside the plug-in.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "viewer/plug_ins"), fs::directory_iterator()), 1);
}

TEST_F(ViewerTest, TheViewerFolderComesBackByTheTwoCallProtocol) {
  const std::string folder = Windows("viewer") + "\\";
  // A null destination asks for the size needed, which counts the terminating null: the folder's
  // length plus one.
  std::int32_t length = 0;
  ASSERT_EQ(PDF_Get_Acrobat_Path(nullptr, &length), 1);
  EXPECT_EQ(length, static_cast<std::int32_t>(folder.size() + 1));
  // The buffer is larger than needed and filled with '#', so a write beyond the permitted length
  // would show.
  std::string destination(folder.size() + 4, '#');
  // One byte short, with room for the text but not for its null: the call fails and must leave the
  // buffer untouched.
  length = static_cast<std::int32_t>(folder.size());
  EXPECT_EQ(PDF_Get_Acrobat_Path(destination.data(), &length), 0);
  EXPECT_EQ(destination, std::string(folder.size() + 4, '#'));
  length = static_cast<std::int32_t>(folder.size() + 1);
  EXPECT_EQ(PDF_Get_Acrobat_Path(destination.data(), &length), 1);
  // The folder, its null and then an untouched '#': exactly the announced number of bytes was
  // written.
  EXPECT_EQ(destination.substr(0, folder.size() + 2), folder + '\0' + '#');

  // Without a program for ".pdf" there is no folder.
  registry::DeleteKey(registry::Root::User, "Software\\Classes\\.pdf");
  // Without this the cached application path would still answer, although its registry entry is
  // gone.
  Clear_Viewer_Paths();
  EXPECT_EQ(PDF_Get_Acrobat_Path(nullptr, &length), 0);
}

TEST_F(ViewerTest, AShowSendsTheLocatedHitsAndDropsThoseOfTheDocumentBefore) {
  Settings().Metadata_Page_Enabled = true;  // engine page 1 is the viewer's page 0
  Settings().Engine_Version = 7;
  // With the metadata page on, the hit on page 1 is sent as 0|12 and the one on page 3 as 2|0. The
  // hit on page 0 lies on the metadata page itself, which the viewer does not have, and is left
  // out.
  fake_engine::hits = {{1, 12, 300, 1}, {0, 3, 300, 2}, {3, 0, 300, 3}};
  // Replies are used in the order of the requests: the first SHOWHITS gets the flags TRUE and
  // FALSE, the REMOVE gets SUCCESS and the second SHOWHITS gets ERROR.
  Write("viewer/replies", "SUCCESS|TRUE|FALSE\nSUCCESS\nERROR\n");
  std::int32_t viewer = NewViewer();
  // The window stays hidden until a show has succeeded.
  EXPECT_FALSE(Find_Viewer_Form(viewer)->isVisible());

  std::uint8_t sent = 9, previous = 9, next = 9;
  EXPECT_EQ(PDF_Show_Document(viewer, fake_engine::kDocument, &sent, &previous, &next), 1);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(next, 0);
  EXPECT_TRUE(Find_Viewer_Form(viewer)->isVisible());
  EXPECT_TRUE(process::IsProgramRunning(Windows("viewer/brevpdfview")));  // started for the show

  // The next document: its reply fails, the show itself does not.
  fake_engine::path = Windows("docs/other.pdf");
  fake_engine::hits.clear();
  EXPECT_EQ(PDF_Show_Document(viewer, fake_engine::kDocument, &sent, &previous, &next), 1);
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(next, 0);
  // The new document is opened before the old one's hits are removed, and a SHOWHITS request goes
  // out even when there are no hits to list.
  EXPECT_EQ(ViewerLog(), (std::vector<std::string>{
                             "OPEN " + Url("docs/report.pdf") + " %PDF report",
                             "REQ SHOWHITS|" + Windows("docs/report.pdf") + "|0|12|2|0",
                             "OPEN " + Url("docs/other.pdf") + " %PDF other",
                             "REQ REMOVE|" + Windows("docs/report.pdf"),
                             "REQ SHOWHITS|" + Windows("docs/other.pdf"),
                         }));
  EXPECT_EQ(PDF_Show_Document(viewer, 31, &sent, &previous, &next), 0);  // the engine knows no such document
  EXPECT_EQ(PDF_Show_Document(viewer + 1, fake_engine::kDocument, &sent, &previous, &next), 0);
  // Documents shown by the host itself are not reported back to it.
  EXPECT_TRUE(host_messages_.empty());
}

TEST_F(ViewerTest, HitStepsCommandsAndDestroySpeakForTheCurrentDocument) {
  // In order of use: SHOWHITS, NAVHIT 1, NAVHIT -1, PRINT, COPYTEXT, REMOVE. The second reply
  // mixes upper and lower case to show that case does not matter.
  Write("viewer/replies", "SUCCESS|FALSE|TRUE\nsuccess|TRUE|false\nERROR\nSUCCESS\nERROR\nSUCCESS\n");
  std::int32_t viewer = NewViewer();
  std::uint8_t previous = 0, next = 0, sent = 0;
  std::uint8_t unchanged = 0;
  EXPECT_EQ(PDF_Exec_Command(viewer, 6, 0, 0), 0);  // nothing shown yet: nothing is sent
  EXPECT_EQ(PDF_Nav_Next_Hit(viewer, &previous, &unchanged), 0);
  ASSERT_EQ(PDF_Show_Document(viewer, fake_engine::kDocument, &sent, &previous, &next), 1);
  EXPECT_EQ(next, 1);

  EXPECT_EQ(PDF_Nav_Next_Hit(viewer, &previous, &next), 1);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(next, 0);
  // Both are set to 1 so that a failed step which cleared them would be caught.
  previous = next = 1;
  EXPECT_EQ(PDF_Nav_Prev_Hit(viewer, &previous, &next), 0);  // "ERROR" keeps the flags
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(next, 1);
  // Command 6 sends PRINT and returns 1 for its SUCCESS. The two commands after it both return 0,
  // but the log holds just one more request, COPYTEXT, which was answered with ERROR; the other
  // command sends nothing.
  EXPECT_EQ(PDF_Exec_Command(viewer, 6, 0, 0), 1);
  EXPECT_EQ(PDF_Exec_Command(viewer, 12, 0, 0), 0);
  EXPECT_EQ(PDF_Exec_Command(viewer, 7, 0, 0), 0);
  EXPECT_EQ(PDF_Exec_Command(viewer + 1, 6, 0, 0), 0);
  EXPECT_FALSE(Find_Viewer_Form(viewer)->Unload());  // only the host closes the borderless window
  PDF_Destroy_Viewer(viewer);
  viewers_.clear();
  EXPECT_EQ(Find_Viewer_Form(viewer), nullptr);
  const std::string path = Windows("docs/report.pdf");
  // The last entry comes from destroying the viewer, which withdraws the hits of the document
  // still shown.
  EXPECT_EQ(ViewerLog(), (std::vector<std::string>{"OPEN " + Url("docs/report.pdf") + " %PDF report",
                                                   "REQ SHOWHITS|" + path, "REQ NAVHIT|" + path + "|1",
                                                   "REQ NAVHIT|" + path + "|-1", "REQ PRINT|" + path,
                                                   "REQ COPYTEXT|" + path, "REQ REMOVE|" + path}));
}

// When the library goes, its windows go first: one destroyed (its deletion
// still waiting for the event loop) and one the host left open.
TEST_F(ViewerTest, UnloadingClosesTheViewersLeftOpenAndDeletesEveryWindowAtOnce) {
  Write("viewer/replies", "SUCCESS\nSUCCESS\n");
  const std::int32_t destroyed = NewViewer();
  const std::int32_t open = NewViewer();
  std::uint8_t sent = 0, previous = 0, next = 0;
  ASSERT_EQ(PDF_Show_Document(open, fake_engine::kDocument, &sent, &previous, &next), 1);
  // A QPointer turns null when its widget is deleted, so the test can watch both deletions without
  // touching freed memory.
  QPointer<QWidget> destroyed_window = Find_Viewer_Form(destroyed);
  QPointer<QWidget> open_window = Find_Viewer_Form(open);
  PDF_Destroy_Viewer(destroyed);
  ASSERT_FALSE(destroyed_window.isNull());  // deleted later, by the event loop
  viewers_.clear();

  // No event loop runs between this call and the checks, so null pointers afterwards prove that
  // the windows were deleted inside the call.
  Close_All_Viewers();
  EXPECT_TRUE(destroyed_window.isNull());
  EXPECT_TRUE(open_window.isNull());
  EXPECT_EQ(Find_Viewer_Form(open), nullptr);
  const std::string path = Windows("docs/report.pdf");
  // A single REMOVE, because the viewer destroyed earlier had never shown a document.
  EXPECT_EQ(ViewerLog(), (std::vector<std::string>{"OPEN " + Url("docs/report.pdf") + " %PDF report",
                                                   "REQ SHOWHITS|" + path, "REQ REMOVE|" + path}));
}

TEST_F(ViewerTest, ALinkTheUserFollowsTellsTheHostWindow) {
  Settings().Navigation_Message = 1500;
  const std::string link = Url("docs/other.pdf");
  // The link is given without the suffix that Path_To_Viewer_URL appends, so it differs from the
  // addresses the module builds itself, yet must still lead to the same file.
  Write("viewer/navigate", link.substr(0, link.size() - viewerlink::kViewerUrlSuffix.size()));
  std::int32_t viewer = NewViewer();
  ASSERT_EQ(PDF_Show_Unfound_Document(viewer, Windows("docs/report.pdf").c_str()), 1);
  // Events have to be processed while waiting, or the notice would never reach the host window. A
  // timeout is not checked here; the comparison below then fails.
  testsupport::WaitUntil([&] {
    harness_.Process();
    return !host_messages_.empty();
  }, std::chrono::seconds(5));
  EXPECT_EQ(host_messages_, std::vector<std::string>{"1500 0 " + Windows("docs/other.pdf")});
  EXPECT_EQ(Find_Viewer_Form(viewer)->CurrentPath, Windows("docs/other.pdf"));
  std::vector<std::string> log = ViewerLog();
  ASSERT_EQ(log.size(), 2u);  // no hits sent for a document shown without them
  // The 10 characters cut off are the length of the viewer URL suffix: the address is logged just
  // as the link gave it.
  EXPECT_EQ(log[1], "OPEN " + link.substr(0, link.size() - 10) + " %PDF other");
}

TEST_F(ViewerTest, AnUnreachableOrSilentViewerFailsTheShowInTime) {
  std::int32_t viewer = NewViewer();
  // One path names no file, the other an existing file that is not a PDF.
  for (const std::string& path : {Windows("docs/missing.pdf"), Windows("docs/report.txt")}) {
    Write("docs/report.txt", "text");
    EXPECT_EQ(PDF_Show_Unfound_Document(viewer, path.c_str()), 0) << path;
  }
  EXPECT_FALSE(process::IsProgramRunning(Windows("viewer/brevpdfview")));  // refused before any navigation

  // Started, but its plug-in never makes the link: five attempts pausing 1 to 4 units.
  Write("viewer/mode", "nolink");
  auto start = Clock::now();
  EXPECT_EQ(PDF_Show_Unfound_Document(viewer, Windows("docs/report.pdf").c_str()), 0);
  // Four pauses of 1, 2, 3 and 4 units lie between five attempts: 10 units of 20 ms, so at least
  // 200 ms.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(10 * 20));
  EXPECT_TRUE(process::IsProgramRunning(Windows("viewer/brevpdfview")));
  StopViewer();
  // Left in place, it would tell the next viewer to end as well.
  fs::remove(root_ / "viewer/quit");

  // Reachable, but it never reports the document opened.
  Write("viewer/mode", "silent");
  // Shortened so that the failing wait costs the test 300 ms.
  Link_Timing().event_wait_ms = 300;
  start = Clock::now();
  EXPECT_EQ(PDF_Show_Unfound_Document(viewer, Windows("docs/report.pdf").c_str()), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  ASSERT_FALSE(ViewerLog().empty());
  EXPECT_EQ(ViewerLog().back(), "OPEN " + Url("docs/report.pdf") + " %PDF report");  // it got as far as the wait
  EXPECT_FALSE(Find_Viewer_Form(viewer)->isVisible());
}

TEST_F(ViewerTest, RepliesNeverReadPastTheTransferAreaAndAGoneViewerAnswersNothing) {
  Write("viewer/mode", "overlong");
  ASSERT_TRUE(Start_Viewer_Application());
  auto request = std::make_unique<TPlugInRequest>();
  // A request that found no link window is replaced by a new one on each round, until the plug-in
  // of the freshly started viewer has made its window.
  testsupport::WaitUntil([&] {
    if (request->LinkWindow() != 0) return true;
    request = std::make_unique<TPlugInRequest>();
    return false;
  }, std::chrono::seconds(5), std::chrono::milliseconds(20));
  ASSERT_TRUE(request->Connect());
  ASSERT_TRUE(request->HasTransferArea());
  std::string reply = request->Exchange("PRINT|" + Windows("docs/report.pdf"));
  // The reply fills the whole transfer area, so reading stopped at its end and not at a
  // terminator.
  EXPECT_EQ(reply.size(), viewerlink::kTransferAreaSize);
  EXPECT_EQ(reply.substr(0, 7), "SUCCESS");

  StopViewer();
  auto start = Clock::now();
  EXPECT_EQ(request->Exchange("PRINT|" + Windows("docs/report.pdf")), "");  // its window went with it
  // The answer must come from noticing that the window is gone; waiting out a timeout would take
  // longer than this.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST_F(ViewerTest, TheProtocolServesOnlyExistingPdfFiles) {
  Write("docs/UPPER.PDF", "%PDF upper");
  Write("docs/notes.txt", "notes");
  // Runs one address through the protocol handler and returns the body, with the content type and
  // file name in the two out parameters.
  auto serve = [](const std::string& url, std::string* type, std::string* file_name) {
    TProtocolRequest request(urlmoniker::Widen(url), nullptr, nullptr);
    TProtocolResponse response;
    Serve_Viewer_Document(request, response);
    *type = response.ContentType;
    *file_name = response.FileName;
    std::string content(static_cast<std::size_t>(response.Content().Size()), '\0');
    // Reading starts at the stream's current position, so it is moved back to the beginning first.
    response.Content().Seek(0, urlmoniker::STREAM_SEEK_SET);
    response.Content().Read(content.data(), content.size());
    return content;
  };
  std::string type, file_name;
  // The extension is matched without regard to case.
  EXPECT_EQ(serve(Url("docs/UPPER.PDF"), &type, &file_name), "%PDF upper");
  EXPECT_EQ(type, "application/pdf");
  EXPECT_EQ(file_name, Windows("docs/UPPER.PDF"));

  // The escapes %3C and %3E decode to angle brackets. The error page must show them as HTML
  // entities in both the path and the address, or they would be taken for markup.
  const std::string missing = "pdf://localhost/C:/a%3Cb%3E.pdf";
  EXPECT_EQ(serve(missing, &type, &file_name),
            "<html><body><h1>Error loading document</h1><b>C:\\a&lt;b&gt;.pdf</b> (pdf://localhost/C:/a&lt;b&gt;.pdf) "
            "not found</body></html>");
  EXPECT_EQ(type, "text/html");
  EXPECT_EQ(file_name, "");
  EXPECT_EQ(serve(Url("docs/notes.txt"), &type, &file_name).substr(0, 12), "<html><body>");
  // A folder exists but is no file, so it gets the error page too.
  EXPECT_EQ(serve(Url("docs"), &type, &file_name).substr(0, 12), "<html><body>");
}

}  // namespace
}  // namespace brev::pdfmodule
