// The document detail windows: DocFrm "Loose Document Detail" and ADV0
// "Document attached to a file", built from one design. A window shows the
// DOCS record its opener left in the buffer and keeps what its commands
// need: its database, internal number, supplemental markings and, for ADV0,
// the holding folder's internal number.
#pragma once

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cascader.h"
#include "details/detail_form.h"
#include "forms/list_controls.h"

namespace brev::details {

// A control's name in the form, with its index in a control array.
struct Named {
  const char* name;
  std::optional<int> index = {};
};

class DocumentDetails : public DetailForm {
 public:
  // Names of the controls that differ between the two forms.
  struct Names {
    const char* code;  // "LDV0" or "ADV0": the form's code in messages
    Named regno_caption, snd_ref_caption, file_no_caption, security_caption, doc_type_caption,
        author_tp_caption, del_ao_caption, ao_caption, locnote_caption, barcode_caption, author_caption,
        major_caption, major_box, dated_caption, received_caption, due_caption, sent_caption, event1_caption,
        event2_caption, int_no, location_box, vital_caption, category_id_caption, next_review_caption,
        category_caption, publication_caption, media_caption, format_caption, origin_caption, related_caption,
        sender, status, workflow, attach, extend;
    const char* abstract_captions;  // array 0-4
  };

  bool attached() const { return attached_; }
  int32_t InternalNo() const { return internal_no_; }
  void MoveDocAbstractUp(int16_t lines);
  // Selects the window's folder and prefix (or the session's).
  void setCurrentDir() { context_.SelectFolder(); }

 protected:
  DocumentDetails(const char* form_name, const Names& names, bool attached);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_GotFocus() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

  // Loading, in the order of each window.
  void LoadCommon();
  void PairDocumentTypeBoxes();
  void LoadProfileFields();
  void LoadLookups();
  void LoadOtherTab();
  void LoadUserCodes();
  void LoadExtendButton();
  void SetDocumentCaption();
  void SetInternalNumberVisibility();
  void LoadRelatedItems();
  void FitCaptions();
  std::string NowAtText();
  void HandCurrentDocument();
  void HandHoldingFolder();
  void LoadHoldingFolder(bool& audit);
  void EnableByRegistration();

  // Field hiding and the closing of gaps.
  void HideConfiguredFields();
  void CascadeDocumentForm();
  void CascadeSecondTab();
  void FillFieldCaptionPairs();

  // Record operations of the commands.
  int16_t ReadDocumentRecord();
  // Takes the dump fields of the DOCS record in the buffer as this window's.
  void KeepDumpState();
  int16_t ReadHoldingFolder();

  // Commands.
  void OpenSender();
  void OpenStatus();
  void OpenWorkflow();
  void OpenRetention();
  void OpenAttachments();
  void RunRecovery();
  void OpenAddressees();
  void OpenSupplemental();
  void OpenRecordCategory();
  void OpenExtended();
  void OpenFileInfo();
  // The window's own instance of a form, made on first use.
  forms::Form& OwnInstance(QPointer<forms::Form>& instance, const char* form_name, bool& made);
  void GuardedOpen(const char* procedure, bool hands_connection, bool read_error_blank,
                   const std::function<void()>& open);

  const Names names_;
  const bool attached_;
  int32_t internal_no_ = 0;
  int32_t page_count_ = 0;
  int32_t holding_folder_no_ = 0;
  std::array<std::string, 10> supplemental_;
  int32_t instance_no_ = 0;
  bool extended_defined_ = false;
  bool category_missing_ = false;
  std::string dump_file_;
  int32_t dump_count_ = 0;
  std::unique_ptr<core::clsCascader> cascader_owner_;
  std::vector<std::array<forms::Control*, 2>> pair_controls_;
  std::vector<std::string> pair_flags_;
  QPointer<forms::Form> sender_, status_, workflow_, retention_, addressee_, extend_;

 public:
  // Controls (the form's names are in Names).
  forms::SSActiveTabs* tabDocument;
  forms::TextBox *location, *regno, *snd_ref, *file_no, *security, *Doc_type, *author_tp, *del_ao, *ao, *locnote,
      *barcode, *routing, *author, *Abstract, *int_no, *txtVitalRecordType, *txtRecordCategoryID, *txtRecordCategory,
      *txtMediaType, *txtFormat, *txtOriginatingOrganisation, *txtduser1, *txtduser2, *txtduser3;
  forms::TextBox *part_no = nullptr, *doc_no = nullptr, *folio = nullptr;
  forms::Label *lblDocType, *lblActionBy, *lblDelegator, *lblAO, *Label9, *lblIntNo, *routlab, *cap_regno, *cap_snd_ref,
      *cap_file_no, *cap_security, *cap_doc_type, *cap_author_tp, *cap_del_ao, *cap_ao, *cap_locnote, *cap_barcode,
      *cap_author, *cap_major, *cap_dated, *cap_received, *cap_due, *cap_sent, *cap_event1, *cap_event2, *cap_vital,
      *cap_last_review, *cap_category_id, *cap_next_review, *cap_category, *cap_publication, *cap_media, *cap_format,
      *cap_origin, *cap_related, *cap_supplemental, *ULabel1, *ULabel2, *ULabel3;
  forms::Label *cap_part_no = nullptr, *cap_doc_no = nullptr, *cap_folio = nullptr;
  std::array<forms::Label*, 5> cap_abstract;
  forms::CheckBox *major, *chkPermanent;
  forms::MaskEdBox *Doc_Date, *Received, *DueDate, *SentDate, *EventDate1, *EventDate2, *dtLastReviewDate,
      *dtNextReviewDate, *dtPublication;
  forms::ComboBox* cmbRelated;
  forms::CommandButton *Sender, *Status, *Workflow, *RetButton, *Attach, *cmdRecovery, *cmdAddressee, *Extend,
      *Cancel, *cmdRCDetails, *cmdSupplemental, *fileinfo = nullptr;
};

// DocFrm, a document registered without a file folder.
class LooseDocument : public DocumentDetails {
 public:
  LooseDocument();
};

// ADV0, a document filed in a file folder part.
class AttachedDocument : public DocumentDetails {
 public:
  AttachedDocument();
};

}  // namespace brev::details
