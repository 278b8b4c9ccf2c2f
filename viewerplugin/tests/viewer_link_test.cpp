// The real fennick.api in the viewer host: loaded from a plug_ins folder, its
// export list and dependencies, and the viewer link served from the host's
// main thread to this process and to a second one.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>

#include "testsupport/fresh_process.h"
#include "viewer_fixture.h"

namespace brev::fennick {
namespace {

using namespace testing;

// Runs the command through the shell and gathers its standard output in pieces of up to 511 bytes.
// A pipe that can't be opened gives "", and the exit status is dropped, so callers judge a command
// only by the text it printed.
std::string Command_Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// The tests share one running host, so what outlasts a document carries over from test to test:
// clipboard, print jobs, shown alerts. That is why they count from a size taken beforehand or look
// at the last entry. Documents don't carry over, and each test gets a fresh fixture object with
// its own handle.
class ViewerLink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Start_Viewer creates the QApplication, of which a process can hold only one, so a set Env()
    // must end the setup here.
    if (Env()) return;
    Start_Viewer([](const std::string& folder) {
      const std::filesystem::path plug_ins = std::filesystem::path(folder) / "plug_ins";
      std::filesystem::create_directories(plug_ins);
      std::filesystem::copy_file(FENNICK_API, plug_ins / "fennick.api");
      // A library that is no plug-in is passed over.
      std::filesystem::copy_file(NOT_A_PLUGIN, plug_ins / "aaa.api");
      // Two .api files lie in the folder, and the count is 1 because only the real plug-in loads.
      ASSERT_EQ(pdfviewer::Load_Plugins(plug_ins.string()), 1);
    });
  }
  // Closes by the host's own list and not by document_, so a document opened without Open is
  // closed too.
  void TearDown() override { Close_All_Documents(); }

  // Returns the Windows path, which is the name the link requests use, and leaves the handle in
  // document_ for checks made directly on the host. The handle is checked with EXPECT because
  // ASSERT can't be used in a function that returns a value.
  std::string Open(const std::string& name, const vendral::testing::Fixture_Pdf& pdf = Three_Pages()) {
    std::string path;
    document_ = Open_Fixture(name, pdf, &path);
    EXPECT_NE(document_, 0);
    return path;
  }
  std::string Last_Highlight() const {
    const auto texts = pdfviewer::Highlight_Texts(document_);
    return texts.empty() ? "" : texts.back();
  }

  Handle document_ = 0;
};

// The third column of nm's listing is the symbol name, so equality with one line means one export
// and no more. readelf's NEEDED entries are direct dependencies only: a library reached through
// another library would not show up here.
TEST_F(ViewerLink, PluginFileExportsOnlyItsEntryAndLinksNoneOfTheSystemsLibraries) {
  EXPECT_EQ(Command_Output("nm -D --defined-only " FENNICK_API " | awk '{print $3}'"), "PlugInMain\n");
  const std::string needed = Command_Output("readelf -d " FENNICK_API " | grep NEEDED");
  EXPECT_NE(needed.find("libbrevwinmsg.so"), std::string::npos);
  for (const char* library : {"libombrel", "libpemrick", "libvendral", "libQt", "libbrevforms", "libbrantel"})
    EXPECT_EQ(needed.find(library), std::string::npos) << library;
}

// A hit is a pair of page and character position. On page 2, position 6 is where "iota" starts and
// 11 where "kappa" starts, so the highlighted pairs of page and word index are {2, 1} and {2, 2}.
// The later NAVHIT with step 0 gives two FALSE flags because page 2 is both the first and the last
// page with hits.
TEST_F(ViewerLink, ShowHitsHighlightsTheWordsAndShowsTheFirstHitsPage) {
  const std::string path = Open("main.pdf");
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|2|6|2|11"), "SUCCESS|TRUE|TRUE");  // flags of the page shown before
  EXPECT_EQ(pdfviewer::Shown_Page(document_), 2);
  EXPECT_EQ(pdfviewer::Highlighted_Words(document_),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {2, 2}}));
  EXPECT_EQ(Reply("NAVHIT|" + path + "|0"), "SUCCESS|FALSE|FALSE");
}

