// FIC0 "File Details": the read-only profile of one file folder part, taken
// from the FILE record buffer its opener filled. Several can be open, one
// per folder part; the caption names the part and its database and is the
// key by which an opener finds an open window of the part.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "details/detail_form.h"
#include "forms/list_controls.h"

namespace brev::details {

class FileDetails : public DetailForm {
 public:
  FileDetails();

  // Field hiding and the closing of gaps (run once, at the first activation).
  void HideConfiguredFields();
  void CascadeFileForm();
  void MoveDescription(int16_t lines);
  void CascadeOtherTab();

  // The caption of a folder part's window (minimised: a line feed after the
  // file number, so that a minimised window matches no opener).
  static std::string WindowCaption(const std::string& file_no, const std::string& part, const std::string& database,
                             bool minimised);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_GotFocus() override;
  void Form_Unload(int& Cancel) override;

 private:
  void LoadFields();
  void LoadDates();
  void LoadCodedFields();
  void LoadSecurity();
  void LoadReviewDates();
  void LoadRelatedFiles();
  void LoadFreezeReason();
  void WriteAudit();
  void Place();
  void SetInternalNumberVisibility();
  void HandCurrentFolder();
  void RefreshCaption();
  bool HasFolderDocuments(const std::string& file_no, const std::string& part_no);
  // Commands whose window another subsystem registers stay disabled until it is.
  void EnableByRegistration();

  void cancel_Click() { Unload(); }
  void Docs_Click();
  void cmdextend_Click();
  void cmdRCDetails_Click();
  void cmdSupplemental_Click();
  void Title_Change();

  // Members of the window.
  std::string StoredFileNo, StoredPartNo, ShowInternalNo;
  std::array<std::string, 10> SupplementalMarkingCodes;
  bool LayoutDone = false;
  int32_t InstanceNo = 0;
  int kept_height_ = 0;
  bool extended_defined_ = false;  // a C10 extended field has a caption
  bool category_missing_ = false;  // the title names no record category

 public:
  // Controls, as the form names them.
  forms::SSActiveTabs* tabFile;
  forms::Label *lblIntNo, *Label4, *Label1, *Label9, *Label28, *lblRecordCategoryID, *Label5, *Label14, *Label8,
      *Label12, *Label26, *Label13, *Label20, *Label19, *Label21, *Label7, *Label29, *Label22, *Label23, *LABEL30,
      *RetainUntil, *EventDate1L, *Label2, *ForeignFileLabel, *Label25, *ULabel1, *ULabel2, *ULabel3, *Label37,
      *Label10, *Label34, *Label33;
  std::array<forms::Label*, 4> Label6;
  std::array<forms::Label*, 5> Label3;
  forms::TextBox *txtIntNo, *current_location, *file_no, *part_no, *security, *Title, *txtRecordCategoryID,
      *disposition, *file_type, *series, *Department, *disposal, *Location, *trap_reason, *old_no, *barcode, *Box,
      *Description, *txtVitalRecordType, *txtfuser1, *txtfuser2, *txtfuser3, *freezeReason;
  forms::ComboBox* related;
  forms::MaskEdBox *Create_D, *Closed_D, *Archive_D, *ActiveUntil, *EventDate1, *EventDate2, *dtLastReviewDate,
      *dtNextReviewDate;
  forms::CommandButton *cancel, *Docs, *cmdextend, *cmdRCDetails, *cmdSupplemental;
  forms::CheckBox* chkPermanent;
};

}  // namespace brev::details
