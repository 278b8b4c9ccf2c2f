// A restriction list of one code table: a drop-down list in the fixed-pitch
// face (code padded to 15 characters, then its description) beside a hidden
// list of the bare codes, position for position. It holds only "SELECT ALL"
// until its first drop-down, which reads the table once.
#pragma once

#include <functional>
#include <string>

#include "core/field_at.h"
#include "forms/list_controls.h"
#include "layouts/record_file.h"

namespace brev::wordsearch {

// Which records of a list's table the user may not see.
enum class Withheld { None, Codes, Departments };
// How an entry shows its record.
enum class EntryText { PaddedWithDescription, PaddedCode, BareCode };

// Where a list's entries come from: a key-order scan of one file from a key
// value; with a type letter, the scan keeps to the records of that letter.
struct CodeSource {
  RecordFile file;
  core::FieldDescriptor key;
  std::string key_value;  // the type letter, or " " for a whole file
  core::FieldDescriptor code;
  core::FieldDescriptor description;
  bool by_type_letter;
  Withheld withheld = Withheld::None;
  EntryText entry = EntryText::PaddedWithDescription;
  // Filled by the code-table loader of the core instead of a scan; such a
  // list has no hidden list and its code is the first 11 characters shown.
  bool code_list_loader = false;
};

// Code tables of the restriction lists.
CodeSource CodeTypeSource(char type_letter, Withheld withheld = Withheld::None);  // CODE records of one type
CodeSource OfficerSource();                                                       // every action officer (AO)
CodeSource DepartmentSource(Withheld withheld = Withheld::None);                  // every department (DEPT)
CodeSource BoxTypeSource();                                                       // every box type (BOXT)
// CODE records of one type through the core's loader, withheld codes left out.
CodeSource LoadedCodeSource(char type_letter);

class CodeListBox {
 public:
  // Connects the list's DropDown and Click; call Reset at load. `codes` is
  // null for a list filled by the core's loader.
  CodeListBox(forms::ComboBox& shown, forms::ListBox* codes, CodeSource source);

  // "SELECT ALL" and "*ALL" alone, selected; not filled.
  void Reset();
  // FillCodeBox: reads the table the first time only.
  void Fill();
  // SyncCodeList: the hidden list follows the shown one.
  void Sync();
  // The chosen code, or "*ALL" (of a list without hidden list, the first 11
  // characters shown).
  std::string Code() const;
  // The first fill reads its table in another database: `before` selects it,
  // `after` the form's own again. Either may refuse (false): the list then
  // stays unfilled, so the next drop-down tries again.
  void ReadElsewhere(std::function<bool()> before, std::function<void()> after);
  // The first key pressed in the list fills it too, before the key acts.
  void FillOnKey();
  bool Filled() const { return filled_; }

 private:
  forms::ComboBox& shown_;
  void Scan();

  forms::ListBox* codes_;
  CodeSource source_;
  std::function<bool()> before_;
  std::function<void()> after_;
  bool filled_ = false;
};

}  // namespace brev::wordsearch