TEST_F(ViewerLink, RequestsAsThePartsTellThem) {
  const std::string path = Open("protocol.pdf");
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  EXPECT_EQ(Reply("showhits|" + lower + "|0|6"), "SUCCESS|FALSE|FALSE");
  // A request without hits still succeeds and sets a highlight text with no loc lines.
  EXPECT_EQ(Reply("SHOWHITS|" + path), "SUCCESS|FALSE|FALSE");
  EXPECT_EQ(Last_Highlight(), "<XML>\n<Body units=characters>\n<Highlight>\n</Highlight>\n</Body>\n</XML>\n");

  // The list of hits ends at the first pair that can't be read, and later pairs are dropped even
  // when well formed. In the first case 2|-1 stops the reading, so 3|7 is lost; it isn't lost for
  // lying past the last page, since the final case keeps page 9 in a document of three pages. A
  // page without a position is dropped as well, and so is a number beyond 32 bits.
  struct HitCase {
    const char* fields;
    const char* kept;  // the loc lines the highlight text keeps
  } hit_cases[] = {
      {"|1|5|2|-1|3|7", "<loc pg=1 pos=5 len=1>\n"},
      {"|0|6|2a|0|2|0", "<loc pg=0 pos=6 len=1>\n"},
      {"|0|6|2", "<loc pg=0 pos=6 len=1>\n"},
      {"|0|6|+2|0", "<loc pg=0 pos=6 len=1>\n"},
      {"|0|6| 2|0", "<loc pg=0 pos=6 len=1>\n"},
      {"|0|6|-|0", "<loc pg=0 pos=6 len=1>\n<loc pg=0 pos=0 len=1>\n"},  // "-" alone reads as 0
      {"|0|6|12345678901|0", "<loc pg=0 pos=6 len=1>\n"},
      {"|0|6|9|65536", "<loc pg=0 pos=6 len=1>\n<loc pg=9 pos=65536 len=1>\n"},
  };
  for (const HitCase& c : hit_cases) {
    const std::string reply = Reply("SHOWHITS|" + path + c.fields);
    // Only the first eight characters are compared, because the two flags after them are not the
    // point of these cases.
    EXPECT_EQ(reply.substr(0, 8), "SUCCESS|") << c.fields;
    EXPECT_EQ(Last_Highlight(), std::string("<XML>\n<Body units=characters>\n<Highlight>\n") + c.kept +
                                    "</Highlight>\n</Body>\n</XML>\n")
        << c.fields;
  }

  // The hits were stored under the path as written and are removed under its lower-case form. The
  // second REMOVE then fails, which shows that both spellings name the same entry.
  EXPECT_EQ(Reply("REMOVE|" + lower), "SUCCESS");
  EXPECT_EQ(Reply("REMOVE|" + path), "ERROR");
  EXPECT_EQ(Reply("NAVHIT|" + path + "|1"), "ERROR");  // open, but no hits were shown
  EXPECT_EQ(Reply("NAVHIT|"), "ERROR");
  EXPECT_EQ(Reply("PRINT|C:\\not\\open.pdf"), "ERROR");
  EXPECT_EQ(Reply("COPYTEXT|C:\\not\\open.pdf"), "ERROR");
  EXPECT_EQ(Reply("COPYTEXT|" + path), "ERROR");  // nothing selected
  EXPECT_EQ(Reply("PRINT|" + pdfviewer::Document_Title(document_)), "ERROR");  // a title is no path
}

// Pages 0 and 2 have hits and page 1 has none, so a step of 1 from page 0 lands on page 2. The
// first flag tells of an earlier page with hits, the second of a later one. A step that is missing
// or no whole number, such as "1.5", counts as 0 and leaves the page as it is; a step past either
// end stays there and still succeeds.
TEST_F(ViewerLink, NavHitStepsBetweenPagesWithHits) {
  const std::string path = Open("steps.pdf");
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|0|0|0|6|2|6"), "SUCCESS|FALSE|TRUE");
  for (const char* step : {"", "|", "|x", "|0", "|1.5"})
    EXPECT_EQ(Reply("NAVHIT|" + path + step), "SUCCESS|FALSE|TRUE") << step;
  EXPECT_EQ(Reply("NAVHIT|" + path + "|1"), "SUCCESS|TRUE|FALSE");
  EXPECT_EQ(pdfviewer::Shown_Page(document_), 2);
  EXPECT_EQ(Reply("NAVHIT|" + path + "|1"), "SUCCESS|TRUE|FALSE");  // already on the last page with hits
  EXPECT_EQ(Reply("NAVHIT|" + path + "|-1"), "SUCCESS|FALSE|TRUE");
  EXPECT_EQ(pdfviewer::Shown_Page(document_), 0);
  EXPECT_EQ(Reply("NAVHIT|" + path + "|-1"), "SUCCESS|FALSE|TRUE");
}

