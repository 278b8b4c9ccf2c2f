// What every word and phrase search form shares: it keeps the connection of
// the database it was opened for (applied at load and on every activation),
// changes its height between the phrase stage and the restriction stage only
// while its window is in the normal state, shows its name on Ctrl + right
// click, and gives back the main window's menu entries it held when it goes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "forms/form.h"

namespace brev::wordsearch {

class TwoStageForm : public forms::Form {
 public:
  TwoStageForm(std::string name, std::string tag, std::string caption);

  int16_t OwnConnection() const { return connection_; }

 protected:
  // Load: the connection of the menu command that opened the form.
  void AdoptConnection();
  // Activation: date checks run again and the form's database is selected.
  void ApplyConnection();
  // A stage's size; a minimised or maximised form keeps its own.
  void SetStageSize(int height, std::optional<int> width = {});
  // Load of a document or file folder search: the word index opened (false
  // after its message when it cannot be), and outside the standard database
  // the box searches closed to the menu while this form is open.
  bool OpenWordIndex();
  // About to close: an open term picker goes first.
  static void CloseTermPicker();
  // The database the program works on is not the standard one.
  static bool OutsideStandard();
  static void SetMenuEntry(const char* item, bool enabled);
  // Unload: Box text and phrase come back outside the standard database when
  // no other file folder or document search or result form is open, Global
  // when no other word or phrase search form is.
  void GiveBackMenuEntries();
  // Unloads the loaded forms of those names (a form that is not loaded stays closed).
  static void UnloadForms(std::initializer_list<const char*> names);
  // The control shows the form's name on Ctrl + right click, as the form does.
  void ShowsFormName(forms::Control& control);

  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

 private:
  int16_t connection_ = 0;
};

}  // namespace brev::wordsearch
