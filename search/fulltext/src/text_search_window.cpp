/*
 * Runs the text search window: takes one or two query lines, hands them to the engine's find, and
 * fills a list of words with their hits and a list of documents. Form_Load closes what is left of
 * an engine session, reopens the record files, then opens the instance and the database in that
 * order; Form_Unload closes them the other way round. During a find, status text arrives in the
 * hidden Callback box, whose Change event adds word rows before the find returns. SearchRunning
 * holds off closing meanwhile, and FindSummary decides whether documents are sorted and listed.
 */
#include "fulltext/text_search_window.h"

#include <exception>
#include <stdexcept>

#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/search_menu.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/unreachable_records.h"
#include "codepage/codepage.h"
#include "core/texts.h"
#include "forms/colour.h"
#include "forms/message_window.h"
#include "forms/ui_services.h"
#include "fulltext/display_window.h"
#include "fulltext/hit_state.h"
#include "fulltext/session_files.h"
#include "fulltext/tarq_session.h"
#include "fulltext/tarq_text.h"
#include "paths/paths.h"

namespace brev::fulltext {

namespace {

constexpr int kSearchButton = 0, kClearButton = 1, kCloseButton = 2, kProfileButton = 3, kAttachButton = 5;
constexpr int kWordWidth = 1597, kHitsWidth = 712;
// Room beside a word in its cell, the grid's margins and a blank.
constexpr int kWordCellMargin = 180;
const char kSearchCaption[] = "Text Search Using Nerreth Tarq";
// The word list's only row after a search that did not complete.
const char kSearchIncomplete[] = "Search did not complete";
// These are the option captions and also, through the chosen caption, the operators written into
// the query, so a changed caption changes the search.
const char* const kOperators[] = {"AND", "OR", "NOT", "XOR"};

// Padding and case do not matter: " y " is on, while other text and an empty field are off.
bool Switch(const core::FieldDescriptor& field) {
  return codepage::ToUpper1252(core::Trim(core::FieldText(field))) == "Y";
}

// Whether the engine's message after a find says the find failed (a bracket
// out of place, no database open), rather than that it ran and found
// nothing: a normal find's "No references satisfied your search terms" or a
// plain English find's "Cannot interpret ... please re-word.", which the
// window does not show.
bool FindFailed() {
  // The block is read but not blanked here, so CheckTarqError can still show the same message
  // afterwards.
  const std::string message = core::Trim(CutAtNul(std::string(TarqMessageBlock.data(), TarqMessageBlock.size())));
  return !message.empty() && message.find("No references satisfied your search terms") == std::string::npos &&
         message.find("Cannot interpret ... please re-word.") == std::string::npos;
}

}  // namespace

TextSearch::TextSearch() : Form("frmSearch") {
  SetHelpContextID(core::help::kAttachmentSearch);
  SetCaption(kSearchCaption);
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 11000, 5600);

  for (int i = 0; i < 2; ++i) {
    lblSearch[i] = Add<forms::Label>("lblSearch", forms::Member(i));
    lblSearch[i]->SetCaption("Search For");
    txtSearch[i] = Add<forms::TextBox>("txtSearch", forms::Member(i));
    txtSearch[i]->Change.Connect([this, i] { txtSearch_Change(i); });
    txtSearch[i]->LostFocus.Connect([this] { txtSearch_LostFocus(); });
  }
  for (int i = 0; i < 4; ++i) optSearch[i] = Add<forms::OptionButton>("optSearch", forms::Member(i));
  fmeSort = Add<forms::Frame>("fmeSort");
  fmeSort->SetCaption("Sort Options");
  const std::pair<int, const char*> sorts[] = {{1, "None"},
                                               {2, "Sort by number of hits"},
                                               {3, "Sort by amount of words"},
                                               {9, "Sort by first internal date"},
                                               {10, "Sort by file size in bytes"},
                                               {11, "Sort by date indexed"}};
  for (const auto& [index, caption] : sorts) {
    optSort[index] = Add<forms::OptionButton>("optSort", forms::Member(index, fmeSort));
    optSort[index]->SetCaption(caption);
  }
  optSort[1]->SetValue(true);  // shown chosen, though no sort was applied yet
  for (const auto& [index, caption] : sorts) optSort[index]->Click.Connect([this, i = index] { optSort_Click(i); });

