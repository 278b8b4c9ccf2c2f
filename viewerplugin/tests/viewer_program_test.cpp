// The viewer program brevpdfview with the real plug-in, run as its own
// process: this test is the browser (OPEN over the browser channel), the PDF
// module's link client and, through the program's test control window, the
// eye that reads what the viewer shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <filesystem>

#include "browser/browser_channel.h"
#include "ipcstore/testing/private_session.h"
#include "paths/paths.h"
#include "pdf_fixture.h"
#include "pdfviewer/test_control.h"
#include "testsupport/temp_dir.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

#include "viewer_process_client.h"

namespace brev::fennick {
namespace {

namespace fs = std::filesystem;

using testing::Control;
using testing::Link;
using testing::Wait_Until;

// One test covers the whole run because the steps build on each other: the document must be open
// before hits are sent, and hits must be stored before NAVHIT and REMOVE. What the viewer shows
// can't be read from this process, so each link request is followed by a question to the control
// window.
TEST(ViewerProgram, ShowsHitsSentOverTheLinkAndServesEveryRequest) {
  ipcstore::testing::PrivateSession session;
  testsupport::TempDir folder;
  testsupport::RemoveAtExit(session.runtime_dir());
  testsupport::RemoveAtExit(folder.path());
  const fs::path program_folder = folder.path() / "program";
  fs::create_directories(program_folder / "plug_ins");
  fs::create_directories(folder.path() / "print");
  fs::create_directories(folder.path() / "config");
  // The program is copied so that plug_ins can lie beside it with nothing but the plug-in under
  // test; no argument or variable set here names that folder.
  fs::copy_file(VIEWER_PROGRAM, program_folder / "brevpdfview");
  fs::copy_file(FENNICK_API, program_folder / "plug_ins" / "fennick.api");

  const std::string posix = (folder.path() / "shown.pdf").string();
  vendral::testing::Write_Fixture_Pdf(posix, {{{"alpha beta gamma", "delta epsilon"}, {"zeta eta"},
                                              {"theta iota kappa"}}, {}, {}});
  const std::string path = paths::ToWindows(posix);
  const std::string url = viewerlink::Path_To_Viewer_URL(path);

  QProcess viewer;
  // The child inherits this process's environment with a few entries replaced. Settings and print
  // output go to the temporary folder, away from the user's own, and a display platform already
  // chosen by the caller is kept.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LD_LIBRARY_PATH", LIBRARY_FOLDER);
  environment.insert(QString::fromStdString(std::string(pdfviewer::kTestSwitch)), "1");
  environment.insert(QString::fromStdString(std::string(pdfviewer::kTestPrintFolder)),
                     QString::fromStdString((folder.path() / "print").string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder.path() / "config").string()));
  if (!environment.contains("QT_QPA_PLATFORM")) environment.insert("QT_QPA_PLATFORM", "offscreen");
  viewer.setProcessEnvironment(environment);
  viewer.start(QString::fromStdString((program_folder / "brevpdfview").string()), {});
  ASSERT_TRUE(viewer.waitForStarted(10000));
  // A started process is not yet a ready one. Both windows have to exist before anything is sent,
  // as Link and Control would otherwise return "(no window)".
  ASSERT_TRUE(Wait_Until([] { return winmsg::FindWindow(viewerlink::kLinkWindowName, viewerlink::kLinkWindowName) &&
                                     winmsg::FindWindow(pdfviewer::kTestControlName, pdfviewer::kTestControlName); },
                         20000));

