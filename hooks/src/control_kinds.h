// The kinds of control that the hooks tell apart, what each kind takes part
// in, and the interface identity that the type test of each kind asks for.
#pragma once

#include <optional>
#include <string_view>

#include "forms/control.h"

namespace brev::hooks {

enum class HookKind {
  TextBox, ComboBox, ListBox, DriveListBox, DirListBox, Frame, PictureBox, Label,
  MaskEdBox, ListView, TreeView, MSFlexGrid, SSActiveTabs, SSFrame, SSOption, SSCheck,
};

// The event wrappers, in the order that Free releases them.
enum class WrapperKind { TextBox, MaskedBox, ComboBox, ListBox, ListView, TreeView, MSFlexGrid };
inline constexpr int kWrapperKinds = 7;

// A control is of a kind when it answers to the kind's interface; here that
// is the forms runtime's control kind that stands for it.
struct KindInfo {
  HookKind kind;
  forms::ControlKind control;
  std::string_view interface_id;
  bool colourable;   // takes the focus colour
  bool back_colour;  // takes the registry's back colour when its form is hooked
};

// The kind of a control; nullptr for buttons, menus, timers and the rest.
const KindInfo* KindOf(const forms::Control& control);

// Takes the focus colour: combo, text, masked, list view, drive list, folder list, list box.
bool IsColourable(const forms::Control& control);
// Gets select-all and the text rules, by its state at this moment.
bool IsSelectable(const forms::Control& control);
// Takes the registry's back colour when its form is hooked.
bool TakesBackColour(const forms::Control& control);
// The wrapper that follows the control's focus events: one for each kind of
// WrapperKind, none for the other kinds.
std::optional<WrapperKind> WrapperOf(const forms::Control& control);

}  // namespace brev::hooks