  lstDisplay = Add<forms::MSFlexGrid>("lstDisplay");
  lstHitList = Add<forms::MSFlexGrid>("lstHitList");
  const std::pair<int, const char*> buttons[] = {{kSearchButton, "&Search"},
                                                 {kClearButton, "C&lear List"},
                                                 {kProfileButton, "View &Profile"},
                                                 {kAttachButton, "View &Attach"},
                                                 {kCloseButton, "&Close"}};
  for (const auto& [index, caption] : buttons) {
    cmdall[index] = Add<forms::CommandButton>("cmdall", forms::Member(index));
    cmdall[index]->SetCaption(caption);
    cmdall[index]->Click.Connect([this, i = index] { cmdall_Click(i); });
  }
  cmdall[kSearchButton]->SetDefault(true);

  Label1 = Add<forms::Label>("Label1");
  Label1->SetCaption("Searching Please wait ...");
  Label1->SetForeColor(forms::Rgb(0, 128, 0));
  Label1->SetFontBold(true);
  Label1->SetVisible(false);
  // Not shown to the user: its window is what the finds are given for status records, and Change
  // passes them on.
  Callback = Add<forms::TextBox>("Callback");
  Callback->SetText("Callback");
  Callback->SetVisible(false);
  Callback->Change.Connect([this] { Callback_Change(); });
  lstShadow = Add<forms::ListBox>("lstShadow");
  lstShadow->SetVisible(false);

  lstHitList->Click.Connect([this] { SelectHitRow(); });
  lstHitList->KeyUp.Connect([this](int&, int) { SelectHitRow(); });
  lstHitList->DblClick.Connect([this] { lstHitList_DblClick(); });
  lstDisplay->Click.Connect([this] { SelectWordRow(); });
  SetControl();
}

// ---- Opening, activation, closing ----------------------------------------------------

void TextSearch::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // Failures below only set this to -1; the unloading itself waits for Form_Activate.
  CloseOnActivate = 0;
  try {
    SetUpGrids();
    for (int i : {kSearchButton, kClearButton, kProfileButton, kAttachButton}) cmdall[i]->SetEnabled(false);
    // An instance or database still marked open would make the open calls below do nothing and
    // return 0. The database goes first, as it lives in the instance.
    CloseTarqDatabase();
    CloseTarqInstance();

    ReopenSessionFiles();
    const int16_t opened = ReopenDatabaseFile();

    // Must come before Init_Paths, which looks up the DB record by this name.
    core::ipcReadString("DATABASENAME", TarqDatabaseName);
    if (opened == core::kUnreachable || Init_Paths() == core::kUnreachable) {
      // The index may be whole: the database's record, which names it,
      // could not be read.
      core::ShowMessage(core::UnreachableRecordsMessage(), forms::vbExclamation, "");
      CloseOnActivate = -1;
      return;
    }
    // CheckPath rewrites its argument; the copy keeps TarqEngineDir as it was.
    std::string engine_folder = TarqEngineDir;
    if (CheckPath(engine_folder, "", kPathFolder, 0)) {
      if (!OpenTarqInstance(forms::MessageWindowOf(*Callback), TarqEngineDir)) MissingDatabase();
      SetControl();
    } else {
      MissingDatabase();
    }
    // Without a relational back end, the directory Init_Paths worked out is replaced by the
    // component store's.
    if (!core::RelationalBackEnd) TarqDatabaseDir = core::ComponentStoreDir + "TARQ";
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
  // From here on failures are passed over.
  try {
    app::CascadeChildForm(*this, app::NextFormInstance());
  } catch (const std::exception&) {
  }
  try {
    std::string folder = TarqDatabaseDir;
    if (!CheckPath(folder, "", kPathFolder, 0)) {
      MissingDatabase();
    } else {
      folder = core::Trim(TarqDatabaseDir);
      SetLocation(DriveOfPath(folder), folder);
      OpenTarqDatabase(folder, 0);
    }
  } catch (const std::exception&) {
  }
}

// DB is a file of the standard database, which the program keeps open for
// its other look-ups: it is opened afresh there, and left open.
int16_t TextSearch::ReopenDatabaseFile() {
  core::db_io_close(kDb);
  std::string standard = "data";
  core::CheckDovranePath(standard);
  core::db_io_setDirectory(core::MainConnection, standard, "std");
  core::db_io_open(kDb, "");
  const int16_t opened = core::db_io_erc;
  // The directory goes back to the session's even when the open failed; later opens would
  // otherwise look in the standard database.
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  return opened;
}

