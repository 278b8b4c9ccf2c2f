// The screen as forms see it: sizes in twips (1440 to the logical inch, so 15
// twips per pixel at 96 dpi) and the pointer shown over the whole program.
#pragma once

namespace brev::forms {

class Form;

// Pointer kinds of the MousePointer properties.
inline constexpr int vbDefault = 0;
inline constexpr int vbArrow = 1;
inline constexpr int vbCrosshair = 2;
inline constexpr int vbIbeam = 3;
inline constexpr int vbSizeAll = 5;
inline constexpr int vbHourglass = 11;
inline constexpr int vbNoDrop = 12;
inline constexpr int vbArrowHourglass = 13;

class Screen {
 public:
  static int TwipsPerPixelX();
  static int TwipsPerPixelY();
  static int PixelsFromTwipsX(int twips);
  static int PixelsFromTwipsY(int twips);
  static int TwipsFromPixelsX(int pixels);
  static int TwipsFromPixelsY(int pixels);

  // Size of the primary screen in twips.
  static int Width();
  static int Height();

  // Pointer over all windows of the program; goes through the UI services.
  static int MousePointer();
  static void SetMousePointer(int kind);

  // The form that has the focus (the active MDI child inside the main window), or nullptr.
  static Form* ActiveForm();
};

}  // namespace brev::forms
