// The calendar window of the launcher's main window: a month calendar and, for
// the day the user picks, its long date and whether the database's calendar
// file marks it as a working day. It only reads.
#pragma once

#include "core/field_value.h"
#include "forms/button_controls.h"
#include "forms/calendar_control.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::launcher {

class CalForm : public forms::Form {
 public:
  CalForm();

  // The long date and the day's status of `day` in the two labels.
  void ShowDayStatus(const core::Date& day);

  forms::Calendar* Cal = nullptr;
  forms::CommandButton* Cancel = nullptr;
  forms::Label* Label1 = nullptr;
  forms::Label* Label2 = nullptr;

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void Cal_SelChange();
  core::Date SelectedDay() const;
};

// The main window's Calendar entry: shows the one calendar window without
// waiting, loading it first when none is open.
void ShowCalendar();

}  // namespace brev::launcher
