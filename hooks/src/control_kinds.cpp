/*
 * Answers what the hooks may do with a control, judged by its runtime kind. A constant table holds
 * the fixed facts, and KindOf finds the row from which the two colour questions are answered.
 * Whether text may be selected and which event wrapper fits are separate switches, so a new kind
 * may need a table row and a case in each. Nothing is stored between calls.
 */
#include "control_kinds.h"

#include "forms/list_controls.h"
#include "forms/text_controls.h"

namespace brev::hooks {

namespace {

using forms::ControlKind;

// No row sets both flags, so hooking a form does not repaint a control that also takes the focus
// colour. TreeView and MSFlexGrid set neither, yet WrapperOf gives them a wrapper.
constexpr KindInfo kKinds[] = {
    {HookKind::TextBox, ControlKind::TextBox, "{33AD4EE1-6699-11CF-B70C-00AA0060D393}", true, false},
    {HookKind::ComboBox, ControlKind::ComboBox, "{33AD4F09-6699-11CF-B70C-00AA0060D393}", true, false},
    {HookKind::ListBox, ControlKind::ListBox, "{33AD4F11-6699-11CF-B70C-00AA0060D393}", true, false},
    {HookKind::DriveListBox, ControlKind::DriveListBox, "{33AD4F51-6699-11CF-B70C-00AA0060D393}", true, false},
    {HookKind::DirListBox, ControlKind::DirListBox, "{33AD4F59-6699-11CF-B70C-00AA0060D393}", true, false},
    {HookKind::Frame, ControlKind::Frame, "{33AD4EE9-6699-11CF-B70C-00AA0060D393}", false, true},
    {HookKind::PictureBox, ControlKind::PictureBox, "{33AD4ED1-6699-11CF-B70C-00AA0060D393}", false, true},
    {HookKind::Label, ControlKind::Label, "{33AD4ED9-6699-11CF-B70C-00AA0060D393}", false, true},
    {HookKind::MaskEdBox, ControlKind::MaskEdBox, "{1B68BF21-148B-46DA-935B-F7B27264F4C8}", true, false},
    {HookKind::ListView, ControlKind::ListView, "{87FF2ECE-BDA6-4086-94A6-EC58499AF196}", true, false},
    {HookKind::TreeView, ControlKind::TreeView, "{C6FD590B-1C4C-4426-90A7-4E79D62723A4}", false, false},
    {HookKind::MSFlexGrid, ControlKind::MSFlexGrid, "{752EB844-0675-4735-8676-A1D773C18BF4}", false, false},
    {HookKind::SSActiveTabs, ControlKind::SSActiveTabs, "{64059B9F-4C2C-4361-98CE-6DCB6527736D}", false, true},
    {HookKind::SSFrame, ControlKind::SSFrame, "{F333D668-3BB8-47D6-980C-B7C6B814F8DD}", false, true},
    {HookKind::SSOption, ControlKind::SSOption, "{1E6B599D-0160-4AA1-8651-13554134A94D}", false, true},
    {HookKind::SSCheck, ControlKind::SSCheck, "{26B6D0E2-E2F3-4B68-A38D-FA670AC99DCD}", false, true},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed. Kinds without a row give nullptr, which the callers below read as no.
const KindInfo* KindOf(const forms::Control& control) {
  for (const KindInfo& k : kKinds)
    if (k.control == control.Kind()) return &k;
  return nullptr;
}

bool IsColourable(const forms::Control& control) {
  const KindInfo* k = KindOf(control);
  return k != nullptr && k->colourable;
}

// Asked anew at focus in and at focus out, so the answers can differ: a text box locked in between
// was selected but is not trimmed. The casts rely on Kind() naming the real class.
bool IsSelectable(const forms::Control& control) {
  switch (control.Kind()) {
    case ControlKind::TextBox:
      return control.Enabled() && !static_cast<const forms::TextBox&>(control).Locked();
    case ControlKind::ComboBox: {
      const auto& combo = static_cast<const forms::ComboBox&>(control);
      // A drop-down list offers no editable text, so it is refused whatever its state.
      return combo.Style() != forms::vbComboDropdownList && combo.Enabled() && !combo.Locked();
    }
    case ControlKind::MaskEdBox:
      return control.Enabled();
    default:
      return false;
  }
}

bool TakesBackColour(const forms::Control& control) {
  const KindInfo* k = KindOf(control);
  return k != nullptr && k->back_colour;
}

// DriveListBox and DirListBox take the focus colour but get no wrapper here, so their colour
// changes only when GotFocus and LostFocus are called on the entry directly.
std::optional<WrapperKind> WrapperOf(const forms::Control& control) {
  switch (control.Kind()) {
    case ControlKind::TextBox: return WrapperKind::TextBox;
    case ControlKind::ComboBox: return WrapperKind::ComboBox;
    case ControlKind::MaskEdBox: return WrapperKind::MaskedBox;
    case ControlKind::ListBox: return WrapperKind::ListBox;
    case ControlKind::ListView: return WrapperKind::ListView;
    case ControlKind::TreeView: return WrapperKind::TreeView;
    case ControlKind::MSFlexGrid: return WrapperKind::MSFlexGrid;
    default: return std::nullopt;
  }
}

}  // namespace brev::hooks
