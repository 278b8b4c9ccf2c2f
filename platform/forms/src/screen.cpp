/*
 * Converts between twips and pixels at the primary screen's resolution, keeps the mouse pointer
 * kind last set, and finds the form the user is working in. The conversions ask the screen for its
 * resolution at each call. With no screen, a pixel counts as 15 twips and the screen size is 0.
 */
#include "forms/screen.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <cmath>

#include "forms/forms_collection.h"
#include "forms/ui_services.h"
#include "pointer_shape.h"

namespace brev::forms {

namespace {

int g_pointer = vbDefault;

int TwipsPerPixel(bool horizontal) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 15;
  double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  if (dpi <= 0) return 15;
  // An inch is 1440 twips, so 96 dots per inch give 15 twips a pixel and 120 give 12. The floor of
  // 1 keeps Divide from dividing by zero.
  return std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
}

int Divide(int twips, int per_pixel) {
  // Rounds to the nearest pixel: at 15 twips a pixel, 22 twips give 1 and 23 give 2.
  return static_cast<int>(std::lround(static_cast<double>(twips) / per_pixel));
}

}  // namespace

Qt::CursorShape CursorOfPointer(int kind) {
  switch (kind) {
    case vbCrosshair: return Qt::CrossCursor;
    case vbIbeam: return Qt::IBeamCursor;
    case vbSizeAll: return Qt::SizeAllCursor;
    case vbHourglass: return Qt::WaitCursor;
    case vbNoDrop: return Qt::ForbiddenCursor;
    case vbArrowHourglass: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
  }
}

int Screen::TwipsPerPixelX() { return TwipsPerPixel(true); }
int Screen::TwipsPerPixelY() { return TwipsPerPixel(false); }
int Screen::PixelsFromTwipsX(int twips) { return Divide(twips, TwipsPerPixelX()); }
int Screen::PixelsFromTwipsY(int twips) { return Divide(twips, TwipsPerPixelY()); }
int Screen::TwipsFromPixelsX(int pixels) { return pixels * TwipsPerPixelX(); }
int Screen::TwipsFromPixelsY(int pixels) { return pixels * TwipsPerPixelY(); }

int Screen::Width() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? 0 : TwipsFromPixelsX(screen->geometry().width());
}

int Screen::Height() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? 0 : TwipsFromPixelsY(screen->geometry().height());
}

int Screen::MousePointer() { return g_pointer; }

void Screen::SetMousePointer(int kind) {
  g_pointer = kind;
  Ui().SetPointer(kind);
}

// An MDI child is no top-level window, so Qt would name the main form as active. The child is
// returned only while the main window is active, so that a dialog in front of it wins.
Form* Screen::ActiveForm() {
  if (MdiForm* main = Forms().MdiMain()) {
    if (Form* child = main->ActiveForm(); child != nullptr && main->isActiveWindow()) return child;
  }
  QWidget* window = QApplication::activeWindow();
  return window != nullptr ? dynamic_cast<Form*>(window) : nullptr;
}

}  // namespace brev::forms