TEST_F(ViewerLink, UnknownRequestsGetAnEmptyReplyAndLeaveTheAreaAlone) {
  auto area = winmsg::SharedMapping::Open(viewerlink::kLinkMappingName);
  ASSERT_NE(area, nullptr);
  // The requests are an empty one, a command cut short, bytes that are no text, a command the link
  // doesn't know and a known command with a letter too many.
  for (const std::string& request : {std::string(), std::string("SHOWHIT|x"), std::string("\x01\xFF|\x7F", 4),
                                    std::string("LIST"), std::string("REMOVEX|a")}) {
    // The filler goes in behind the place of the request before the exchange, because Exchange
    // copies only the request's own bytes. Whatever differs from it afterwards was written by the
    // link.
    std::memset(area->data() + request.size(), 'z', 64);
    const Exchange_Result result = Exchange(request);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(std::string(area->data(), request.size()), request);
    EXPECT_EQ(std::string(area->data() + request.size(), 64), std::string(64, 'z'));
  }
  // A reply overwrites only its own bytes, with no NUL after it.
  std::memset(area->data(), 'q', 64);
  EXPECT_EQ(Reply("REMOVE|nothing"), "ERROR");
  // The request has 14 bytes. "ERROR" replaces the first five, "REMOV", so "E|nothing" stays,
  // followed by six of the q bytes: 20 in all.
  EXPECT_EQ(std::string(area->data(), 20), "ERRORE|nothingqqqqqq");
}

// The message is sent by hand because Exchange would cut the length to the area's size. The
// request fills the area exactly: 7 bytes of "REMOVE|" and the rest path.
TEST_F(ViewerLink, StatedLengthsBeyondTheAreaAreCut) {
  auto area = winmsg::SharedMapping::Open(viewerlink::kLinkMappingName);
  ASSERT_NE(area, nullptr);
  const std::string request = "REMOVE|" + std::string(viewerlink::kTransferAreaSize - 7, 'p');
  std::memcpy(area->data(), request.data(), request.size());
  const winmsg::HWND window = winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName);
  for (std::intptr_t length : {std::intptr_t{1} << 40, std::intptr_t{-5}}) {
    winmsg::COPYDATASTRUCT data{static_cast<std::uintptr_t>(length), 0, nullptr};
    const std::intptr_t count =
        winmsg::SendMessage(window, winmsg::WM_COPYDATA, 0, reinterpret_cast<std::intptr_t>(&data));
    EXPECT_EQ(count, length > 0 ? 5 : 0);  // "ERROR" for the whole area, nothing for a negative length
    // The reply has overwritten the start of the request, so it is put back before the next length
    // is tried.
    std::memcpy(area->data(), request.data(), 8);
  }
}

// The open that fails comes first: it must return 0 and leave the event unsignalled, which could
// not be told apart after a successful one. The event handle is taken before any document opens,
// and the last wait begins only once Open has returned.
TEST_F(ViewerLink, EventIsPulsedWhenADocumentHasOpened) {
  EXPECT_EQ(pdfviewer::Registered_Notifications(), std::vector<std::int32_t>{4});  // a document finished opening
  auto event = winmsg::NamedEvent::Open(viewerlink::kLinkEventName);
  ASSERT_NE(event, nullptr);
  std::string error;
  EXPECT_EQ(pdfviewer::Open_Document("pdf://localhost/Z:/nothing.pdf", Env()->Path("nothing.pdf"), &error), 0);
  EXPECT_FALSE(event->Wait(50));
  Open("opened.pdf");
  EXPECT_TRUE(event->Wait(1000));
}

TEST_F(ViewerLink, CopyTextHasTheViewerCopyTheSelectedWords) {
  const std::string path = Open("copy.pdf");
  // A known text goes onto the clipboard first, so the later comparison can't pass on something
  // left there earlier.
  QGuiApplication::clipboard()->setText("before");
  // Page 0, first word 3, two words: words are counted across the page's lines, so this is "delta
  // epsilon" on the second line.
  ASSERT_TRUE(pdfviewer::Select_Words(document_, 0, 3, 2));
  EXPECT_EQ(Reply("COPYTEXT|" + path), "SUCCESS");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "delta epsilon");
  pdfviewer::Clear_Selection(document_);
  EXPECT_EQ(Reply("COPYTEXT|" + path), "ERROR");
}

TEST_F(ViewerLink, DocumentThatForbidsCopyingIsNeitherNavigatedNorCopied) {
  const std::string plain = Env()->Path("plain.pdf");
  const std::string posix = Env()->Path("forbidden.pdf");
  vendral::testing::Write_Fixture_Pdf(plain, Three_Pages());
  // qpdf has to be on the search path; it writes a copy of the plain file in which text extraction
  // is not allowed. Open can't be used for it, since that would write an ordinary fixture under
  // the name.
  ASSERT_EQ(std::system(("qpdf --encrypt '' owner 256 --extract=n -- '" + plain + "' '" + posix + "'").c_str()), 0);
  const std::string path = Windows_Path(posix);
  document_ = pdfviewer::Open_Document(viewerlink::Path_To_Viewer_URL(path), posix);
  ASSERT_NE(document_, 0);
  // The hits are still highlighted, but neither this request nor NAVHIT may move the page, and
  // both flags stay FALSE.
  EXPECT_EQ(Reply("SHOWHITS|" + path + "|2|6"), "SUCCESS|FALSE|FALSE");
  EXPECT_EQ(Last_Highlight(), "<XML>\n<Body units=characters>\n<Highlight>\n<loc pg=2 pos=6 len=1>\n"
                              "</Highlight>\n</Body>\n</XML>\n");
  EXPECT_EQ(pdfviewer::Shown_Page(document_), 0);  // the view is not moved
  EXPECT_EQ(Reply("NAVHIT|" + path + "|1"), "SUCCESS|FALSE|FALSE");
  EXPECT_EQ(pdfviewer::Shown_Page(document_), 0);
  // The selection itself works in such a document, so the ERROR that follows comes from the
  // copying right and not from an empty selection.
  ASSERT_TRUE(pdfviewer::Select_Words(document_, 0, 0, 2));
  EXPECT_EQ(Reply("COPYTEXT|" + path), "ERROR");
}