  // The browser's OPEN: the viewer opens the file under the url, the plug-in
  // pulses the event, and the viewer answers COMPLETE.
  std::string completed;
  winmsg::WindowOptions browser_options;
  browser_options.class_name = "TestBrowser";
  // The callback writes to `completed` by reference, so the window must not outlive that variable.
  // It takes a completion only with wParam 0, and any other outcome lets the wait below run out.
  browser_options.proc = [&](const winmsg::Message& message) -> std::intptr_t {
    if (message.msg == browser::kChannelComplete && message.wParam == 0) completed = std::string(message.data);
    return 0;
  };
  const winmsg::HWND browser_window = winmsg::RegisterWindow(std::move(browser_options));
  // The handle is taken before OPEN is sent, so the pulse can't come before there is anyone to see
  // it.
  auto opened = winmsg::NamedEvent::Open(viewerlink::kLinkEventName);
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(browser::SendOpen(browser::FindViewerChannel(), browser_window, url, posix));
  // Messages to the browser window are served during this wait too, so COMPLETE may arrive now or
  // later; the next wait covers both orders.
  EXPECT_TRUE(winmsg::WaitServingMessages(*opened, 20000));
  ASSERT_TRUE(Wait_Until([&] { return !completed.empty(); }, 20000));
  EXPECT_EQ(completed, url);
  EXPECT_EQ(Control("DOCUMENTS"), url + "\n");

  EXPECT_EQ(Link("SHOWHITS|" + path + "|0|6|2|6"), "SUCCESS|FALSE|TRUE");
  EXPECT_EQ(Control("SHOWN|" + url), "0");
  // Lines are page and word index: position 6 is the second word on both pages, "beta" on page 0
  // and "iota" on page 2, hence 0:1 and 2:1.
  EXPECT_EQ(Control("HIGHLIGHTED|" + url), "0:1\n2:1\n");
  EXPECT_EQ(Control("HIGHLIGHTTEXT|" + url),
            "<XML>\n<Body units=characters>\n<Highlight>\n<loc pg=0 pos=6 len=1>\n<loc pg=2 pos=6 len=1>\n"
            "</Highlight>\n</Body>\n</XML>\n");
  EXPECT_EQ(Link("NAVHIT|" + path + "|1"), "SUCCESS|TRUE|FALSE");
  EXPECT_EQ(Control("SHOWN|" + url), "2");

  // Nothing is selected yet, so the copy fails. Selecting two words from word 1 of page 2 then
  // makes the same request succeed with "iota kappa".
  EXPECT_EQ(Link("COPYTEXT|" + path), "ERROR");
  EXPECT_EQ(Control("SELECT|" + url + "|2|1|2"), "1");
  EXPECT_EQ(Link("COPYTEXT|" + path), "SUCCESS");
  EXPECT_EQ(Control("CLIPBOARD"), "iota kappa");

  EXPECT_EQ(Link("PRINT|" + path), "SUCCESS");
  EXPECT_EQ(Link("PRINT|" + path), "SUCCESS");
  std::string printed;
  // SUCCESS for PRINT doesn't mean that the job is done, so the list is asked for again until it
  // has a line for each of the two requests.
  EXPECT_TRUE(Wait_Until(
      [&] {
        printed = Control("PRINTED");
        return std::count(printed.begin(), printed.end(), '\n') == 2;
      },
      30000));
  // The three extra characters are "|3|", the page count between its bars; what follows is not
  // compared.
  EXPECT_EQ(printed.substr(0, url.size() + 3), url + "|3|");

  EXPECT_EQ(Control("PICK|TARQ:About"), "1");
  EXPECT_EQ(Control("ALERTS"), "File version: 4.2.0.1\nDescription: Records search viewer link\n"
                               "Copyright: Copyright (C) the records search system's makers\n");
  // A picture is taken only when the variable gives a file to write it to.
  if (const char* shot = std::getenv("BREVPDFVIEW_SCREENSHOT")) {
    EXPECT_EQ(Control(std::string("SCREENSHOT|") + shot), "1");
  }

  EXPECT_EQ(Link("REMOVE|" + path), "SUCCESS");
  EXPECT_EQ(Link("NAVHIT|" + path + "|1"), "ERROR");
  winmsg::DestroyWindow(browser_window);
  // Waiting here lets the viewer end by itself; QProcess's destructor would kill one that is still
  // running.
  viewer.terminate();
  viewer.waitForFinished(10000);
}

}  // namespace
}  // namespace brev::fennick
