/*
 * Shows the extra metadata fields of one record for viewing or editing. Its opener leaves the key,
 * mode and record number in core's shared variables; Form_Load copies them, lays out the slots the
 * key defines and, in view mode, reads the values. Form_Activate fills the controls from values_,
 * and cmdOK_Click writes edited values back to core::ExtendedValues. Slots are one numbering over
 * two control arrays, text and number boxes first and date boxes last. The buttons hide the window
 * instead of unloading it.
 */
#include "extmeta/extended_form.h"

#include <algorithm>
#include <vector>

#include "app/available_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "core/dates.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/session_windows.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"

namespace brev::extmeta {
namespace {

// Slots 0 to 17 live in Extfield and the rest in date1, where the index starts again: slot 19 is
// date1[1].
constexpr int kDateSlot = 18, kSlots = core::kExtendedFields;
// The topic of the shared help file the window opens at.
constexpr int kSharedHelpContext = 3;

struct Place {
  int label_left, label_top, left, top;
};
// Designed places of each slot's label and box.
constexpr Place kDesigned[kSlots] = {
    {50, 75, 1980, 0},      {50, 435, 1980, 360},   {50, 795, 1980, 720},   {50, 1155, 1980, 1080},
    {50, 1560, 1980, 1440}, {50, 1920, 1980, 1800}, {50, 2280, 1980, 2160}, {45, 2520, 1980, 2520},
    {0, 2880, 1980, 2880},  {0, 3240, 1980, 3240},  {45, 3600, 1980, 3600}, {45, 4800, 1980, 4800},
    {5520, 120, 7560, 0},   {5520, 480, 7560, 360}, {5520, 840, 7560, 720}, {5520, 1080, 7560, 1080},
    {5520, 1440, 7560, 1440}, {5520, 1800, 7560, 1800}, {5520, 2160, 7560, 2160}, {5520, 2520, 7560, 2520},
    {5520, 2880, 7560, 2880}};

// These slots take numbers; 15 to 17 among them also get decimals when the user leaves them.
bool IsNumberSlot(int slot) { return slot >= 12 && slot <= 17; }

// Counts CR LF pairs, going on two characters after each hit. Two lines that both end in a pair
// give 2, and a lone LF is not counted.
int LineBreaks(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
  return count;
}

}  // namespace

ExtendedForm::ExtendedForm() : Form("frmExtend") {
  SetHelpContextID(core::help::kExtendedMetadata);
  SetCaption("Extended Metadata");
  Move(0, 0, 10695, 5955);
  for (int slot = 0; slot < kSlots; ++slot) {
    forms::Label* label = ExtLabel[static_cast<size_t>(slot)] = Add<forms::Label>("ExtLabel", forms::Member(slot));
    label->SetText("label");
    label->SetAlignment(1);
    label->Move(kDesigned[slot].label_left, kDesigned[slot].label_top, 1875, 195);
    if (slot >= kDateSlot) {
      forms::MaskEdBox* box = date1[static_cast<size_t>(slot - kDateSlot)] =
          Add<forms::MaskEdBox>("date1", forms::Member(slot - kDateSlot));
      box->Move(kDesigned[slot].left, kDesigned[slot].top, 1125, 285);
      // In view mode a date box passes the focus on to OK, so that the user cannot type in it.
      box->GotFocus.Connect([this] {
        if (mode_ == kViewMode && cmdOK->Visible()) cmdOK->SetFocus();
      });
      continue;
    }
    // Slots 10 and 11 are the multi-line boxes, wider and taller than the others.
    const bool memo = slot == 10 || slot == 11;
    forms::TextBox* box = Extfield[static_cast<size_t>(slot)] =
        memo ? Add<forms::MultiLineTextBox>("Extfield", forms::Member(slot)) : Add<forms::TextBox>("Extfield", forms::Member(slot));
    box->Move(kDesigned[slot].left, kDesigned[slot].top, memo ? 7845 : slot < 10 ? 3135 : 1650, memo ? 1110 : 300);
    box->SetMaxLength(slot < 10 ? 60 : slot == 10 ? 255 : slot == 11 ? 50000 : 16);
    // OK stops being the default button while a text box has the focus, so Enter there does not
    // confirm the window; LostFocus makes it the default again. In mode 1, slot 11 also gets an
    // empty first line with the caret on it, so that new text goes above the old.
    box->GotFocus.Connect([this, slot] {
      cmdOK->SetDefault(false);
      if (mode_ == 1 && slot == 11) {
        Extfield[11]->SetText("\r\n" + Extfield[11]->Text());
        Extfield[11]->SetSelStart(0);
      }
    });
    box->LostFocus.Connect([this, slot] {
      cmdOK->SetDefault(true);
      if (slot >= 15 && slot <= 17) DecimalLostFocus(slot);
    });
    if (IsNumberSlot(slot)) {
      box->Change.Connect([this, slot] { NumberChange(slot); });
      box->KeyPress.Connect([this](int& key) { NumberKeyPress(key); });
    }
    if (memo) box->Change.Connect([this, slot] { MemoChange(slot); });
  }
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetText("&OK");
  cmdOK->Move(9360, 120, 1155, 315);
  cmdOK->SetDefault(true);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetText("&Cancel");
  cmdCancel->Move(9360, 480, 1155, 315);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  cmdCancel->Click.Connect([this] { Hide(); });
}

// Hides the split between the two arrays from code that works on slots. The slot must be from 0 to
// kSlots - 1, as it is not checked here.
forms::Control& ExtendedForm::SlotControl(int slot) const {
  if (slot >= kDateSlot) return *date1[static_cast<size_t>(slot - kDateSlot)];
  return *Extfield[static_cast<size_t>(slot)];
}

void ExtendedForm::Form_Load() {
  app::FocusHooks().HookForm(*this);
  core::PlaceAtLauncherPosition(*this);
  // The window keeps what it was opened for: the callers change the shared
  // request for the next window.
  key_ = core::ExtendedFormKey;
  mode_ = core::ExtendedFormMode;
  internal_no_ = core::ExtendedFormIntNo;
  ConfigureExtendedForm(key_);
  // Extra fields that could not be read are not shown blank: the window
  // goes once it has told why.
  if (mode_ == kViewMode &&
      !app::TellingFailedReads(*this, [this] { core::LoadExtendedValues(key_, internal_no_); }, [this] { Unload(); }))
    return;
  // In view mode these are the values just read. In the other modes nothing was read here, so the
  // window takes what core::ExtendedValues already holds.
  values_ = core::ExtendedValues;
  // For key C11 the caption names the document's registration number. The lookup uses the shared
  // DOCS record buffer, so its contents are saved first and restored afterwards, also when the
  // number cannot be converted and std::stoi throws.
  if (key_ == "C11") {
    core::SaveRecordBuffer(kDocs);
    core::ClearRecordBuffer(kDocs);
    try {
      core::SetField(core::DOCS_internal_no, std::stoi(core::Trim(internal_no_)));
      core::db_io_find(kDocs, 1);
      if (core::db_io_erc == 0) {
        core::db_io_read(kDocs, 1, 0);
        if (core::db_io_erc == 0)
          SetCaption("Extended Metadata - Doc Registration No. " +
                     core::TrimRight(core::FieldText(core::DOCS_registration)));
      }
    } catch (const std::exception&) {
      // No number, no document: the plain caption stays.
    }
    core::RestoreRecordBuffer(kDocs);
  }
  // -1 means that no slot is waiting for the focus; Form_Activate tests for it.
  error_focus_ = -1;
  // In the program that shares the launcher's help file under that name the
  // window opens the shared topic instead of its own.
  if (core::SameText(forms::AppExeName(), "DOZEDAVI")) SetHelpContextID(kSharedHelpContext);
}

void ExtendedForm::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

// The field definitions go into the shared core::ExtendedFieldLayout, so they must be loaded
// before the layout is applied.
void ExtendedForm::ConfigureExtendedForm(const std::string& key) {
  core::LoadExtendedFieldDefs(key, 0);
  LayOutFields(core::ExtendedFieldLayout);
}

// Hides each slot with a blank caption, places the others and then sets the tab order: down the
// left column, then down the right one.
void ExtendedForm::LayOutFields(const core::ExtendedFieldLayoutTable& layout) {
  std::vector<int> left, right;
  for (int slot = 0; slot < kSlots; ++slot) {
    forms::Label& label = *ExtLabel[static_cast<size_t>(slot)];
    forms::Control& box = SlotControl(slot);
    const std::string& caption = layout.captions[static_cast<size_t>(slot)];
    if (core::IsBlank(caption)) {
      label.SetVisible(false);
      box.SetVisible(false);
      continue;
    }
    label.SetVisible(true);
    box.SetVisible(true);
    label.SetText(caption);
    const int32_t x = layout.label_lefts[static_cast<size_t>(slot)];
    const int32_t y = layout.label_tops[static_cast<size_t>(slot)];
    // A left of -1 keeps the designed place. Otherwise the pair is moved together: with x 100 and
    // y 600 the label goes to 100, 420 and its box, past the label's width of 1875 and a gap of
    // 50, to 2025, 420.
    if (x != -1) {
      label.Move(x, y - 180, label.Width(), label.Height());
      box.Move(label.Left() + label.Width() + 50, y - 180, box.Width(), box.Height());
    }
    SetHeight(layout.form_height);
    (label.Left() < 3800 ? left : right).push_back(slot);
  }
  // Orders slots by the top their control has now, so it must run after all of them have been
  // placed. Tops of 720, 0 and 360 become 0, 720, 360 after the first pass and 0, 360, 720 after
  // the second.
  auto sort_by_top = [this](std::vector<int>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i; j < list.size(); ++j)
        if (SlotControl(list[j]).Top() < SlotControl(list[i]).Top()) std::swap(list[i], list[j]);
  };
  sort_by_top(left);
  sort_by_top(right);
  // The index runs on from the left list into the right one: with three slots on the left, the
  // right column starts at 3.
  int index = 0;
  for (int slot : left) SlotControl(slot).SetTabIndex(index++);
  for (int slot : right) SlotControl(slot).SetTabIndex(index++);
}

