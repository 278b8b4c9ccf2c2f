// What the file folder and document detail windows share: the window's
// database (DetailContext, given by setDirInfo), captioned display fields
// placed in twips, masked date boxes that never keep the focus while a
// detail window is active, the busy mark of the commands that open other
// windows, and the form name on Ctrl + right button.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/available_forms.h"
#include "core/help_contexts.h"
#include "details/detail_context.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"

namespace brev::details {

// The internal-number display switch of CONF "C00" (offset 867), or nullopt
// when the record cannot be read.
std::optional<std::string> InternalNumberSwitch();

// The related items of a record (EXT of that kind and internal number) in a
// drop-down list: the texts that are not blank, in field order, the first
// selected; an empty list (no EXT record included) is disabled.
void ShowRelatedItems(forms::ComboBox& list, char kind, int32_t internal_no);

class DetailForm : public forms::Form, public app::AcceptsDirInfo {
 public:
  explicit DetailForm(std::string name) : Form(std::move(name)) { SetHelpContextID(core::help::kDetailWindows); }
  void setDirInfo(int16_t handle, const std::string& folder, const std::string& prefix) override {
    context_.GiveDirInfo(handle, folder, prefix);
  }
  const DetailContext& Context() const { return context_; }
  bool Busy() const { return busy_; }

 protected:
  // The design of a fixed-border MDI child without a maximise button.
  void DesignFixedChild(const char* caption, int border, bool min_button, int width, int height);
  // The window grows where its inside ends less than `margin` below the
  // control: the designed heights reckon with a lower frame than the child
  // windows have here, and the control's foot would be cut.
  void GrowToHold(const forms::Control& control, int margin);
  forms::Label* AddLabel(forms::Container& in, const char* name, const std::string& caption, int left, int top,
                         int width, std::optional<int> index = {});
  forms::TextBox* AddBox(forms::Container& in, const char* name, int left, int top, int width,
                         std::optional<int> index = {});
  forms::MaskEdBox* AddDateBox(forms::Container& in, const char* name, int left, int top);

  // One row of a column of captioned boxes; its label's text lines up with
  // the box's, 30 twips below the box's top.
  template <class Box>
  struct LabelledRow {
    forms::Label** label;
    const char* label_name;
    const char* caption;
    Box** box;
    const char* box_name;
    int top;
    int shift = 0;      // a row set right of the column's place
    int box_width = 0;  // a box of its own width; 0: the column's
  };
  struct RowColumn {
    int label_left, label_width, box_left, box_width;
  };
  // Adds each row's label, then its box (the tab order runs down the rows).
  void AddLabelledRows(forms::Container& in, const RowColumn& column,
                       std::initializer_list<LabelledRow<forms::TextBox>> rows);
  // Date boxes have the one width of a date.
  void AddLabelledRows(forms::Container& in, const RowColumn& column,
                       std::initializer_list<LabelledRow<forms::MaskEdBox>> rows);
  // The date box passes the focus to `cancel` while a detail window is
  // active; its Validate lets the focus go unless the date check says no.
  void GuardDateBox(forms::MaskEdBox& box, forms::Control& cancel, bool validates);
  // "Form name: " and the code on Ctrl + right button.
  void ShowFormNameOn(forms::Control& control, const std::string& code);
  void ShowFormName(int button, int shift, const std::string& code);

  // Brings forward the first open window (the main window excluded) whose
  // trimmed caption is `caption` (without regard to case when asked); a
  // minimised one takes this window's state unless this one is minimised.
  bool BringForwardWindow(const std::string& caption, bool ignore_case);

  // Runs a command under the busy mark: ignored while another runs; the
  // mark is cleared however the command ends.
  template <class Command>
  void Guarded(Command&& command) {
    if (busy_) return;
    busy_ = true;
    struct Clear {
      bool& mark;
      ~Clear() { mark = false; }
    } clear{busy_};
    command();
  }

  DetailContext context_;

 private:
  bool busy_ = false;
};

}  // namespace brev::details
