/*
 * Translates key numbers and modifier bits between Qt and the vbKey codes. Letters and digits pass
 * unchanged, function keys move by a fixed offset, and the rest are looked up in one table read in
 * both directions. A key with no counterpart gives 0.
 */
#include "forms/keys.h"

#include <Qt>
#include <utility>

namespace brev::forms {

namespace {

// The order matters on the way back, where the first pair with the code wins: vbKeyTab gives
// Key_Tab, not Key_Backtab, and vbKeyReturn gives Key_Return, not Key_Enter.
constexpr std::pair<int, int> kKeys[] = {
    {Qt::Key_Backspace, vbKeyBack}, {Qt::Key_Tab, vbKeyTab},        {Qt::Key_Backtab, vbKeyTab},
    {Qt::Key_Return, vbKeyReturn},  {Qt::Key_Enter, vbKeyReturn},   {Qt::Key_Shift, vbKeyShift},
    {Qt::Key_Control, vbKeyControl}, {Qt::Key_Alt, vbKeyMenu},      {Qt::Key_Escape, vbKeyEscape},
    {Qt::Key_Space, vbKeySpace},    {Qt::Key_PageUp, vbKeyPageUp},  {Qt::Key_PageDown, vbKeyPageDown},
    {Qt::Key_End, vbKeyEnd},        {Qt::Key_Home, vbKeyHome},      {Qt::Key_Left, vbKeyLeft},
    {Qt::Key_Up, vbKeyUp},          {Qt::Key_Right, vbKeyRight},    {Qt::Key_Down, vbKeyDown},
    {Qt::Key_Insert, vbKeyInsert},  {Qt::Key_Delete, vbKeyDelete},
};

}  // namespace

int KeyCodeOfQtKey(int qt_key) {
  if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
    return qt_key;  // same numbers on both sides
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return vbKeyF1 + (qt_key - Qt::Key_F1);
  for (auto [qt, code] : kKeys)
    if (qt == qt_key) return code;
  return 0;
}

int QtKeyOfKeyCode(int key_code) {
  if ((key_code >= 'A' && key_code <= 'Z') || (key_code >= '0' && key_code <= '9')) return key_code;
  if (key_code >= vbKeyF1 && key_code < vbKeyF1 + 24) return Qt::Key_F1 + (key_code - vbKeyF1);
  for (auto [qt, code] : kKeys)
    if (code == key_code) return qt;
  return 0;
}

// Other modifiers, such as the keypad's, are dropped.
int ShiftOfQtModifiers(int qt_modifiers) {
  int shift = 0;
  if (qt_modifiers & Qt::ShiftModifier) shift |= vbShiftMask;
  if (qt_modifiers & Qt::ControlModifier) shift |= vbCtrlMask;
  if (qt_modifiers & Qt::AltModifier) shift |= vbAltMask;
  return shift;
}

}  // namespace brev::forms
