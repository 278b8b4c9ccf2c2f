// The file folder window's field hiding and the closing of the gaps: rows
// below a hidden row take the Top of the row above, bottom row first, so
// that every Top read is still the one of the row above; the two columns of
// the first tab are balanced and the description moves up by the rows both
// columns freed.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/configuration.h"
#include "core/texts.h"
#include "details/file_details.h"

namespace brev::details {

namespace {
// The index is the position of the field's entry in HideConfiguredFields below, such as 8 for the
// barcode and 14 for the security code. A lower case "y" counts too.
bool FolderFlagSet(int index) { return core::SameText(core::FileHideFlags.at(static_cast<size_t>(index)), "Y"); }

// A.Top := B.Top + delta, in the order given.
struct Take {
  forms::Control* to;
  forms::Control* from;
  int delta = 0;
};
// Runs only the first count moves. The lists start with the bottom row, so a shorter run reaches
// just the rows below the hidden one.
void Run(const std::vector<Take>& moves, size_t count) {
  for (size_t i = 0; i < count && i < moves.size(); ++i) moves[i].to->SetTop(moves[i].from->Top() + moves[i].delta);
}
}  // namespace

// An entry's position is its flag number, so a new field can only be added at the end without
// shifting the others. Captions and the RC Details button go with their field.
void FileDetails::HideConfiguredFields() {
  const std::vector<std::vector<forms::Control*>> hidden = {
      {old_no, Label19},          {trap_reason, Label20},    {file_type, Label14},        {Department, Label12},
      {disposal, Label26},        {Location, Label13},       {EventDate1, EventDate1L},   {EventDate2, Label2},
      {barcode, Label21},         {ActiveUntil, RetainUntil}, {series, Label8},           {txtfuser1, ULabel1},
      {txtfuser2, ULabel2},       {txtfuser3, ULabel3},      {security, Label28},
      {txtRecordCategoryID, lblRecordCategoryID, cmdRCDetails}, {related, Label29},       {txtVitalRecordType, Label25},
      {cmdSupplemental, Label37}, {dtLastReviewDate, Label34}, {dtNextReviewDate, Label33}};
  for (size_t flag = 0; flag < hidden.size(); ++flag)
    if (FolderFlagSet(static_cast<int>(flag)))
      for (forms::Control* control : hidden[flag]) control->SetVisible(false);
}

// Closes the gaps in both columns while L and R count the rows freed, then moves the user box and
// related files across if the left column freed at least two more. The description can rise only
// as far as both columns are free.
void FileDetails::CascadeFileForm() {
  int16_t L = 0, R = 0;
  if (FolderFlagSet(14)) {
    // Measured before the loop, because Title is moved as well. As built this is 975 - 675 = 300,
    // and everything in the left column below the security code goes up by it.
    const int d = static_cast<int>(std::lround(Title->Top() - security->Top()));
    for (forms::Control* control :
         std::initializer_list<forms::Control*>{old_no, Label19, trap_reason, Label20, Location, Label13, disposal,
                                                Label26, Department, Label12, series, Label8, file_type, Label14,
                                                disposition, Label5, Title, Label6[3], Label6[2], Label6[1], Label6[0]})
      control->SetTop(control->Top() - d);
    ++L;
  }
  // The left column, bottom row first: each pair takes the Top of the pair above.
  const std::vector<Take> left = {{old_no, trap_reason},  {Label19, Label20},    {trap_reason, Location},
                                  {Label20, Label13},     {Location, disposal},  {Label13, Label26},
                                  {disposal, Department}, {Label26, Label12},    {Department, series},
                                  {Label12, Label8},      {series, file_type},   {Label8, Label14}};
  // Flag and how many moves of the list it runs (the rows below it).
  const std::pair<int, size_t> left_rows[] = {{2, 12}, {10, 10}, {3, 8}, {4, 6}, {5, 4}, {1, 2}, {0, 0}};
  for (const auto& [flag, moves] : left_rows)
    if (FolderFlagSet(flag)) {
      Run(left, moves);
      ++L;
    }
  const std::vector<Take> right = {{related, Box},          {Label29, Label7},
                                   {Box, barcode},          {Label7, Label21, 30},
                                   {barcode, EventDate2},   {Label21, Label2, 30},
                                   {EventDate2, EventDate1}, {Label2, EventDate1L, 30},
                                   {EventDate1, ActiveUntil}, {EventDate1L, RetainUntil, 30}};
  const std::pair<int, size_t> right_rows[] = {{9, 10}, {6, 8}, {7, 6}};
  for (const auto& [flag, moves] : right_rows)
    if (FolderFlagSet(flag)) {
      Run(right, moves);
      ++R;
    }
  if (FolderFlagSet(8)) {
    Run({{related, Box}, {Label29, Label7, -30}, {Box, barcode}, {Label7, Label21, -30}}, 4);
    ++R;
  }
  // Related files are the bottom row, so nothing has to move up.
  if (FolderFlagSet(16)) ++R;

  // A positive D means the left column has more free rows. With L = 5 and R = 0 the first case
  // below moves two rows over, giving R = 2 and L = 3, so the description rises by two rows
  // instead of none.
  const int D = L - R;
  auto box_to_left = [&] {
    Box->SetLeft(old_no->Left());
    Label7->SetLeft(Label19->Left());
  };
  auto related_to_box_column = [&] {
    related->SetLeft(Box->Left());
    Label29->SetLeft(Label7->Left());
  };
  // Both rows go to the left column, each counting as 275. This needs the related files to be
  // shown; otherwise the next case moves the user box alone.
  if (D >= 4 && !FolderFlagSet(16)) {
    related->SetLeft(old_no->Left());
    Label29->SetLeft(Label19->Left());
    for (forms::Control* control : {static_cast<forms::Control*>(related), static_cast<forms::Control*>(Label29)})
      control->SetTop(control->Top() - 550);
    box_to_left();
    Label7->SetTop(Label7->Top() - 550);
    Box->SetTop(Box->Top() - 550);
    R += 2;
    L -= 2;
  } else if (D >= 3) {
    // Must come before box_to_left, since it copies the Left of Box while that is still in the
    // right column.
    related_to_box_column();
    related->SetTop(related->Top() - 275);
    Label29->SetTop(Label29->Top() - 275);
    box_to_left();
    Label7->SetTop(Label7->Top() - 275);
    Box->SetTop(Box->Top() - 275);
    R += 1;
    L -= 1;
  } else if (D == 2) {
    // The user box changes column at its own height, and the related files take over the row it
    // leaves.
    related_to_box_column();
    related->SetTop(related->Top() - 275);
    Label29->SetTop(Label29->Top() - 275);
    box_to_left();
    R += 1;
    L -= 1;
  }
  // If either column has no free row, the description and the height stay as they are.
  if (R >= 1 && L >= 1) {
    const int16_t n = std::min(R, L);
    MoveDescription(n);
    SetHeight(Height() - 230 * n);
  }
}

// Works from the present Top and adds a fixed 50 to the rise: two lines take it from 4215 to 3705.
// The five labels are then stacked from the new Top.
void FileDetails::MoveDescription(int16_t lines) {
  const int top = static_cast<int>(std::lround(Description->Top() - static_cast<int16_t>(230 * lines) - 50));
  Description->SetTop(top);
  Label3[0]->SetTop(top);
  for (int k = 1; k < 5; ++k) Label3[k]->SetTop(Label3[k - 1]->Top() + 230);
}

// Closes the gaps on the second tab, then deals with an empty left column by dropping the tab or
// moving the right column over.
void FileDetails::CascadeOtherTab() {
  const std::vector<Take> left = {{freezeReason, txtfuser3},      {Label10, ULabel3},  {txtfuser3, txtfuser2},
                                  {ULabel3, ULabel2},             {txtfuser2, txtfuser1}, {ULabel2, ULabel1},
                                  {txtfuser1, txtVitalRecordType}, {ULabel1, Label25}};
  // The freeze reason is the bottom row, so it moves up for each hidden field above it; for User
  // Code 3 it is the only one to move.
  const std::pair<int, size_t> rows[] = {{17, 8}, {11, 6}, {12, 4}, {13, 2}};
  for (const auto& [flag, moves] : rows)
    if (FolderFlagSet(flag)) Run(left, moves);
  if (FolderFlagSet(19)) {
    // The markup list takes the place of the next review date before that row itself moves up; the
    // other way round both would end in the same place.
    Label37->SetTop(Label33->Top());
    cmdSupplemental->SetTop(Label33->Top() + 45);
    dtNextReviewDate->SetTop(dtLastReviewDate->Top());
    Label33->SetTop(Label34->Top());
  }
  // Stands after the block above on purpose: when both dates are hidden, Label33 is already in the
  // first row, so the markup list goes up two rows.
  if (FolderFlagSet(20)) {
    Label37->SetTop(Label33->Top());
    cmdSupplemental->SetTop(Label33->Top() + 45);
  }
  const bool left_empty = FolderFlagSet(17) && FolderFlagSet(11) && FolderFlagSet(12) && FolderFlagSet(13) && !freezeReason->Visible();
  if (!left_empty) return;
  if (FolderFlagSet(18) && FolderFlagSet(19) && FolderFlagSet(20) && !chkPermanent->Visible()) {
    // With nothing left to show, the first tab is selected before this one is hidden.
    tabFile->SetSelectedTab(0);
    tabFile->SetTabVisible(1, false);
    return;
  }
  // Measured before any control moves, since the last review date is one of those shifted. It is
  // the distance between the boxes of the two columns, so the right column lands where the left
  // one was.
  const int t = static_cast<int>(std::lround(dtLastReviewDate->Left() - txtVitalRecordType->Left()));
  const int h = freezeReason->Height();
  for (forms::Control* control : std::initializer_list<forms::Control*>{dtLastReviewDate, Label34, dtNextReviewDate,
                                                                        Label33, cmdSupplemental, Label37})
    control->SetTop(control->Top() + h);
  for (forms::Control* control :
       std::initializer_list<forms::Control*>{dtLastReviewDate, Label34, dtNextReviewDate, Label33})
    control->SetLeft(control->Left() - t);
  // The button and its label keep 120 more to the right than the date rows.
  for (forms::Control* control : std::initializer_list<forms::Control*>{cmdSupplemental, Label37})
    control->SetLeft(control->Left() - t + 120);
}

}  // namespace brev::details
