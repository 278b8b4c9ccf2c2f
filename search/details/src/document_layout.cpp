// The document windows' field hiding and the closing of the gaps: left
// column rows below a hidden row move up one row, bottom row first; the
// abstract moves up by the rows both columns freed; the second tab is
// stacked from the top by the window's cascader.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/configuration.h"
#include "core/texts.h"
#include "details/document_details.h"

namespace brev::details {

namespace {
// The index is a fixed position in the configured flag list, and the same numbers are used in the
// hiding table, the left column and the second tab's pairs, so the positions must stay aligned.
const std::string& Flag(int index) { return core::DocumentHideFlags.at(static_cast<size_t>(index)); }
// The hiding and the first tab test flags as SameText does ("y" counts).
bool FlagSet(int index) { return core::SameText(Flag(index), "Y"); }
// Flags 9 to 12 share one routing row, so the row goes only when all four are set; with three of
// them set it stays and no gap is closed.
bool RoutingHidden() { return FlagSet(9) && FlagSet(10) && FlagSet(11) && FlagSet(12); }
}  // namespace

// Hides the controls but moves nothing; CascadeDocumentForm tests the same flags again to close
// the gaps. Null entries are skipped, while the routing pair is used without a test.
void DocumentDetails::HideConfiguredFields() {
  struct Hidden {
    int flag;
    std::vector<forms::Control*> controls;
  };
  const std::vector<Hidden> table = {
      {0, {del_ao, lblDelegator, cap_del_ao}},   {1, {snd_ref, cap_snd_ref}},       {2, {ao, lblAO, cap_ao}},
      {3, {locnote, cap_locnote}},               {4, {major, cap_major}},           {5, {folio, cap_folio}},
      {6, {Doc_type, lblDocType, cap_doc_type}}, {7, {author_tp, lblActionBy, cap_author_tp}},
      {13, {EventDate1, cap_event1}},            {14, {EventDate2, cap_event2}},    {15, {barcode, cap_barcode}}};
  for (const Hidden& row : table)
    if (FlagSet(row.flag))
      for (forms::Control* control : row.controls)
        if (control != nullptr) control->SetVisible(false);
  if (RoutingHidden()) {
    routing->SetVisible(false);
    routlab->SetVisible(false);
  }
}

// Every move here starts from the current positions, so this runs once on the untouched layout; a
// second run would close the same gaps again and shrink the window further.
void DocumentDetails::CascadeDocumentForm() {
  // The left column, top to bottom: each row's field, description box and caption.
  struct Row {
    forms::Control* field;
    forms::Control* description;
    forms::Control* caption;
  };
  const Row rows[] = {{Doc_type, lblDocType, cap_doc_type}, {author_tp, lblActionBy, cap_author_tp},
                      {del_ao, lblDelegator, cap_del_ao},   {ao, lblAO, cap_ao},
                      {locnote, nullptr, cap_locnote},      {barcode, nullptr, cap_barcode},
                      {routing, nullptr, routlab},          {author, nullptr, cap_author}};
  constexpr int kRows = 8;
  // Hiding row r moves the rows below it up, the bottom row first.
  auto close_gap = [&](int hidden) {
    // Going upwards means the row above still has its old Top when it is read. Hiding row 5 gives
    // author the place of routing, then routing the place of barcode.
    for (int r = kRows - 1; r > hidden; --r) {
      rows[r].field->SetTop(rows[r - 1].field->Top());
      rows[r].caption->SetTop(rows[r - 1].caption->Top());
      // Rows without a description box are passed over, so a box moves only when the row above has
      // one to take the place of.
      if (rows[r].description != nullptr && rows[r - 1].description != nullptr)
        rows[r].description->SetTop(rows[r - 1].description->Top());
    }
  };
  // R starts above zero, so the left column usually sets the limit. With attached_ set and one
  // hidden left row, R is 2, L is 1 and the abstract moves one row.
  int16_t L = 0, R = attached_ ? 2 : 3;
  // Position r holds the flag of row r in the table above. The flags run from the top row down:
  // closing row 1 before row 0 would leave rows 2 and 3 at the same Top.
  const int left_flags[] = {6, 7, 0, 2, 3, 15};
  for (int r = 0; r < 6; ++r)
    if (FlagSet(left_flags[r])) {
      close_gap(r);
      ++L;
    }
  if (RoutingHidden()) {
    close_gap(6);
    ++L;
  }
  if (FlagSet(13)) {
    EventDate2->SetTop(EventDate1->Top());
    cap_event2->SetTop(cap_event1->Top());
    ++R;
  }
  // Nothing stands below this row in the column, so it is only counted.
  if (FlagSet(14)) ++R;
  if (R >= 1 && L >= 1) {
    const int16_t n = std::min(R, L);
    MoveDocAbstractUp(n);
    SetHeight(Height() - 250 * n);
  }
  CascadeSecondTab();
}

// Works from the fixed start 3840, not from the present Top. Two lines put the abstract at 3240
// and its first caption at 3190, with the other four stacked by the first one's height.
void DocumentDetails::MoveDocAbstractUp(int16_t lines) {
  const int16_t top = static_cast<int16_t>(3840 - 300 * lines);
  Abstract->SetTop(top);
  cap_abstract[0]->SetTop(top - 50);
  for (int k = 1; k < 5; ++k) cap_abstract[k]->SetTop(cap_abstract[k - 1]->Top() + cap_abstract[0]->Height());
}

// Both category pairs follow flag 27. The order matters, because CascadeSecondTab finds the
// category flag at position 4.
void DocumentDetails::FillFieldCaptionPairs() {
  struct Pair {
    forms::Control* caption;
    forms::Control* field;
    int flag;
  };
  const Pair pairs[] = {{cap_vital, txtVitalRecordType, 26},      {cap_last_review, dtLastReviewDate, 29},
                        {cap_category_id, txtRecordCategoryID, 27}, {cap_next_review, dtNextReviewDate, 30},
                        {cap_category, txtRecordCategory, 27},      {cap_publication, dtPublication, 24},
                        {cap_media, txtMediaType, 22},              {cap_supplemental, cmdSupplemental, 21},
                        {cap_format, txtFormat, 23},                {cap_origin, txtOriginatingOrganisation, 25},
                        {cap_related, cmbRelated, 28},              {ULabel1, txtduser1, 18},
                        {ULabel2, txtduser2, 19},                   {ULabel3, txtduser3, 20}};
  // The two lists are matched by position and refilled on each call, so both are emptied together.
  pair_controls_.clear();
  pair_flags_.clear();
  for (const Pair& pair : pairs) {
    pair_controls_.push_back({pair.caption, pair.field});
    pair_flags_.push_back(Flag(pair.flag));
  }
}

void DocumentDetails::CascadeSecondTab() {
  if (!cascader_owner_) {
    cascader_owner_ = std::make_unique<core::clsCascader>();
    cascader_owner_->setForm(*this);
    cascader_owner_->setTopBoundary(400);
  }
  FillFieldCaptionPairs();
  // The second tab compares the copied flag exactly: "y" does not hide.
  const bool all_hidden =
      std::all_of(pair_flags_.begin(), pair_flags_.end(), [](const std::string& flag) { return flag == "Y"; });
  if (all_hidden) {
    // The first tab is selected before the second is hidden, so that the hidden one is not left as
    // the current page.
    tabDocument->SetSelectedTab(0);
    tabDocument->SetTabVisible(1, false);
    return;
  }
  std::vector<core::CascadePair> pairs;
  for (size_t i = 0; i < pair_controls_.size(); ++i)
    pairs.push_back({pair_controls_[i][0], pair_controls_[i][1], pair_flags_[i] == "Y"});
  cascader_owner_->setFieldsAndCaptions(pairs);
  cascader_owner_->hideAllFieldsAndCaptions();
  cascader_owner_->placeFieldsAndCaptions();
  if (pair_flags_[4] != "Y") {
    // Done after the cascader has run, so that the field's Top is its final one. A field 375 high
    // and a button 315 high put the button 30 below the field's Top.
    cmdRCDetails->SetTop(std::abs(txtRecordCategory->Height() - cmdRCDetails->Height()) / 2 + txtRecordCategory->Top());
    cmdRCDetails->SetVisible(true);
  } else {
    cmdRCDetails->SetVisible(false);
  }
}

}  // namespace brev::details
