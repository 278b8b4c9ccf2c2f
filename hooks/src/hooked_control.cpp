/*
 * Carries out the focus behaviour of one hooked control. SetControl notes the control and its
 * colour and attaches a wrapper where the kind has one; the wrapper then calls GotFocus and
 * LostFocus. Focus in saves the colour that focus out puts back, so the two work as a pair.
 * Controls are not owned: a liveness token is kept beside each pointer and checked before use,
 * since a form may destroy them first.
 */
#include "hooked_control.h"

#include "codepage/codepage.h"
#include "forms/list_controls.h"
#include "forms/run_time_error.h"
#include "forms/text_controls.h"

namespace brev::hooks {

namespace {

// An empty token counts as expired, so a pointer that was cleared together with its token also
// gives nullptr.
forms::Control* IfAlive(forms::Control* control, const std::weak_ptr<const void>& alive) {
  return alive.expired() ? nullptr : control;
}

// Kinds without a case are left alone; the three handled are those IsSelectable can accept.
void SelectAll(forms::Control& control) {
  const int length = static_cast<int>(control.Text().size());
  switch (control.Kind()) {
    case forms::ControlKind::TextBox: {
      auto& box = static_cast<forms::TextBox&>(control);
      box.SetSelStart(0);
      box.SetSelLength(length);
      break;
    }
    case forms::ControlKind::ComboBox: {
      auto& combo = static_cast<forms::ComboBox&>(control);
      combo.SetSelStart(0);
      combo.SetSelLength(length);
      break;
    }
    case forms::ControlKind::MaskEdBox: {
      auto& masked = static_cast<forms::MaskEdBox&>(control);
      masked.SetSelStart(0);
      masked.SetSelLength(length);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// For the focus handlers, which cannot work without a control: after Free, or once the control is
// gone, they raise a run-time error instead of using a dead pointer.
forms::Control& HookedControl::Live() const {
  forms::Control* control = Control();
  if (control == nullptr) throw forms::RunTimeError(forms::kErrObjectNotSet, "Object variable or With block variable not set");
  return *control;
}

forms::Control* HookedControl::Control() const { return IfAlive(control_, control_alive_); }
forms::Control* HookedControl::Control2() const { return IfAlive(control2_, control2_alive_); }
forms::Control* HookedControl::Label() const { return IfAlive(label_, label_alive_); }

void HookedControl::SetControl(forms::Control& control) {
  control_ = &control;
  control_alive_ = control.Liveness();
  // Gives LostFocus a true colour to restore even if it comes before any GotFocus.
  if (IsColourable(control)) saved_back_colour_ = control.BackColor();
  std::optional<WrapperKind> kind = WrapperOf(control);
  if (!kind) return;
  auto& slot = wrappers_[static_cast<size_t>(*kind)];
  if (slot) return;
  slot = std::make_unique<FocusWrapper>(*kind);
  slot->SetControl(control);
  // Must follow SetControl, which starts with the wrapper's own Free and so clears the parent; the
  // other way round, events would reach no entry.
  slot->SetParent(this);
}

void HookedControl::GotFocus() {
  forms::Control& control = Live();
  if (!ignore_colour_ && IsColourable(control)) {
    // Saved again on each focus in, so a colour the program gave the field meanwhile is what comes
    // back.
    saved_back_colour_ = control.BackColor();
    control.SetBackColor(focus_colour_);
    if (forms::Control* second = Control2()) second->SetBackColor(control.BackColor());
  }
  if (!ignore_select_all_ && IsSelectable(control)) SelectAll(control);
}

void HookedControl::LostFocus() {
  forms::Control& control = Live();
  if (!ignore_colour_ && IsColourable(control)) {
    control.SetBackColor(saved_back_colour_);
    if (forms::Control* second = Control2()) second->SetBackColor(control.BackColor());
  }
  // The colour is restored before this test, so a field that was locked or disabled while it had
  // the focus still loses the focus colour, but its text stays untouched.
  if (!IsSelectable(control)) return;
  // Each step writes the text back, also when it did not change.
  if (control.Kind() != forms::ControlKind::MaskEdBox) {
    std::string text = control.Text();
    // "AB  " has its last non-blank at 1, so erasing starts at 2. With blanks alone the search
    // gives npos, and adding 1 wraps to 0, which empties the text.
    text.erase(text.find_last_not_of(' ') + 1);
    control.SetText(text);
  }
  // Reads the text again, so it works on the trimmed one. Masked boxes skip the trimming but not
  // this.
  if (uppercase_) control.SetText(codepage::ToUpper1252(control.Text()));
}

void HookedControl::SetLabel(forms::Control* label) {
  // Tested before anything is stored, so a refused control leaves the earlier label in place.
  if (label != nullptr && label->Kind() != forms::ControlKind::Label)
    throw forms::RunTimeError(forms::kErrTypeMismatch, "Type mismatch");
  label_ = label;
  label_alive_ = label != nullptr ? label->Liveness() : std::weak_ptr<const void>();
  if (label != nullptr) label->SetFontBold(mandatory_);
}

void HookedControl::SetControl2(forms::Control* control) {
  control2_ = control;
  control2_alive_ = control != nullptr ? control->Liveness() : std::weak_ptr<const void>();
}

// The flag is kept even without a label; SetLabel applies it when one arrives later.
void HookedControl::SetMandatory(bool mandatory) {
  mandatory_ = mandatory;
  if (forms::Control* label = Label()) label->SetFontBold(mandatory);
}

// Detaches the wrappers so that no further event arrives, then destroys them. A second call finds
// nothing left and does no harm.
void HookedControl::Free() {
  control_ = nullptr;
  control_alive_.reset();
  label_ = nullptr;
  label_alive_.reset();
  for (auto& wrapper : wrappers_) {
    if (wrapper) wrapper->Free();
    wrapper.reset();
  }
}

}  // namespace brev::hooks
