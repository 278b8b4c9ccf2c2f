// The shared helpers that work on forms: message boxes and the beep through
// the form runtime, the busy pointer, making a form read-only, fitting a
// caption, and the date checks on masked edit and text boxes.
#pragma once

#include <cstdint>
#include <string>

#include "core/dates.h"

namespace brev::forms {
class Control;
class Form;
class MaskEdBox;
}  // namespace brev::forms

namespace brev::core {

struct FieldDescriptor;
class RecordReadError;

// Routes ShowMessage and Beep to the form runtime, has every message box
// name records that could not be reached (WithUnreachableRecordsNamed), and
// has every event handler that a read failed in tell it (TellFailedRead, the
// form runtime's handler failure hook); the program calls it once at
// start-up.
void InstallFormServices();

// Tells a read that failed in a handler of `window` (nullptr: of no form),
// the one way both programs tell it: the window enabled again with the
// default pointer, and the read's own words ("Error #94 while reading FILE
// rec.", the server named after them while the records cannot be reached).
// Never as a record that is not there, an empty list or a run-time error.
void TellFailedRead(forms::Form* window, const RecordReadError& error);
// The first half of it: the window enabled again with the default pointer.
void GiveWindowBack(forms::Form* window);

void ShowHourglass(forms::Form& form);
void ShowDefaultPointer(forms::Form& form);
void SetScreenPointer(int16_t kind);

// Locks or unlocks the data controls of the form (read_only -1 locks).
void SetFormReadOnly(forms::Form& form, int16_t read_only);
// Beeps when the box holds as many characters as the field it edits.
void BeepWhenFull(forms::Control& box, const FieldDescriptor& field);
// Whole text lines of the form's font that fit into the control.
int16_t LinesPerControl(forms::Form& form, forms::Control& control);
// Gives the control as much of the caption as fits into its width; a cut
// caption is kept whole on the control (Control::CutCaption) for the layout
// check.
void SizeControlToCaption(const std::string& caption, forms::Control& control, forms::Form& form);

// A masked edit box (or a text box) as the date checks see it. The masked
// box of the platform has no separate display format: the input mask alone
// decides what the user sees.
class ControlDateBox : public DateBox {
 public:
  explicit ControlDateBox(forms::Control& control) : control_(control) {}
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetFormatAndMask(const std::string& format, const std::string& input_mask) override;
  void Select(int start, int length) override;
  bool CanTakeFocus() const override;
  void SetFocus() override;

 private:
  forms::Control& control_;
};

}  // namespace brev::core
