#include "wordsearch/code_list_box.h"

#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "forms/form.h"

namespace brev::wordsearch {

namespace {
constexpr int kAo = 2, kCode = 6, kDept = 8;
constexpr int kCodeColumn = 15;
constexpr char kAll[] = "*ALL";
}  // namespace

CodeSource CodeTypeSource(char type_letter) {
  return {kCode, core::FieldAt(kCode, 0, 1), std::string(1, type_letter), core::FieldAt(kCode, 1, 10),
          core::FieldAt(kCode, 11, 70), true};
}
CodeSource OfficerSource() {
  return {kAo, core::FieldAt(kAo, 0, 10), " ", core::FieldAt(kAo, 0, 10), core::FieldAt(kAo, 10, 30), false};
}
CodeSource DepartmentSource() {
  return {kDept, core::FieldAt(kDept, 0, 4), " ", core::FieldAt(kDept, 0, 4), core::FieldAt(kDept, 4, 30), false};
}

CodeListBox::CodeListBox(forms::ComboBox& shown, forms::ListBox& codes, CodeSource source)
    : shown_(shown), codes_(codes), source_(std::move(source)) {
  shown_.DropDown.Connect([this] { Fill(); });
  shown_.Click.Connect([this] { Sync(); });
}

void CodeListBox::Reset() {
  shown_.Clear();
  codes_.Clear();
  shown_.AddItem(core::PadToLength(kAll, kCodeColumn) + "SELECT ALL");
  codes_.AddItem(kAll);
  shown_.SetListIndex(0);
  Sync();
  filled_ = false;
}

void CodeListBox::Fill() {
  if (filled_) return;
  filled_ = true;
  forms::Form& form = shown_.Parent();
  core::ShowHourglass(form);
  core::ClearRecordBuffer(source_.file);
  core::SetField(source_.key, source_.key_value);
  core::db_io_start(source_.file, 0, 0, 1025);
  for (core::db_io_next(source_.file, 0); core::db_io_erc == 0; core::db_io_next(source_.file, 0)) {
    if (source_.by_type_letter && core::FieldText(source_.key) != source_.key_value) break;
    const std::string code = core::FieldText(source_.code);
    shown_.AddItem(core::PadToLength(code, kCodeColumn) + core::FieldText(source_.description));
    codes_.AddItem(code);
  }
  core::db_io_endstart(source_.file);
  if (shown_.ListCount() > 0) {
    shown_.SetListIndex(0);
    Sync();
  }
  core::ShowDefaultPointer(form);
}

void CodeListBox::Sync() {
  const int index = shown_.ListIndex();
  if (index >= 0 && index < codes_.ListCount()) codes_.SetListIndex(index);
}

std::string CodeListBox::Code() const { return codes_.Text(); }

}  // namespace brev::wordsearch
