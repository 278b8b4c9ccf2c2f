// A restriction list of one code table: a drop-down list in the fixed-pitch
// face (code padded to 15 characters, then its description) beside a hidden
// list of the bare codes, position for position. It holds only "SELECT ALL"
// until its first drop-down, which reads the table once.
#pragma once

#include <string>

#include "core/field_at.h"
#include "forms/list_controls.h"

namespace brev::wordsearch {

// Where a list's entries come from: a key-order scan of one file from a key
// value; with a type letter, the scan keeps to the records of that letter.
struct CodeSource {
  int file;
  core::FieldDescriptor key;
  std::string key_value;  // the type letter, or " " for a whole file
  core::FieldDescriptor code;
  core::FieldDescriptor description;
  bool by_type_letter;
};

// Code tables of the restriction lists.
CodeSource CodeTypeSource(char type_letter);  // CODE records of one type
CodeSource OfficerSource();                   // every action officer (AO)
CodeSource DepartmentSource();                // every department (DEPT)

class CodeListBox {
 public:
  // Connects the list's DropDown and Click; call Reset at load.
  CodeListBox(forms::ComboBox& shown, forms::ListBox& codes, CodeSource source);

  // "SELECT ALL" and "*ALL" alone, selected; not filled.
  void Reset();
  // FillCodeBox: reads the table the first time only.
  void Fill();
  // SyncCodeList: the hidden list follows the shown one.
  void Sync();
  // The chosen code, or "*ALL".
  std::string Code() const;
  bool Filled() const { return filled_; }

 private:
  forms::ComboBox& shown_;
  forms::ListBox& codes_;
  CodeSource source_;
  bool filled_ = false;
};

}  // namespace brev::wordsearch