// Refills the boxes from values_ on each activation. values_ changes on load and on a confirmed
// OK, so typing abandoned with Cancel does not come back when the window is shown again.
void ExtendedForm::Form_Activate() {
  filling_ = true;
  for (forms::MaskEdBox* box : date1) {
    core::ControlDateBox date_box(*box);
    core::SetDateMask(date_box);
    box->SetText(core::DateToMaskText(std::string(" ")));
  }
  filling_ = false;
  for (int slot = 0; slot < kDateSlot; ++slot) {
    forms::TextBox& box = *Extfield[static_cast<size_t>(slot)];
    box.SetText("");
    const core::FieldValue& value = values_[static_cast<size_t>(slot)];
    // A value that holds something other than a string leaves the box empty; std::get would throw
    // on it.
    box.SetText(std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string());
  }
  for (int i = 0; i < 3; ++i) date1[static_cast<size_t>(i)]->SetText(core::DateToMaskText(values_[static_cast<size_t>(kDateSlot + i)]));
  if (mode_ == kViewMode) {
    core::SetFormReadOnly(*this, -1);
    // With Cancel hidden in view mode, OK takes over the Escape key.
    cmdCancel->SetVisible(false);
    cmdOK->SetCancel(true);
  } else {
    cmdCancel->SetVisible(true);
    cmdCancel->SetCancel(true);
  }
  if (error_focus_ >= 0 && error_focus_ < kSlots) {
    forms::Control& box = SlotControl(error_focus_);
    // A hidden or disabled box is passed over, as it cannot take the focus.
    if (box.Visible() && box.Enabled()) box.SetFocus();
  }
}

