// Screen and window dumps on a scripted display: the picture saved as
// dump.bmp and handed to the sender C00 names, the window named by F12, Esc
// before F12, failed captures, and the file gone afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/dictionary_fields.h"
#include "core/record_layer.h"
#include "forms/testing/harness.h"
#include "launcher/main_window.h"
#include "launcher/screen_dumps.h"
#include "launcher/session_values.h"
#include "launcher_fixture.h"
#include "mail/desktop_mail.h"
#include "paths/paths.h"
#include "screen/testing/scripted_display.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using screen::Key;
using screen::testing::ScriptedDisplay;

// Replaces both ends of a dump: a scripted display supplies the picture, and a runner in place of
// the mail client, or the SMTP window, reveals what would be sent.
class ScreenDumps : public testkit::LauncherFixture {
 protected:
  ScreenDumps() : display_(ScriptedDisplay::Install()) {
    display_.screen = QImage(200, 100, QImage::Format_RGB32);
    display_.screen.fill(qRgb(0, 0, 255));
    QPainter(&display_.screen).fillRect(20, 10, 60, 40, qRgb(0, 255, 0));
    // The edges are left, top, right and bottom, matching the green rectangle: 80 - 20 = 60 wide
    // and 50 - 10 = 40 high. A correct window dump is therefore 60 by 40 and green throughout.
    display_.foreground = {20, 10, 80, 50};
    SelectDatabase(Folder(), "DB1");
    OpenFiles({kAo});
    AddRecord(kAo, {{&core::AO_no, std::string("AO1")}, {&core::AO_email, std::string("clerk@example.org")}});
    core::db_io_close(kAo);
    fs::create_directories(dir_ / "c" / "PROG" / "tmp");
    SignedOnUserId = "CLERK";
    WriteValue("USER_AONO", "AO1");
    mail::SetMailClientRunner([this](const std::vector<std::string>& argv) {
      // Stops one short of the end, because the path is the argument after "--attach".
      for (size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == "--attach") {
          attached_name_ = fs::path(argv[i + 1]).filename().string();
          // The picture is loaded during the call, since the file is deleted once the dump has
          // been handed over.
          sent_ = QImage(QString::fromStdString(argv[i + 1]), "BMP");
        }
      return 0;
    });
  }
  // The mail runner holds a pointer to this fixture, so it is taken out before the fixture goes.
  // The ender that does nothing keeps unloading the main window from ending the test process.
  ~ScreenDumps() override {
    screen::SetDisplay(nullptr);
    mail::SetMailClientRunner(nullptr);
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  void SetMethod(const std::string& method) {
    UpdateC00("DB1", [&] {
      core::SetField(core::CONF_email_method, method);
      core::SetField(core::CONF_smtp_server, std::string("127.0.0.1:1"));
    });
    SelectDatabase(Folder(), "DB1");
  }
  // The SMTP window, when it opens, notes the picture it would attach.
  void Choose(forms::Menu* entry) {
    h_.OnModal("frmSmtpMail", [this](forms::Form& form) {
      const std::string box = form.FindControl("txtAttachments")->Text();
      attached_name_ = box;
      // The box holds the path followed by "; ", so the text is cut at the first semicolon and
      // turned into a path of the host before loading.
      sent_ = QImage(QString::fromStdString(paths::ToPosix(box.substr(0, box.find(';')))), "BMP");
      // Cancelling closes the modal window without sending, which lets the menu click return.
      h_.Click(form, "cmdCancel");
    });
    entry->PerformClick();
  }
  // Looks for the user's whole folder under tmp, so a leftover work folder counts as well as a
  // leftover picture.
  bool DumpGone() const {
    std::error_code error;
    return !fs::exists(dir_ / "c" / "PROG" / "tmp" / "CLERK", error);
  }

  // Declared ahead of display_ and main_, so DISPLAY is set before the scripted display is
  // installed and the main window loaded.
  brev::testsupport::ScopedEnv display_env_{"DISPLAY", std::string(":99")};
  ScriptedDisplay& display_;
  forms::testing::Harness h_;
  Brevwin& main_ = LoadBrevwin();
  std::string attached_name_;
  QImage sent_;
};

// The e-mail method decides the sender; the whole screen travels.
TEST_F(ScreenDumps, TheScreenGoesToTheSenderC00Names) {
  // Only "smtp" opens the SMTP window, with the full path in its box. An empty method goes to the
  // mail client just as "MAPI" does, with a file called Dump.bmp.
  for (const char* method : {"smtp", "", "MAPI"}) {
    SCOPED_TRACE(method);
    SetMethod(method);
    attached_name_.clear();
    sent_ = QImage();
    Choose(main_.ScreenDump);
    if (std::string(method) == "smtp") {
      EXPECT_TRUE(attached_name_.starts_with("C:\\PROG\\tmp\\CLERK\\work.")) << attached_name_;
      EXPECT_TRUE(attached_name_.ends_with("\\dump.bmp; ")) << attached_name_;
    } else {
      EXPECT_EQ(attached_name_, "Dump.bmp");
    }
    ASSERT_EQ(sent_.size(), QSize(200, 100));
    EXPECT_EQ(sent_.pixel(0, 0), qRgb(0, 0, 255));
    // This point lies inside the green rectangle and (0, 0) outside it, so together they show that
    // the full screen was saved with its contents in place.
    EXPECT_EQ(sent_.pixel(30, 20), qRgb(0, 255, 0));
    EXPECT_TRUE(DumpGone());
    EXPECT_TRUE(messages_.shown.empty());
  }
}

struct WindowDumpCase {
  const char* name;
  std::deque<std::set<Key>> polls;
  bool captured;
};

TEST_F(ScreenDumps, TheWindowNamedByF12IsCaptured) {
  SetMethod("MAPI");
  const std::vector<WindowDumpCase> cases = {
      {"F12 after a while", {{}, {}, {Key::F12}}, true},
      {"Esc", {{}, {Key::Escape}}, false},
      {"Esc is asked before F12", {{Key::Escape, Key::F12}}, false},
  };
  for (const WindowDumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each set is the keys reported by one poll. When one poll reports both keys, Esc wins and
    // nothing is captured.
    display_.key_polls = c.polls;
    display_.captures = 0;
    sent_ = QImage();
    Choose(main_.WindowDump);
    EXPECT_EQ(forms::Forms().FindByName("frmDump"), nullptr);
    EXPECT_EQ(display_.captures, c.captured ? 1 : 0);
    if (c.captured) {
      ASSERT_EQ(sent_.size(), QSize(60, 40));
      EXPECT_EQ(sent_.pixel(0, 0), qRgb(0, 255, 0));
      // The last pixel of a 60 by 40 picture. Blue here would mean that the capture reached one
      // row or column beyond the window.
      EXPECT_EQ(sent_.pixel(59, 39), qRgb(0, 255, 0));
    } else {
      EXPECT_TRUE(sent_.isNull());
    }
    EXPECT_TRUE(DumpGone());
  }
}

TEST_F(ScreenDumps, AFailedCaptureWritesAndMailsNothing) {
  SetMethod("MAPI");
  display_.fail_capture = true;
  Choose(main_.ScreenDump);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"CaptureWindow 5 The screen could not be read."});
  EXPECT_TRUE(sent_.isNull());
  EXPECT_TRUE(DumpGone());
}