// Tells the user and marks the window for closing. It does not unload, so callers carry on after
// it and Form_Activate closes the window.
void TextSearch::MissingDatabase() {
  forms::MsgBox("ERROR: The current Brevant database does not contain a Tarq database,\r\n"
                "Please use the Indexing module to create an Tarq database.",
                forms::vbOKOnly, "");
  CloseOnActivate = -1;
}

void TextSearch::Form_Activate() {
  SetWindowState(forms::vbNormal);
  // Leave at once after unloading, before SelectHitRow works on the lists of a closed window.
  if (CloseOnActivate == -1) {
    Unload();
    return;
  }
  SelectHitRow();
}

// A close can arrive while Search is still on the stack, because Callback_Change and
// EnableSearchControls handle waiting events.
void TextSearch::Form_QueryUnload(int& Cancel, int) {
  // The engine would close its database inside its own running find.
  if (SearchRunning == -1) Cancel = -1;
}

void TextSearch::Form_Unload(int&) {
  try {
    app::FocusHooks().UnHookForm(*this);
    UnloadDisplayForms();
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
  // Outside the try, so the engine is closed even if unhooking or unloading the display windows
  // failed; the database goes before its instance.
  CloseTarqDatabase();
  CloseTarqInstance();
  if (app::SearchMenu* main = app::MainWindow()) main->Item("doctarq").SetEnabled(true);
}

// ---- Layout ---------------------------------------------------------------------------

void TextSearch::SetUpGrids() {
  // Row 0 is the heading, so one row means an empty list, here and wherever a list is cleared.
  lstDisplay->SetRows(1);
  lstDisplay->SetCols(3);
  lstDisplay->SetFixedCols(0);
  lstDisplay->SetTextMatrix(0, 0, "Word");
  lstDisplay->SetTextMatrix(0, 1, "Hits");
  lstDisplay->SetColWidth(0, kWordWidth);
  lstDisplay->SetColWidth(1, kHitsWidth);
  lstDisplay->SetColAlignment(1, forms::vbRightJustify);
  lstDisplay->SetColWidth(2, 60);  // the empty column takes what is left of the grid

  lstHitList->SetRows(1);
  lstHitList->SetCols(6);
  lstHitList->SetFixedCols(0);
  const std::pair<const char*, int> columns[] = {
      {"Reg #", 1300}, {"File Name", 4150}, {"Vers #", 600}, {"# Words", 900}, {"Hits", 550}, {"", 60}};
  for (int c = 0; c < 6; ++c) {
    lstHitList->SetTextMatrix(0, c, columns[c].first);
    lstHitList->SetColWidth(c, columns[c].second);
  }
  lstHitList->SetColAlignment(0, forms::vbLeftJustify);
}

// Besides placing the controls, this empties and disables the second query line and disables the
// operators, so calling it later would throw away a half-typed extended query.
void TextSearch::SetControl() {
  if (WindowState() == forms::vbNormal) Move(Left(), Top(), 11000, 5600);
  for (int i = 0; i < 2; ++i) {
    lblSearch[i]->Move(120, 150 + i * 390, 1000, 315);
    txtSearch[i]->Move(1200, 120 + i * 390, 3645, 315);
  }
  for (int i = 0; i < 4; ++i) {
    optSearch[i]->SetCaption(kOperators[i]);
    optSearch[i]->Move(1200 + i * 900, 900, 850, 255);
  }
  fmeSort->Move(5100, 60, 5385, 1035);
  const int sort_order[] = {1, 2, 3, 9, 10, 11};
  // Two columns of three: k = 4, the file size sort with index 10, lands at 120 + 2640 = 2760
  // across and 240 + 255 = 495 down.
  for (int k = 0; k < 6; ++k)
    optSort[sort_order[k]]->Move(120 + (k / 3) * 2640, 240 + (k % 3) * 255, 2600, 255);
  const int button_order[] = {kSearchButton, kClearButton, kProfileButton, kAttachButton, kCloseButton};
  for (int k = 0; k < 5; ++k) cmdall[button_order[k]]->Move(1200 + k * 1275, 1290, 1155, 315);
  Label1->Move(7700, 1320, 2700, 315);
  lstDisplay->Move(120, 1740, 2400, 2955);
  lstHitList->Move(2640, 1740, 7605, 2955);
  txtSearch[1]->SetText("");
  txtSearch[1]->SetEnabled(false);
  for (forms::OptionButton* option : optSearch) option->SetEnabled(false);
}

// ---- Buttons ---------------------------------------------------------------------------

void TextSearch::cmdall_Click(int Index) {
  try {
    switch (Index) {
      case kSearchButton: Search(); break;
      case kClearButton: ClearList(); break;
      case kCloseButton: Unload(); return;
      case kProfileButton: ViewProfile(); break;
      case kAttachButton: ViewAttach(); break;
      default: break;
    }
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
  AfterButton();
}

void TextSearch::AfterButton() {
  // The window may have been unloaded while the button's work ran, and its controls must not be
  // touched then.
  if (!IsLoaded()) return;
  core::ShowDefaultPointer(*this);
  Label1->SetVisible(false);
  SelectHitRow();
}

// Clears both lists, runs one find and loads its documents if there are any. A blank first line
// runs no find and just sets the controls and pointer back. An exception leaves the "did not
// complete" row behind and goes on to cmdall_Click, which shows it.
void TextSearch::Search() {
  // AddWordRow and ClearList change this width, so a search starts again from the plain one.
  lstDisplay->SetColWidth(0, kWordWidth);
  core::ShowHourglass(*this);
  Label1->SetVisible(true);
  if (!core::Trim(txtSearch[0]->Text()).empty()) {
    PrepareSearch();
    lstHitList->SetRows(1);
    lstHitList->SetRow(0);
    lstDisplay->SetRows(1);
    lstDisplay->SetRow(0);
    // Must come before the find: its callbacks handle events, and a second click on Search would
    // otherwise start a find inside this one.
    EnableSearchControls(false);
    try {
      // Trimmed first, so " lease " is a normal find, while "lease contract" is a plain English
      // one.
      const bool english = core::Trim(txtSearch[0]->Text()).find(' ') != std::string::npos;
      if (english)
        PerformEnglishSearch();
      else
        PerformSearch();
      // A find that failed is told as such, never listed as a word not found.
      if (FindFailed()) CheckTarqError(english ? "PerformEnglishSearch" : "PerformSearch");
      // Both finds blank FindSummary beforehand, so one that returns without filling it lists
      // nothing, rather than the previous find's documents.
      if (FindSummary.documents > 0) {
        Engine().Sort_Documents(SortKey, MessageBlock());
        CheckTarqError("General_LoadList");
        LoadLists();
      }
    } catch (...) {
      // The rethrow skips the lines after this block, so the controls and the flag are set back
      // here too. With SearchRunning left at -1, Form_QueryUnload would go on refusing to close
      // the window.
      ShowSearchIncomplete();
      EnableSearchControls(true);
      SearchRunning = 0;
      throw;
    }
  }
  EnableSearchControls(true);
  // Cleared only after EnableSearchControls has handled waiting events, so a close among them is
  // still refused.
  SearchRunning = 0;
  if (TarqErrorFlag == 0) lstHitList->SetFocus();
  Label1->SetVisible(false);
  core::ShowDefaultPointer(*this);
}

void TextSearch::PrepareSearch() {
  TarqDatabaseDir = EnsureTrailingBackslash(TarqDatabaseDir);
  for (int i : {kClearButton, kProfileButton, kAttachButton}) cmdall[i]->SetEnabled(false);
  // From here Form_QueryUnload refuses to close the window until Search sets this back to 0.
  SearchRunning = -1;
  lstShadow->Clear();
  HitFileNames.clear();
}

void TextSearch::PerformSearch() {
  core::ClearRecordBuffer(kConf);
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  // Without its record the configuration's switches are off; a record that
  // could not be read stops the search rather than running it without them.
  if (core::db_io_erc != 0 && !core::NoSuchRecord(core::db_io_erc))
    throw std::runtime_error("Error reading CONF. record. Erc = " + std::to_string(core::db_io_erc));
  const bool synonyms = core::db_io_erc == 0 && Switch(core::CONF_synonyms);
  const bool conflation = core::db_io_erc == 0 && Switch(core::CONF_conflation);
  std::string query = core::Trim(txtSearch[0]->Text());
  // "lease" with OR chosen and "rent" in the second line becomes "lease OR rent".
  if (!txtSearch[1]->Text().empty()) {
    std::string op;
    for (int i = 0; i < 4; ++i)
      if (optSearch[i]->Value()) op = optSearch[i]->Caption();
    query += " " + op + " " + txtSearch[1]->Text();
  }
  intptr_t message = 12, unused = 0;
  Engine().Tarq_Multiplex(4, &message, &unused, MessageBlock());
  // Kept in a variable because the engine gets a bare pointer, which must stay valid for the whole
  // find, callbacks included.
  const std::string text = ToCString(core::Trim(query));
  // Synonyms add 1 and conflation adds 2, so both together give 3.
  const uint8_t flags = static_cast<uint8_t>((synonyms ? 1 : 0) + (conflation ? 2 : 0));
  FindSummary = QRB_Record{};
  Engine().Perform_Find(text.c_str(), flags, forms::MessageWindowOf(*Callback), &FindSummary, MessageBlock());
}

// Unlike PerformSearch, this reads no configuration, passes no flags and leaves out the second
// line, which applies to normal finds.
void TextSearch::PerformEnglishSearch() {
  intptr_t message = 12, unused = 0;
  Engine().Tarq_Multiplex(4, &message, &unused, MessageBlock());
  const std::string text = ToCString(core::Trim(txtSearch[0]->Text()));
  FindSummary = QRB_Record{};
  Engine().Perform_English_Find(text.c_str(), forms::MessageWindowOf(*Callback), &FindSummary, MessageBlock());
}

// Leaves the Profile and Attach buttons alone. DoEvents lets the new state show but also runs
// other waiting handlers, so callers must have their own state in order first.
void TextSearch::EnableSearchControls(bool enabled) {
  for (int i : {kSearchButton, kClearButton, kCloseButton}) cmdall[i]->SetEnabled(enabled);
  for (forms::TextBox* line : txtSearch) line->SetEnabled(enabled);
  for (forms::OptionButton* option : optSearch) option->SetEnabled(enabled);
  fmeSort->SetEnabled(enabled);
  forms::DoEvents();
}

// Empties the lists on screen; the query text, HitFileNames and FindSummary stay until the next
// search.
void TextSearch::ClearList() {
  lstDisplay->SetColWidth(0, lstDisplay->Width() - 1178);
  lstDisplay->SetRows(1);
  lstDisplay->SetRow(0);
  lstHitList->SetRows(1);
  lstHitList->SetRow(0);
  lstShadow->Clear();
  for (int i : {kClearButton, kProfileButton, kAttachButton}) cmdall[i]->SetEnabled(false);
  cmdall[kSearchButton]->SetDefault(true);
  cmdall[kCloseButton]->SetCaption("&Close");
  if (txtSearch[0]->Text().empty())
    txtSearch[0]->SetFocus();
  else
    cmdall[kSearchButton]->SetFocus();
  SetCaption(kSearchCaption);
}

// ---- The engine's status records ----------------------------------------------------

void TextSearch::Callback_Change() {
  // Runs inside the engine's find: report and go on.
  try {
    const std::string text = Callback->Text();
    if (text.empty() || (text[0] != 'H' && text[0] != 'h')) return;
    if (codepage::ToUpper1252(text.substr(0, 14)) == "HFINAL RESULT:") {
      // An empty row sets the final result apart from the words above it.
      lstDisplay->SetRows(lstDisplay->Rows() + 1);
      lstDisplay->SetRow(lstDisplay->Rows() - 1);
    }
    // The count stands right-aligned after the term and its separator: the
    // first run of two blanks ends the term. A count of five or more digits
    // or the engine's "Common" leaves no such run, and no row.
    const std::string trimmed = core::Trim(text);
    const std::size_t blanks = trimmed.find("  ");
    if (blanks == std::string::npos) return;
    // "Hlease:   12" has its first run of blanks at 7, so five characters from position 1 give
    // "lease"; the leading H and the separator are dropped, and the rest trims to "12".
    std::string word = blanks >= 2 ? core::Trim(trimmed.substr(1, blanks - 2)) : std::string();
    std::string hits = core::Trim(trimmed.substr(blanks, 99));
    // A word "the Common" with hits "12" becomes "the" and "common - 12"; the character before
    // "Common" goes with it.
    if (const std::size_t q = word.find("Common"); q != std::string::npos) {
      word = word.substr(0, q >= 1 ? q - 1 : 0);
      hits = "common - " + hits;
    }
    if (core::Trim(word).empty()) return;
    AddWordRow(word, hits);
  } catch (const std::exception& error) {
    // Shown and not passed on, since an exception let out here would have to unwind through the
    // engine's running find.
    ShowProcError(error.what());
  }
  forms::DoEvents();
}

// Throws away the rows that callbacks added before the failure, so that partial counts are not
// read as a result.
void TextSearch::ShowSearchIncomplete() {
  lstHitList->SetRows(1);
  lstHitList->SetRow(0);
  lstShadow->Clear();
  for (int i : {kProfileButton, kAttachButton}) cmdall[i]->SetEnabled(false);
  cmdall[kClearButton]->SetEnabled(true);
  lstDisplay->SetRows(1);
  lstDisplay->SetRow(0);
  AddWordRow(kSearchIncomplete, "");
}

void TextSearch::AddWordRow(const std::string& word, const std::string& hits) {
  lstDisplay->SetRows(lstDisplay->Rows() + 1);
  const int row = lstDisplay->Rows() - 1;
  lstDisplay->SetRow(row);
  lstDisplay->SetTextMatrix(row, 0, word);
  lstDisplay->SetTextMatrix(row, 1, hits);
  // A word wider than its column widens the column (the list scrolls
  // sideways) rather than being cut.
  const int word_width = TextWidth(word) + kWordCellMargin;
  if (word_width > lstDisplay->ColWidth(0)) lstDisplay->SetColWidth(0, word_width);
  // Row 0 is the heading, so this is the eleventh row below it, met at most once while a list
  // fills. A word column of 1597 shrinks to 1347 here; a later long word may widen it again.
  if (row == 11) {
    lstDisplay->SetColWidth(0, lstDisplay->ColWidth(0) - 250);
    lstDisplay->SetColWidth(1, 750);
  }
}

// ---- The query's mode ------------------------------------------------------------------

void TextSearch::SetLineTwo(bool enabled, const std::string& mode) {
  // Disabling also empties the line, so text the user can no longer edit does not get into the
  // next query. The mode is the caption's ending, and an empty one leaves the caption as it is.
  if (!enabled) txtSearch[1]->SetText("");
  txtSearch[1]->SetEnabled(enabled);
  for (forms::OptionButton* option : optSearch) option->SetEnabled(enabled);
  if (!mode.empty()) SetCaption(std::string(kSearchCaption) + mode);
}

// Keeps the buttons, second line and caption in step with the first line: empty disables
// searching, a single word allows a second line, and a blank between words means plain English.
// Typing in the second line under a filled first one changes just the caption.
void TextSearch::txtSearch_Change(int Index) {
  const std::string line1 = core::Trim(txtSearch[0]->Text());
  if (Index == 0) {
    if (!line1.empty()) {
      cmdall[kSearchButton]->SetEnabled(true);
      cmdall[kCloseButton]->SetCaption("&Cancel");
      if (line1.find(' ') != std::string::npos)
        SetLineTwo(false, " - Plain English Search");
      else
        SetLineTwo(true, " - Normal Search");
    } else {
      for (int i : {kSearchButton, kClearButton, kProfileButton, kAttachButton}) cmdall[i]->SetEnabled(false);
      cmdall[kCloseButton]->SetCaption("&Close");
    }
  } else if (!txtSearch[1]->Text().empty()) {
    SetCaption(std::string(kSearchCaption) + " - Extended Search");
  }
  // A second line cannot stand without a first; the empty mode keeps the caption.
  if (line1.empty()) SetLineTwo(false, "");
}

void TextSearch::txtSearch_LostFocus() {
  const std::string line1 = core::Trim(txtSearch[0]->Text());
  // A lone "*" takes no second line, so whatever stands there is emptied.
  if (line1 != "*" && line1.find(' ') == std::string::npos)
    SetLineTwo(true, " - Normal Search");
  else
    SetLineTwo(false, " - Plain English Search");
}

}  // namespace brev::fulltext