// Catches what NumberKeyPress does not see, such as pasted text. It tests which characters occur,
// not their order. The empty text it sets passes the test, so a further Change event ends at once.
void ExtendedForm::NumberChange(int slot) {
  forms::TextBox& box = *Extfield[static_cast<size_t>(slot)];
  const std::string text = box.Text();
  if (text.find_first_not_of("0123456789,.- ") == std::string::npos) return;
  forms::MsgBox("The number entered is not numerical.", forms::vbInformation);
  box.SetText("");
}

void ExtendedForm::MemoChange(int slot) {
  forms::TextBox& box = *Extfield[static_cast<size_t>(slot)];
  // The scroll bar comes with the fifth line break, that is, from six lines on.
  box.SetVerticalScrollBar(LineBreaks(box.Text()) >= 5);
}

// Lets digits, space, comma, minus and point through, and the control codes for Backspace and
// Ctrl+C, V, X and Z, so that editing and the clipboard still work. Setting the key to 0 drops it.
void ExtendedForm::NumberKeyPress(int& KeyAscii) {
  const bool passes = (KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == ' ' || KeyAscii == ',' || KeyAscii == '-' ||
                      KeyAscii == '.' || KeyAscii == 8 || KeyAscii == 3 || KeyAscii == 22 || KeyAscii == 24 ||
                      KeyAscii == 26;
  if (!passes) KeyAscii = 0;
}

// Completes a whole number on leaving the box: 12 becomes 12.00, while 12.5 and a blank box stay
// as they are.
void ExtendedForm::DecimalLostFocus(int slot) {
  if (mode_ == kViewMode) return;
  forms::TextBox& box = *Extfield[static_cast<size_t>(slot)];
  if (box.Text().find('.') == std::string::npos && !core::IsBlank(box.Text())) box.SetText(box.Text() + ".00");
}

void ExtendedForm::cmdOK_Click() {
  if (mode_ == kViewMode) {
    Hide();
    return;
  }
  for (int slot = 0; slot < kDateSlot; ++slot)
    core::ExtendedValues[static_cast<size_t>(slot)] = Extfield[static_cast<size_t>(slot)]->Text();
  // All three dates are checked before the first one is stored. An invalid one takes the focus and
  // keeps the window open, with values_ unchanged.
  for (int i = 0; i < 3; ++i) {
    core::ControlDateBox box(*date1[static_cast<size_t>(i)]);
    if (core::ValidateDateControl(box, 3, ExtLabel[static_cast<size_t>(kDateSlot + i)]->Text()) == core::kDateInvalid) {
      date1[static_cast<size_t>(i)]->SetFocus();
      return;
    }
  }
  for (int i = 0; i < 3; ++i)
    core::ExtendedValues[static_cast<size_t>(kDateSlot + i)] = core::SafeDateValue(date1[static_cast<size_t>(i)]->Text());
  // The window's own copy follows the confirmed values, so the next activation shows them.
  values_ = core::ExtendedValues;
  Hide();
}

void RegisterExtendedForm() {
  app::RegisterForm("frmExtend", []() -> forms::Form& { return forms::Load<ExtendedForm>(); });
}

}  // namespace brev::extmeta