// Without C00 nothing is composed; the picture is deleted all the same.
TEST_F(ScreenDumps, WithoutC00NoMailIsComposed) {
  OpenFiles({kConf});
  ReadConfigurationRecord(2);
  core::db_io_delete(kConf);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_close(kConf);
  Choose(main_.ScreenDump);
  EXPECT_TRUE(sent_.isNull());
  // The screen is still captured once; the missing record only stops the mail that would follow.
  EXPECT_EQ(display_.captures, 1);
  EXPECT_TRUE(DumpGone());
}

TEST(ScreenDumpWindow, TellsTheUserWhatToPress) {
  forms::testing::Harness h;
  auto& dump = h.Load<frmDump>();
  EXPECT_EQ(dump.Caption(), "Window Dump");
  EXPECT_EQ(dump.Label1->Caption(),
            "Please select a window to capture, then press F12. If you want to cancel this operation, press Esc");
  // The whole sentence is shown, inside the window.
  const auto& label = dynamic_cast<const QLabel&>(*dump.Label1->Widget());
  // A wrapped label needs the height its text takes at the present width; one that does not wrap
  // needs its size hint.
  const QSize needed =
      label.wordWrap() ? QSize(label.width(), label.heightForWidth(label.width())) : label.sizeHint();
  EXPECT_LE(needed.width(), label.width());
  EXPECT_LE(needed.height(), label.height());
  EXPECT_LE(label.geometry().bottom(), dump.height());
  // Run under Xvfb with the xcb platform to look at the window.
  if (const char* shot = std::getenv("BREV_DUMP_SCREENSHOT")) {
    dump.Show();
    dump.grab().save(shot);
  }
}

}  // namespace
}  // namespace brev::launcher
