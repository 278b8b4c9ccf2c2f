/*
 * Offers codes from a record file in a combo box, which is read when first dropped down, with an
 * optional second list of the bare codes kept on the same row. Reset leaves one *ALL row in both
 * and clears filled_, so that the next drop-down reads again. Fill either hands the combo box to
 * the shared loader or runs Scan between the two hooks given to ReadElsewhere. Code takes the
 * choice from the second list, or cuts it out of the shown text where there is no such list.
 */
#include "wordsearch/code_list_box.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/list_fillers.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/form.h"
#include "code_column.h"
#include "layouts/record_file.h"

namespace brev::wordsearch {

namespace {
// Less than kCodeColumn (15), so the cut made in Code ends before the description begins.
constexpr size_t kShownCodeLength = 11;
constexpr char kAll[] = "*ALL";

bool IsWithheld(Withheld withheld) {
  switch (withheld) {
    case Withheld::Codes:
      return core::IsCodeRecordRestricted();
    case Withheld::Departments:
      return core::IsDepartmentRestricted();
    case Withheld::None:
      break;
  }
  return false;
}
}  // namespace

// The key value is the type letter, and the true makes Scan stop at the first record of another
// letter: a source for 'A' ends where the next type begins.
CodeSource CodeTypeSource(char type_letter, Withheld withheld) {
  return {kCode, core::CODE_type, std::string(1, type_letter), core::CODE_code, core::CODE_description, true, withheld};
}
CodeSource OfficerSource() { return {kAo, core::AO_no, " ", core::AO_no, core::AO_name, false}; }
CodeSource DepartmentSource(Withheld withheld) {
  return {kDept, core::DEPT_no, " ", core::DEPT_no, core::DEPT_name, false, withheld};
}
CodeSource BoxTypeSource() { return {kBoxt, core::BOXT_code, "", core::BOXT_code, core::BOXT_description, false}; }
// Fill gives such a source to the loader with its key value alone, so neither Scan nor the
// ReadElsewhere hooks run for it.
CodeSource LoadedCodeSource(char type_letter) {
  CodeSource source = CodeTypeSource(type_letter, Withheld::Codes);
  source.code_list_loader = true;
  return source;
}

CodeListBox::CodeListBox(forms::ComboBox& shown, forms::ListBox* codes, CodeSource source)
    : shown_(shown), codes_(codes), source_(std::move(source)) {
  shown_.DropDown.Connect([this] { Fill(); });
  shown_.Click.Connect([this] { Sync(); });
}

void CodeListBox::Reset() {
  shown_.Clear();
  if (codes_ != nullptr) codes_->Clear();
  shown_.AddItem(core::PadToLength(kAll, kCodeColumn) + "SELECT ALL");
  if (codes_ != nullptr) codes_->AddItem(kAll);
  shown_.SetListIndex(0);
  Sync();
  filled_ = false;
}

void CodeListBox::ReadElsewhere(std::function<bool()> before, std::function<void()> after) {
  before_ = std::move(before);
  after_ = std::move(after);
}

void CodeListBox::FillOnKey() {
  shown_.KeyDown.Connect([this](int&, int) { Fill(); });
}

void CodeListBox::Fill() {
  if (filled_) return;
  if (source_.code_list_loader) {
    filled_ = true;
    core::LoadCodeList(shown_, source_.key_value, 10);
    shown_.AddItem(core::PadToLength(kAll, kCodeColumn) + "SELECT ALL", 0);
    shown_.SetListIndex(0);
    return;
  }
  forms::Form& form = shown_.Parent();
  // Pending events run here, before any file is moved to another database.
  core::ShowHourglass(form);
  // A refusal leaves filled_ false, so the next drop-down tries again. The after hook is called
  // unchecked here: whoever gives a before must give an after too.
  if (before_ && !before_()) {
    after_();
    core::ShowDefaultPointer(form);
    return;
  }
  filled_ = true;
  try {
    Scan();
  } catch (const core::RecordReadError&) {
    // A list cut short would look like all the codes there are: it is left
    // as it was before, read again at the next drop-down, and the failure
    // is told (the form runtime's gate).
    core::db_io_endstart(source_.file);
    Reset();
    if (after_) after_();
    core::ShowDefaultPointer(form);
    throw;
  }
  if (after_) after_();
  core::ShowDefaultPointer(form);
}

void CodeListBox::Scan() {
  core::ClearRecordBuffer(source_.file);
  core::SetField(source_.key, source_.key_value);
  core::db_io_start(source_.file, 0, 0, 1025);
  for (core::db_io_next(source_.file, 0); core::RecordFound(source_.file); core::db_io_next(source_.file, 0)) {
    if (source_.by_type_letter && core::FieldText(source_.key) != source_.key_value) break;
    if (IsWithheld(source_.withheld)) continue;
    const std::string code = core::FieldText(source_.code);
    switch (source_.entry) {
      case EntryText::PaddedWithDescription:
        shown_.AddItem(core::PadToLength(code, kCodeColumn) + core::FieldText(source_.description));
        break;
      case EntryText::PaddedCode:
        shown_.AddItem(core::PadToLength(code, kCodeColumn));
        break;
      case EntryText::BareCode:
        shown_.AddItem(code);
        break;
    }
    // One row for each row added above, whatever the entry text: Sync matches the two lists by
    // index alone.
    if (codes_ != nullptr) codes_->AddItem(code);
  }
  core::db_io_endstart(source_.file);
  if (shown_.ListCount() > 0) {
    shown_.SetListIndex(0);
    Sync();
  }
}

void CodeListBox::Sync() {
  if (codes_ == nullptr) return;
  const int index = shown_.ListIndex();
  if (index >= 0 && index < codes_->ListCount()) codes_->SetListIndex(index);
}

std::string CodeListBox::Code() const {
  // Padding first makes the cut work for short typed text too: "AB" gives "AB" and nine blanks.
  if (codes_ == nullptr) return core::PadToLength(shown_.Text(), kShownCodeLength).substr(0, kShownCodeLength);
  return codes_->Text();
}

}  // namespace brev::wordsearch
