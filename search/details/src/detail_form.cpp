/*
 * Gives detail windows their common building blocks: laying out labelled boxes, guarding date
 * entry and finding a window already open under a caption. DesignFixedChild sets the starting
 * size, and GrowToHold can heighten the form once its controls are placed. The AddLabelledRows
 * overloads hand the created controls back through the pointers in each row. The two free
 * functions read configuration and related items, replacing what the kConf and kExt buffers held.
 */
#include "details/detail_form.h"

#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/form_helpers.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/forms_collection.h"
#include "forms/keys.h"
#include "forms/ui_services.h"

namespace brev::details {

namespace {
// Labels are 30 shorter than this and AddLabelledRows sets them 30 lower, so label and box end on
// the same line: 30 + 255 = 285.
constexpr int kRowHeight = 285;
}  // namespace

// An empty optional means there is no C00 record, which callers can tell apart from a record whose
// switch is blank.
std::optional<std::string> InternalNumberSwitch() {
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  if (!core::RecordFound(kConf)) return std::nullopt;
  return core::FieldText(core::CONF_show_internal_no);
}

// Clears the buffer, then reads by type and number. Blank lines are skipped; with no record or no
// text the list ends up empty and disabled, otherwise its first entry is selected.
void ShowRelatedItems(forms::ComboBox& list, char kind, int32_t internal_no) {
  core::ClearRecordBuffer(kExt);
  core::SetField(core::EXT_type, std::string(1, kind));
  core::SetField(core::EXT_internal_no, internal_no);
  core::db_io_read(kExt, 0, 0);
  const bool found = core::RecordFound(kExt);
  list.Clear();
  list.SetEnabled(true);
  list.SetLocked(false);
  for (const core::FieldDescriptor* line : core::EXT_text_rows) {
    if (!found) break;
    const std::string text = core::FieldText(*line);
    if (!core::IsBlank(text)) list.AddItem(text);
  }
  if (list.ListCount() > 0)
    list.SetListIndex(0);
  else
    list.SetEnabled(false);
}

void DetailForm::DesignFixedChild(const char* caption, int border, bool min_button, int width, int height) {
  SetCaption(caption);
  SetMdiChild(true);
  SetBorderStyle(border);
  SetMinButton(min_button);
  SetMaxButton(false);
  Move(0, 0, width, height);
}

// Only ever enlarges the form. With top 4000, height 285, margin 100 and an inner height of 4200,
// 185 is missing and is added to the outer height.
void DetailForm::GrowToHold(const forms::Control& control, int margin) {
  const int short_by = control.Top() + control.Height() + margin - ScaleHeight();
  if (short_by > 0) SetHeight(Height() + short_by);
}

forms::Label* DetailForm::AddLabel(forms::Container& in, const char* name, const std::string& caption, int left,
                                   int top, int width, std::optional<int> index) {
  auto* label = Add<forms::Label>(name, {&in, index});
  label->SetCaption(caption);
  label->Move(left, top, width, kRowHeight - 30);
  return label;
}

forms::TextBox* DetailForm::AddBox(forms::Container& in, const char* name, int left, int top, int width,
                                   std::optional<int> index) {
  auto* box = Add<forms::TextBox>(name, {&in, index});
  box->Move(left, top, width, kRowHeight);
  return box;
}

forms::MaskEdBox* DetailForm::AddDateBox(forms::Container& in, const char* name, int left, int top) {
  auto* box = Add<forms::MaskEdBox>(name, forms::In(in));
  box->Move(left, top, 1080, kRowHeight);
  return box;
}

// A row's shift moves label and box together, and a box width of 0 means the column's width.
void DetailForm::AddLabelledRows(forms::Container& in, const RowColumn& column,
                                 std::initializer_list<LabelledRow<forms::TextBox>> rows) {
  for (const auto& row : rows) {
    *row.label = AddLabel(in, row.label_name, row.caption, column.label_left + row.shift, row.top + 30,
                          column.label_width);
    *row.box = AddBox(in, row.box_name, column.box_left + row.shift, row.top,
                      row.box_width != 0 ? row.box_width : column.box_width);
  }
}

// Date boxes ignore the widths in row and column, since AddDateBox fixes theirs at 1080.
void DetailForm::AddLabelledRows(forms::Container& in, const RowColumn& column,
                                 std::initializer_list<LabelledRow<forms::MaskEdBox>> rows) {
  for (const auto& row : rows) {
    *row.label = AddLabel(in, row.label_name, row.caption, column.label_left + row.shift, row.top + 30,
                          column.label_width);
    *row.box = AddDateBox(in, row.box_name, column.box_left + row.shift, row.top);
  }
}

// Both controls are captured by reference, so cancel must live as long as the box can raise these
// events. Without validates, just the focus handler is connected.
void DetailForm::GuardDateBox(forms::MaskEdBox& box, forms::Control& cancel, bool validates) {
  box.GotFocus.Connect([&cancel] {
    if (core::SkipDateValidation != 0 && cancel.Visible() && cancel.Enabled()) cancel.SetFocus();
  });
  if (!validates) return;
  box.Validate.Connect([&box](int& Cancel) {
    core::ControlDateBox date_box(box);
    // No verdict (while a detail window is active) lets the focus go.
    const std::optional<bool> verdict = core::MaskTextToDate(date_box);
    // A nonzero Cancel keeps the focus in the box until the date is accepted.
    if (verdict.has_value() && !*verdict) Cancel = -1;
  });
}

bool DetailForm::BringForwardWindow(const std::string& caption, bool ignore_case) {
  const std::string wanted = core::Trim(caption);
  for (forms::Form* form : forms::Forms()) {
    if (form == this || !form->IsLoaded() || form->Tag() == "SearchMenu") continue;
    const std::string shown = core::Trim(form->Caption());
    if (ignore_case ? !core::SameText(shown, wanted) : shown != wanted) continue;
    // A minimised match takes over this window's state, unless this window is minimised too.
    if (form->WindowState() == forms::vbMinimized && WindowState() != forms::vbMinimized)
      form->SetWindowState(WindowState());
    form->BringToFront();
    return true;
  }
  return false;
}

void DetailForm::ShowFormName(int button, int shift, const std::string& code) {
  // The shift state must equal Ctrl exactly, so Ctrl together with Shift or Alt does nothing.
  if (button == forms::vbRightButton && shift == forms::vbCtrlMask)
    core::ShowMessage("Form name: " + code, forms::vbOKOnly, "");
}

void DetailForm::ShowFormNameOn(forms::Control& control, const std::string& code) {
  control.MouseDown.Connect([this, code](int button, int shift, int, int) { ShowFormName(button, shift, code); });
}

}  // namespace brev::details
