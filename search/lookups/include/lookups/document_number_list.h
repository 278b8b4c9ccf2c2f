// The document registration number list: a pick list over the visible
// documents in registration number order. OK opens the document's detail
// window (loose, or attached to a file folder) and hands the number to the
// launcher; the window stays open. Opened with PickOnly set (modally, by a
// window that needs a document chosen), OK only picks: PickMade,
// DialogOkFlag, PickedValue and the DOCS buffer tell the opener which
// document, and the list closes.
#pragma once

#include <cstdint>
#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "lookups/keyed_pick_list.h"

namespace brev::lookups {

class DocNumberList : public KeyedPickList {
 public:
  DocNumberList();
  // A pick-only list is a window of its own (not inside the main window), so
  // that its opener can show it modally.
  explicit DocNumberList(bool pick_only);

  bool PickOnly = false;

  forms::Label* Label1;
  forms::TextBox* regno;
  forms::ListView* lsvTable;
  forms::CommandButton* ok;
  forms::CommandButton* cancel;
  forms::CommandButton* prv;
  forms::CommandButton* up;
  forms::CommandButton* down;
  forms::CommandButton* Nxt;
  forms::Timer* Timer1;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_KeyDown(int& KeyCode, int Shift) override;

  PageFill Fetch(Direction direction, const PageKey& start, int count, int rows) override;
  void AfterFill(Direction direction, const PageFill& fill, const ListBefore& before) override;
  void RekeyTimerElapsed() override;
  void RowClicked() override;
  bool OkTakesRow(int row) const override;
  void OkClicked() override;
  void CancelClicked() override;

 private:
  void DocListLayout();
  void DocListCompleteNumber();
  void DocListHandBack();
  void regno_Change();

  // Writes the number box without starting a re-key.
  void WriteNumber(const std::string& number);
  void OkFails(const std::string& message);
};

}  // namespace brev::lookups
