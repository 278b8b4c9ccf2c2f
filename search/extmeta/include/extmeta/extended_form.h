// The extended metadata window ("frmExtend", "Extended Metadata"): the
// user-defined fields of one file folder or document, each slot captioned,
// placed and put in the tab order from the definitions of "C10" or "C11".
// The detail windows open it in view mode; each instance keeps the key,
// definitions and values it loaded with, so an earlier window never shows
// a later record.
#pragma once

#include <array>
#include <string>

#include "core/configuration.h"
#include "core/field_value.h"
#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::extmeta {

inline constexpr int16_t kViewMode = 2;

class ExtendedForm : public forms::Form {
 public:
  ExtendedForm();

  // Lays the window out from the definitions of the key.
  void ConfigureExtendedForm(const std::string& key);
  // The layout step of ConfigureExtendedForm, from given definitions.
  void LayOutFields(const core::ExtendedFieldLayoutTable& layout);
  // The slot whose box the next activation gives the focus (-1 none).
  void setErrorFocus(int16_t slot) { error_focus_ = slot; }
  const std::array<core::FieldValue, core::kExtendedFields>& Values() const { return values_; }

  std::array<forms::Label*, core::kExtendedFields> ExtLabel{};
  std::array<forms::TextBox*, 18> Extfield{};
  std::array<forms::MaskEdBox*, 3> date1{};
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  forms::Control& SlotControl(int slot) const;
  void NumberChange(int slot);
  void MemoChange(int slot);
  void NumberKeyPress(int& KeyAscii);
  void DecimalLostFocus(int slot);
  void cmdOK_Click();

  std::string key_;
  int16_t mode_ = kViewMode;
  std::string internal_no_;
  std::array<core::FieldValue, core::kExtendedFields> values_;
  int16_t error_focus_ = -1;
  bool filling_ = false;
};

void RegisterExtendedForm();

}  // namespace brev::extmeta
