// Screen and window dumps: a picture of the whole screen, or of the window
// the user brings to the front and names with F12, saved as "dump.bmp" in a
// fresh private folder of the user and handed to the e-mail sender the
// database's configuration names; the file is deleted when the composition
// is over.
#pragma once

#include <QImage>

#include "forms/form.h"
#include "forms/text_controls.h"
#include "screen/display.h"

namespace brev::launcher {

class Brevwin;

// Shown while the user picks the window to capture.
class frmDump : public forms::Form {
 public:
  frmDump();
  forms::Label* Label1 = nullptr;
};

// The capture routines: a null picture after a failure, which each routine
// tells in a message box (its name, the error number and text).
QImage CaptureScreen();
QImage CaptureTopWindow();
QImage CaptureWindow(screen::WindowId window, int left, int top, int width, int height);
QImage CreateBitmapPicture(const screen::Bitmap& bitmap);

void ScreenDumpCommand(Brevwin& window);
void WindowDumpCommand(Brevwin& window);

}  // namespace brev::launcher
