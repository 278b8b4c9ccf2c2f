/*
 * Takes a picture of the whole screen or of the foreground window and mails it as a bitmap. The
 * capture functions build on each other: the screen and top-window versions work out a window and
 * a size, CaptureWindow fetches the pixels, and CreateBitmapPicture applies the palette. A failure
 * is told where it is caught and passed on as a null image, which stops the dump without a second
 * message. The picture lives on disk only in a work folder that is removed once the sender
 * returns.
 */
#include "launcher/screen_dumps.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/main_window.h"
#include "launcher/user_work_folder.h"
#include "workflow/email_senders.h"

namespace brev::launcher {

namespace {

constexpr auto kKeyPollInterval = std::chrono::milliseconds(20);

// The routine's message box: its name, the error number and the error text.
void TellCaptureError(const char* routine, const std::exception& error) {
  // A display error has no run-time error number of its own here, so it is reported as an invalid
  // call; other exceptions are mapped by ErrorNumberOf.
  const int number = dynamic_cast<const screen::ScreenError*>(&error) ? forms::kErrInvalidCall
                                                                       : forms::ErrorNumberOf(error);
  core::ShowMessage(std::string(routine) + " " + std::to_string(number) + " " + error.what(), forms::vbOKOnly, "");
}

// Mails the picture at `path` through the sender C00 names; the file is
// deleted afterwards in every case.
void SendDump(const UserWorkFolder& folder, const std::string& path) {
  core::db_io_open(kAo, "");
  core::db_io_open(kConf, "");
  ReadConfigurationRecord(0);
  // If the configuration record cannot be read, no sender can be chosen and the mail is left out,
  // but the folder is still removed and both files are closed.
  if (core::db_io_erc == 0) {
    if (core::SameText(core::Trim(core::FieldText(core::CONF_email_method)), "SMTP"))
      workflow::SendsmtpEmail("", "", "", path, core::FieldText(core::CONF_smtp_server), true);
    else
      workflow::SendMapiEmail("", "", "", "Dump.bmp", path, true);
  }
  // The senders get a path and not the picture itself, so the folder has to stay until they have
  // returned.
  RemoveUserWorkFolder(folder);
  core::db_io_close(kConf);
  core::db_io_close(kAo);
}

// Saves the picture as dump.bmp in a fresh private folder and mails it; a
// null picture (already told) ends the dump without a file or a mail.
void SaveAndSend(const QImage& picture, bool trace) {
  if (picture.isNull()) return;
  // Declared outside the try block so that the handler can still name the folder and remove it
  // when saving fails.
  UserWorkFolder folder;
  try {
    folder = MakeUserWorkFolder();
    screen::SaveBitmapFile(picture, folder.posix + "/dump.bmp");
  } catch (const std::exception& error) {
    RemoveUserWorkFolder(folder);
    core::ShowMessage(error.what(), forms::vbExclamation, "");
    return;
  }
  if (trace) core::TraceMsg("Before send email");
  // The file is written through the folder's posix path and mailed through its windows path. The
  // latter is joined without a separator, so it has to end in one already.
  SendDump(folder, folder.windows + "dump.bmp");
}

}  // namespace

frmDump::frmDump() : Form("frmDump") {
  SetCaption("Window Dump");
  SetBorderStyle(3);
  SetControlBox(false);
  setWindowFlag(Qt::Tool, true);  // not in the task bar
  // Centres the window: on a screen 15360 wide, the left edge is (15360 - 7485) / 2 = 3937.
  Move((forms::Screen::Width() - 7485) / 2, (forms::Screen::Height() - 660) / 2, 7485, 660);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetCaption(
      "Please select a window to capture, then press F12. If you want to cancel this operation, press Esc");
  // Two lines: the desktop's font does not fit the sentence on one line of
  // the window's width.
  Label1->SetWordWrap(true);
  Label1->Move(120, 60, 7215, 540);
}

QImage CreateBitmapPicture(const screen::Bitmap& bitmap) {
  try {
    QImage picture = bitmap.pixels;
    // A colour table only means something for indexed pixels, so a palette that comes with another
    // format is ignored. QImage shares its data until it is changed, so setting the table leaves
    // the caller's bitmap as it was.
    if (!bitmap.palette.empty() && picture.format() == QImage::Format_Indexed8)
      picture.setColorTable(QList<QRgb>(bitmap.palette.begin(), bitmap.palette.end()));
    return picture;
  } catch (const std::exception& error) {
    TellCaptureError("CreateBitmapPicture", error);
    return {};
  }
}

QImage CaptureWindow(screen::WindowId window, int left, int top, int width, int height) {
  try {
    return CreateBitmapPicture(screen::CurrentDisplay().CaptureWindow(window, left, top, width, height));
  } catch (const std::exception& error) {
    TellCaptureError("CaptureWindow", error);
    return {};
  }
}

QImage CaptureScreen() {
  screen::Display& display = screen::CurrentDisplay();
  screen::WindowId desktop = 0;
  int width = 0, height = 0;
  try {
    desktop = display.DesktopWindow();
    width = display.ScreenWidth();
    height = display.ScreenHeight();
  } catch (const std::exception& error) {
    TellCaptureError("CaptureScreen", error);
    return {};
  }
  // Called outside the try block because CaptureWindow tells its own errors; the handler above
  // covers only the desktop and size queries.
  return CaptureWindow(desktop, 0, 0, width, height);
}

QImage CaptureTopWindow() {
  screen::Display& display = screen::CurrentDisplay();
  screen::WindowId window = 0;
  screen::WindowRect rect;
  try {
    window = display.ForegroundWindow();
    rect = display.WindowRectangle(window);
  } catch (const std::exception& error) {
    TellCaptureError("CaptureTopWindow", error);
    return {};
  }
  // The rectangle gives edges, while the capture wants an offset within the window and a size.
  // Edges at 100 and 500 give offset 0 and width 400.
  return CaptureWindow(window, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
}

void ScreenDumpCommand(Brevwin& window) {
  core::ShowHourglass(window);
  SaveAndSend(CaptureScreen(), true);
  core::ShowDefaultPointer(window);
}

// Shows the instruction window and polls the keyboard until Esc cancels or F12 takes the picture.
// The loop runs inside the command, so the call returns only after one of these or a keyboard
// error, and each way out unloads the instruction window.
void WindowDumpCommand(Brevwin& window) {
  auto& dump = forms::Load<frmDump>();
  dump.Show();
  dump.repaint();
  screen::Display& display = screen::CurrentDisplay();
  for (;;) {
    // Pending events are handled on each round, since the loop keeps control and the application's
    // windows would otherwise stop responding while the user picks one.
    forms::Ui().DoEvents();
    try {
      // Esc is tested first, so it wins when both keys are down.
      if (display.KeyDown(screen::Key::Escape)) {
        dump.Unload();
        return;
      }
      if (display.KeyDown(screen::Key::F12)) break;
    } catch (const std::exception& error) {
      // Without a keyboard to read no window can be named.
      dump.Unload();
      TellCaptureError("CaptureTopWindow", error);
      return;
    }
    std::this_thread::sleep_for(kKeyPollInterval);
  }
  // The instruction window has to go before the capture asks for the foreground window, or it
  // could be the one photographed.
  dump.Unload();
  core::ShowHourglass(window);
  SaveAndSend(CaptureTopWindow(), false);
  core::ShowDefaultPointer(window);
}

}  // namespace brev::launcher