TEST_F(ViewerLink, PrintIsAnsweredAtOnceAndPrintedLaterOnTheMainThread) {
  const std::string path = Open("print.pdf");
  // Jobs of earlier tests stay in the list, so this test looks only at entries from this index on.
  const std::size_t before = pdfviewer::Printed_Jobs().size();
  EXPECT_EQ(Reply("PRINT|" + path), "SUCCESS");
  EXPECT_EQ(Reply("PRINT|" + path), "SUCCESS");
  EXPECT_EQ(pdfviewer::Printed_Jobs().size(), before);  // nothing printed while the request was served
  // The jobs need the main thread's event loop, which this test has to run itself. The limit of 20
  // seconds keeps a lost job from hanging the suite.
  QElapsedTimer timer;
  timer.start();
  while (pdfviewer::Printed_Jobs().size() < before + 2 && timer.elapsed() < 20000) Run_Pending_Events();
  const auto jobs = pdfviewer::Printed_Jobs();
  ASSERT_EQ(jobs.size(), before + 2);
  for (std::size_t i = before; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].pages, 3);
    EXPECT_EQ(jobs[i].title, pdfviewer::Document_Title(document_));
    EXPECT_GT(std::filesystem::file_size(jobs[i].output), 1000u);
  }
}

TEST_F(ViewerLink, AboutItemShowsThePluginFilesVersionBlock) {
  ASSERT_TRUE(pdfviewer::Pick_Menu_Item("TARQ:About"));
  // Scripted alerts are recorded, and the newest is the last. The text comes from the plug-in
  // file's version data, so a new version number there has to be matched here.
  const auto alerts = pdfviewer::Alerts_Shown();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().message,
            "File version: 4.2.0.1\nDescription: Records search viewer link\n"
            "Copyright: Copyright (C) the records search system's makers");
}

TEST_F(ViewerLink, SecondProcessIsServedFromTheViewersMainThread) {
  const std::string path = Open("remote.pdf");
  // The client prints a line per request with the reply's length before its text:
  // "SUCCESS|FALSE|TRUE" has 18 characters, and an unknown request gives 0 and nothing.
  QProcess client;
  client.start(LINK_CLIENT, {QString::fromStdString("SHOWHITS|" + path + "|0|0|2|0"),
                             QString::fromStdString("NAVHIT|" + path + "|1"),
                             QString::fromStdString("REMOVE|" + path), QString::fromStdString("REMOVE|" + path),
                             "BOGUS|x"});
  ASSERT_TRUE(client.waitForStarted(5000));
  QElapsedTimer timer;
  timer.start();
  // The client's requests are answered on this thread, so it must keep processing events while the
  // client runs. One long waitForFinished would leave the client waiting for a reply, hence the
  // short waits of 5 ms.
  while (client.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
    Run_Pending_Events();
    client.waitForFinished(5);
  }
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_EQ(client.readAllStandardOutput().toStdString(),
            "18:SUCCESS|FALSE|TRUE\n18:SUCCESS|TRUE|FALSE\n7:SUCCESS\n5:ERROR\n0:\n");
  EXPECT_EQ(pdfviewer::Shown_Page(document_), 2);
}

// The unload takes the link window and the about item away, for the rest of
// the process: it runs in a process of its own.
TEST_F(ViewerLink, UnloadRemovesTheLinkWindowAndTheAboutItem) {
  if (!testsupport::InFreshProcess()) return;
  // The window must be there first, or its absence after the unload would prove nothing.
  ASSERT_NE(winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName), 0);
  pdfviewer::Unload_Plugins();
  EXPECT_EQ(winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName), 0);
  EXPECT_TRUE(pdfviewer::Menu_Item_Names("AboutExtensions").empty());
  EXPECT_EQ(winmsg::SharedMapping::Open(viewerlink::kLinkMappingName), nullptr);
}

}  // namespace
}  // namespace brev::fennick
