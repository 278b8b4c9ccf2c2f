// Key codes and shift masks of the KeyDown/KeyUp/KeyPress events: the
// desktop's virtual key numbers (letters and digits are their upper-case
// character codes) and the Shift 1, Ctrl 2, Alt 4 mask.
#pragma once

namespace brev::forms {

inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyF1 = 112;

inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

// 0 for a Qt key that has no key code here.
int KeyCodeOfQtKey(int qt_key);
// The Qt key that a key code stands for (0 when none).
int QtKeyOfKeyCode(int key_code);
int ShiftOfQtModifiers(int qt_modifiers);

}  // namespace brev::forms
