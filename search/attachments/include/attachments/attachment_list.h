// "Attachment List": the electronic attachments of one document profile, from
// the version control's work areas. It pushes an area on each table when it
// loads and pops them when it unloads; OK commits them onto the opener's.
// Opened in the viewing context (3 or 4) or with ViewOnlyMode it offers
// Details, Versions, Cancel and Help; other openers also get Add, Mod Desc,
// Delete and Move.
#pragma once

#include <cstdint>
#include <string>

#include "forms/form.h"

namespace brev::attachments {
class VersionControl;
}  // namespace brev::attachments

namespace brev::forms {
class CommandButton;
class ListBox;
class MultiLineTextBox;
class TextBox;
}  // namespace brev::forms

namespace brev::attachments {

class frmAttMaint : public forms::Form {
 public:
  frmAttMaint();

  forms::MultiLineTextBox* txtTitle;
  forms::ListBox* lstAttList;
  forms::CommandButton *cmdOK, *cmdCancel, *cmdAdd, *cmdModify, *cmdDelete, *cmdmov, *cmdVersions, *cmdHelp;

  // The window's three work areas (attachments, versions, components).
  int16_t Area(int16_t table) const { return areas_[table]; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void FillList();
  void UpdateButtons();
  void FirstActivationLayout();
  // Each listed attachment's count of versions as stored now: another
  // workstation may have checked one in since the list was filled.
  void RecountVersions();
  bool DeleteRuleAllows() const;
  int16_t SelectedAttachment() const;
  bool TakeSelectedEntry();
  std::string ListLine(const std::string& description, const std::string& security, int16_t versions) const;
  void SelectAfterRemoval(int removed_at, bool previous_line);
  void RunVersions();

  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdAdd_Click();
  void cmdModify_Click();
  void cmdDelete_Click();
  void cmdmov_Click();
  void cmdHelp_Click();
  void txtTitle_GotFocus();

  VersionControl& versions_;
  int16_t areas_[3] = {0, 0, 0};
  bool first_activation_pending_ = true;
  // The document's attachments could not all be read (WorkAreasIncomplete(),
  // told as they were read): the window closes as it is first shown rather
  // than list fewer as the document's.
  bool close_on_activation_ = false;
};

}  // namespace brev::attachments
