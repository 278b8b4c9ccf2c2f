// BOXVIEW: the read-only profile of one storage box, taken from the BOX
// record buffer its opener filled. Every opening is a new window; the
// caption names the box and its database and is the key by which an opener
// finds an open window of the box.
#pragma once

#include <cstdint>
#include <string>

#include <optional>

#include "details/detail_form.h"
#include "forms/list_controls.h"

namespace brev::details {

// Where a box is now: what the newest movement and the box record say.
struct BoxWhereabouts {
  std::string holder;           // action officer number of the movement
  std::optional<std::string> holder_name;  // AO name and initials; none when not on file
  std::string disposition;      // BOX disposition as stored
  std::string records_centre;   // from an "R" movement
  std::string space_no;         // from an "S" movement, or the box's own without a movement
  std::string space_centre;     // records centre of that space
  std::string since;            // movement date (or creation date) as text
  std::string archived_since;   // archive or destruction date as mask text
  std::string centre_caption;   // SpaceCaptions(1)
};

// The "Box now at" line: a blank, the location, " since " and the date when
// there is one, and a closing blank.
std::string BoxNowAtLine(const BoxWhereabouts& where);

class BoxDetails : public DetailForm {
 public:
  BoxDetails();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_GotFocus() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

 private:
  void DisplayBoxRecord();
  void LoadLocation();
  void LoadReviewDates();
  void LoadRelatedItems();
  void cancel_Click();
  void ContCommand_Click();

  int32_t InstanceNo = 0;

 public:
  // Controls, as the form names them.
  forms::SSActiveTabs* tabBox;
  forms::Label *lblIntNo, *LabelNowAt, *LabelBoxNo, *LabelSecurity, *LabelDescr, *LabelSeries, *LabelBoxType,
      *LabelDepartment, *LabelKeyContact, *LabelSpaceNo, *LabelDisposal, *LabelDisposition, *LabelBarcode,
      *LabelConsign, *LabelRecCentBox, *LabelFrom, *LabelTo, *LabelCreated, *LabelUser1, *LabelUser2,
      *LabelActiveUntil, *LabelArchive, *available, *LabelVital, *LabelCategoryID, *LabelCategory, *LabelRelated,
      *LabelLastReview, *LabelNextReview;
  forms::TextBox *txtIntNo, *BoxNowAt, *box_no, *security, *BoxDescr, *series, *BoxType, *Department, *KeyContact,
      *SpaceNo, *Disposal, *Disposition, *barcode, *consign_no, *reccentboxnum, *txtVitalRecordType,
      *txtRecordCategoryID, *txtRecordCategory;
  forms::MaskEdBox *From_D, *To_D, *Created_D, *User_D1, *User_D2, *Active_Until, *Archive_D, *dtLastReviewDate,
      *dtNextReviewDate;
  forms::ComboBox* cmbRelated;
  forms::CheckBox* chkPermanent;
  forms::CommandButton *cancel, *ContCommand;
};

}  // namespace brev::details
