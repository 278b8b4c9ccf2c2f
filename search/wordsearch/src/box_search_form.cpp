/*
 * Gives the box searches their common restriction rows, the move of the word index to the standard
 * database and the hand-off to the box result list. A form calls AddBoxRestrictions once while it
 * is built, and the later methods rely on the labels and date pairs made there. The index files
 * are shared by the whole program, so StandardIndexOpen records that they have been moved: the
 * first box form moves them and the last one to close takes them back. Some code lists are read in
 * the standard database too, each by a switch there and back around the read.
 */
#include "wordsearch/box_search_form.h"

#include <memory>

#include "app/child_forms.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/index_query.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "layouts/record_file.h"

namespace brev::wordsearch {

namespace {

constexpr int kBoxRowStep = 320;

void SelectCurrent(int16_t connection) { core::db_io_setDirectory(connection, core::DatabaseDir, core::DbPrefix); }

// The files open in whichever database is selected on the connection at that moment, so callers
// close them, select, and only then reopen.
void ReopenIndexFiles() {
  for (RecordFile file : {kMatr, kWord}) core::db_io_open(file, "");
}

void CloseIndexFiles() {
  for (RecordFile file : {kMatr, kWord}) core::db_io_close(file);
}

void SetFileAndDocumentSearches(bool enabled) {
  if (app::SearchMenu* main = app::MainWindow())
    for (const char* item : {"filetext", "Filephrase", "doctext", "docphrase"}) main->SetCommandEnabled(item, enabled);
}

}  // namespace

// Gives the list one step to run before its read and one after it. OwnConnection is asked inside
// the steps because this setup happens in the constructor, before Form_Load adopts the connection.
// The file is closed before each change of database, as an open one would keep serving the old
// one.
void BoxSearchForm::ReadInStandard(CodeListBox& list, RecordFile file) {
  list.ReadElsewhere(
      [this, file] {
        core::db_io_close(file);
        SelectStandardDatabase(OwnConnection());
        core::db_io_open(file, "");
        return true;
      },
      [this, file] {
        core::db_io_close(file);
        SelectCurrent(OwnConnection());
        core::db_io_open(file, "");
      });
}

// Differs from ReadInStandard in two ways: it returns to the directory noted beforehand, whatever
// that was, and it reports failure when the file does not open. Both steps hold the same shared
// pair, so what the first notes the second can restore.
void BoxSearchForm::ReadInStandardGuarded(CodeListBox& list, RecordFile file) {
  auto noted = std::make_shared<std::pair<std::string, std::string>>();
  list.ReadElsewhere(
      [this, file, noted] {
        core::db_io_getDirectory(OwnConnection(), noted->first, noted->second);
        core::db_io_close(file);
        SelectStandardDatabase(OwnConnection());
        core::db_io_open(file, "");
        return core::db_io_erc == 0;
      },
      [this, file, noted] {
        core::db_io_close(file);
        core::db_io_setDirectory(OwnConnection(), noted->first, noted->second);
        core::db_io_open(file, "");
      });
}

void BoxSearchForm::AddBoxRestrictions(int top, const BoxCriteria& criteria, int16_t form_number) {
  Frame2 = Add<forms::Frame>("Frame2");
  Frame2->SetCaption("Additional Restriction Criteria");
  Frame2->Move(120, top, 8050, 2550);
  int row = 0;
  auto code_row = [&](const char* label, const char* caption, const char* shown, const char* codes,
                      CodeSource source, const char* result) {
    forms::Label* added = AddCodeRow(*Frame2, 0, label, shown, codes, std::move(source), result);
    added->SetCaption(caption);
    // Rows are 320 apart from 260: Disposition at 260, Department at 580, and the fifth row, the
    // vital record type, at 260 + 4 * 320 = 1540. The calls below also fix the numbers by which
    // CodeList finds the lists, so a new row in between shifts the indexes used further down.
    const int at = 260 + row++ * kBoxRowStep;
    added->Move(120, at + 30, 1380, 255);
    FindControl(shown)->Move(1560, at, 2290, 300);
    return added;
  };
  Label5 = code_row("Label5", "Disposition", "Disposition", "disposition_names", criteria.disposition, "disposition");
  Label6 = code_row("Label6", "Department", "Department", "Department_names",
                    DepartmentSource(Withheld::Departments), "department");
  box_type_label_ = code_row(criteria.box_type_label, "Box Type", "BoxType", "BoxType_names", BoxTypeSource(), "boxtype");
  code_row("Label17", "Current Location", "CurLoc", "CurLoc_names", criteria.officers, "CurLoc");
  code_row("Label8", "Vital Record Type", "cboVitalRecordType", "lstVitalRecordTypes",
           CodeTypeSource('V', Withheld::Codes), "VitalRecordType");
  // Dispositions, departments and vital record types belong to the boxes' database.
  ReadInStandard(CodeList(0), kCode);
  ReadInStandard(CodeList(1), kDept);
  ReadInStandard(CodeList(4), kCode);
  // List 3 is the current location. Without this switch it is read in the database the form works
  // on.
  if (criteria.officers_in_standard) ReadInStandardGuarded(CodeList(3), kAo);
  // Covers lists 0 to 3; the vital record type, list 4, is left out.
  for (size_t list = 0; list < 4; ++list) CodeList(list).FillOnKey();

  int date_row = 0;
  auto dates = [&](DateRowNames names, DatePairSpec spec) {
    // The "to" labels share the name lblTo and are told apart by this index, 0 to 6 in the order
    // of the calls.
    names.to_index = date_row++;
    AddDateRow(*Frame2, 0, names, spec);
  };
  const int plain = 0;
  dates({"Label7", "Created_From", "lblTo", "Created_To"},
        {1, "Created From", "Created To", "Invalid creation date range", plain, "create_from", "create_to"});
  dates({"Label9", "Archive_From", "lblTo", "Archive_To"},
        {11, "Archive From", "Archive To", "Invalid archive date range", plain, "archive_from", "archive_to"});
  dates({"Label20", "EvDate1_From", "lblTo", "EvDate1_To"},
        {9, "Event Date 1 From", "Event Date 1 To", "Invalid Event1 Date range", plain, "evdate1_from", "evdate1_to"});
  dates({"Label19", "EvDate2_From", "lblTo", "EvDate2_To"},
        {10, "Event Date 2 From", "Event Date 2 To", "Invalid Event2 Date range.", plain, "evdate2_from",
         "evdate2_to"});
  dates({"Label16", "ActiveUNT_From", "lblTo", "ActiveUNT_To"},
        {8, "Active Until From", "Active Until To", "Invalid Active Until Date range", plain, "activeunt_from",
         "activeunt_to"});
  dates({"Label14", "Cont_From_From", "lblTo", "Cont_From_To"},
        {12, criteria.contents_from_captions[0], criteria.contents_from_captions[1], "Invalid Date Content From range",
         plain, "cont_from_from", "cont_from_to"});
  dates({"Label21", "Cont_To_From", "lblTo", "Cont_To_To"},
        {13, criteria.contents_to_captions[0], criteria.contents_to_captions[1], "Invalid Date Content To range", plain,
         "cont_to_from", "cont_to_to"});
  FinishDateRows();
  // Seven rows from 260 put the last at 260 + 6 * 320 = 2180; its boxes end at 2435, inside the
  // frame's height of 2550.
  int at = 260;
  // Wide enough for the longest configured caption ("Contents From Date from").
  for (const DatePair& pair : dates_->Pairs()) {
    pair.caption->Move(3910, at + 30, 1890, 255);
    pair.from->Move(5850, at, 950, 255);
    pair.to_caption->Move(6830, at + 30, 180, 255);
    pair.to->Move(7020, at, 950, 255);
    at += kBoxRowStep;
  }
  // The null leaves out the vital record frame, so only the permanent choice is offered and
  // frmVital stays null.
  AddRecordChoices(*Frame2, 120, 1900, nullptr);
  fraPermanent->SetTop(1900);
  AddSortFrame(120, top + 2610, form_number);
}

// Returns true at once when the standard database is in use or another box form has already moved
// the index. False means the index did not open and the form should stop loading.
bool BoxSearchForm::MoveIndexToStandard() {
  if (!OutsideStandard() || core::StandardIndexOpen != 0) return true;
  CloseIndexFiles();
  SelectStandardDatabase(OwnConnection());
  ReopenIndexFiles();
  // The current database is selected again before the result is known. The failure branch can
  // therefore close and reopen the files to bring them back, without selecting anything itself.
  SelectCurrent(OwnConnection());
  if (core::db_io_index_open() != 0) {
    core::ShowMessage("db_io_index_open() error", forms::vbOKOnly, "");
    // Left in the standard database, the files would serve every later search.
    CloseIndexFiles();
    ReopenIndexFiles();
    return false;
  }
  // Set only after success, so after a failed move GiveBackIndex does not touch the index files.
  // The file and document searches use the same index files and are closed to the menu meanwhile.
  core::StandardIndexOpen = -1;
  SetFileAndDocumentSearches(false);
  return true;
}

// The index goes back only when it was moved and no other box search form is found; a remaining
// one still needs it in the standard database.
void BoxSearchForm::GiveBackIndex() {
  if (OutsideStandard() && core::StandardIndexOpen != 0 && !app::FindBoxSearchForm(*this)) {
    CloseIndexFiles();
    SelectCurrent(OwnConnection());
    ReopenIndexFiles();
    core::StandardIndexOpen = 0;
    SetFileAndDocumentSearches(true);
  }
  // Judged apart from the index: any other open search form keeps the entry disabled, even when
  // the index has just gone back.
  if (!app::FindOpenSearchForm(*this)) SetMenuEntry("global", true);
}

// Puts the configured captions over the built-in ones. The box type label is reached through its
// pointer because its control name differs between the forms.
void BoxSearchForm::SetBoxCaptions() {
  const auto& captions = core::BoxCaptions;
  const std::pair<forms::Label*, int> labels[] = {{Label5, 3}, {Label6, 5}, {box_type_label_, 4}};
  for (const auto& [label, entry] : labels) core::SizeControlToCaption(captions.at(entry), *label, *this);
  dates_->SetCaptions(captions, *this);
}

void BoxSearchForm::HandOffBoxes(forms::CommandButton& ok, const char* module, const char* parent,
                                 const char* caption, std::vector<app::ResultLabel> echo) {
  HandOffSpec spec{module, "BCL0", caption};
  spec.parent = parent;
  spec.echo = std::move(echo);
  // Set as the last step before the load, so the result list opens on the main connection and not
  // on this form's own.
  spec.before_load = [] { app::NextFormConnection = core::MainConnection; };
  HandOff(ok, spec);
}

}  // namespace brev::wordsearch
