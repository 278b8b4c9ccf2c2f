/*
 * Shows what one storage box holds: its folder parts, its documents and a free text of other
 * content. The load takes the box from the BOX record buffer, connects the session's databases and
 * scans the BXCT entries of the box twice, once for folders and once for documents. Each item is
 * read through the database its entry names, after which the window's own connection is put back.
 * The rows are collected in two tables and then copied to the list views, so that a list position
 * is also a table row number. Opening an item relies on that: it reads the record again and hands
 * it to a detail window through the record buffer.
 */
#include "details/box_contents.h"

#include <algorithm>
#include <exception>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/list_fillers.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"
#include "ipcstore/ipcstore.h"

namespace brev::details {

namespace {
// Numbers under which the column layouts are kept. The load and the unload must use the same pair,
// or a saved layout is not found again.
constexpr int16_t kFileGrid = 4, kDocumentGrid = 5;
// The one run-time error that the load passes over in silence; the window then stays open with the
// rows read so far.
constexpr int kOutOfStringSpace = 14;
// Row columns (column 0 is the table's own).
enum { kColNumber = 1, kColSecond, kColDatabase, kColText };

// ipc_write is told the fixed length and not the size of the text, so the value is padded to that
// length first.
void WriteSessionValue(const char* name, const std::string& text, int length) {
  const std::string value = core::PadToLength(text, length);
  ipc_write(name, value.data(), static_cast<short>(length));
}
// The widths 20 and 4 are those of the blank folder keys with which ListFolderParts starts its
// scan.
void SetDefaultFileNo(const std::string& file_no, const std::string& part_no) {
  WriteSessionValue("DFAULT-FILE-NO", file_no, 20);
  WriteSessionValue("DFAULT-PART-NO", part_no, 4);
}
void SetDefaultRegNo(const std::string& registration) { WriteSessionValue("DFAULT-REGNO", registration, 10); }

// Joins the four title lines of the record in the FILE buffer, so it must run before another
// folder is read. Lines "A", "", "C" and "" give "A -  - C - ".
std::string FolderTitle() {
  // Blank lines keep their separators.
  std::string title = core::FieldText(*core::FILE_title_rows[0]);
  for (int line = 1; line < 4; ++line) title += " - " + core::FieldText(*core::FILE_title_rows[line]);
  return title;
}

// Puts the window's own connection back however a read through another
// database ends.
class OwnConnectionAfter {
 public:
  explicit OwnConnectionAfter(int16_t own) : own_(own) {}
  // Also runs when the read throws, so the handlers in Form_Load and OpenItem already find the
  // window's own connection selected.
  ~OwnConnectionAfter() { core::db_io_set_connection(own_); }
  // A copy would switch the connection back at its own end, possibly while the other database is
  // still being read.
  OwnConnectionAfter(const OwnConnectionAfter&) = delete;
  OwnConnectionAfter& operator=(const OwnConnectionAfter&) = delete;

 private:
  int16_t own_;
};
}  // namespace

BoxContents::BoxContents() : DetailForm("BOXCNT") {
  DesignFixedChild("Box Contents", forms::vbFixedSingle, false, 8090, 3810);

  Label27 = AddLabel(*this, "Label27", "Other Content", 60, 90, 1380);
  Label27->SetAlignment(forms::vbRightJustify);
  OtherContent = Add<forms::MultiLineTextBox>("OtherContent");
  OtherContent->Move(1500, 60, 5200, 555);
  Table1 = Add<forms::ListView>("Table1");
  Table1->Move(60, 690, 6640, 1200);
  Table1->SetFullRowSelect(true);
  Table2 = Add<forms::ListView>("Table2");
  Table2->Move(60, 1960, 6640, 1200);
  Table2->SetFullRowSelect(true);
  FileDetails = Add<forms::CommandButton>("FileDetails");
  FileDetails->SetCaption("&File Details");
  FileDetails->Move(6820, 690, 1140, 375);
  DocDetails = Add<forms::CommandButton>("DocDetails");
  DocDetails->SetCaption("&Doc Details");
  DocDetails->Move(6820, 1960, 1140, 375);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("&Cancel");
  // Default and Cancel together: Enter and Esc both close the window, so an item is opened with
  // its button or a double click.
  Cancel->SetDefault(true);
  Cancel->SetCancel(true);
  Cancel->Move(6820, 60, 1140, 375);

  Cancel->Click.Connect([this] { cancel_Click(); });
  FileDetails->Click.Connect([this] { OpenItem(true); });
  DocDetails->Click.Connect([this] { OpenItem(false); });
  Table1->DblClick.Connect([this] { OpenItem(true); });
  Table2->DblClick.Connect([this] { OpenItem(false); });
  OtherContent->Change.Connect([this] { core::ShowScrollBarIfNeeded(*OtherContent, *this); });
}

// Marks the named rows of the session's list as selected (-1) and the blank ones as not (0) before
// connecting. The files are opened only when the connection succeeded; false means that the window
// cannot be used.
bool BoxContents::ConnectSessionDatabases() {
  for (core::DatabaseRow& row : core::DatabaseList) row.Selected = core::Trim(row.Name).empty() ? 0 : -1;
  // Each reports its own failure.
  return core::ConnectGlobal() != 0 && core::OpenDatabaseFiles() != 0;
}

void BoxContents::Form_Load() {
  app::FocusHooks().HookForm(*this);
  loaded_ = true;
  if (!ConnectSessionDatabases()) {
    // Cleared before Unload, because Form_Unload saves the column layouts of a loaded window and
    // the lists have no columns yet.
    loaded_ = false;
    Unload();
    return;
  }
  // Kept for the life of the window: ThroughDatabase returns to this connection after each read,
  // and the unload saves the layouts through it.
  connection_ = core::MainConnection;
  core::db_io_set_connection(connection_);
  app::CascadeChildForm(*this, app::NextFormInstance());
  if (WindowState() == forms::vbNormal) {
    SetWidth(8090);
    SetHeight(3810);
  }
  core::SizeControlToCaption(core::BoxCaptions.at(16), *Label27, *this);
  AddColumns();
  core::SetFormReadOnly(*this, -1);
  // The read-only pass covers the whole form, but rows must stay selectable, so both lists are
  // enabled again. Finish disables a list that turns out empty.
  Table1->SetEnabled(true);
  Table2->SetEnabled(true);
  core::GFTableInit(0, 4, files_);
  core::GFTableInit(0, 4, documents_);
  file_rows_.clear();
  document_rows_.clear();
  try {
    // Both values are copied out of the BOX buffer before the listings start to read other
    // records. The box number then serves as scan key and as caption.
    const std::string box = core::FieldText(core::BOX_no);
    const int32_t internal_no = core::FieldNumber(core::BOX_internal_no);
    // Folders come before documents, because ListDocuments begins by showing the folder rows
    // collected here.
    ListFolderParts(box);
    ListDocuments(box);
    std::string other;
    core::GetOtherBoxContent(internal_no, other);
    OtherContent->SetText(other);
    // The box window looks for this exact caption to bring an open contents window forward, so the
    // wording must stay the same in both places.
    SetCaption("Contents of " + core::Trim(box));
    Table2_Fresh(*Table2);
  } catch (const core::RecordReadError& error) {
    // Contents that could not be read are not shown as a box holding less:
    // the window goes, as one whose databases cannot be opened.
    app::TellFailedRead(error);
    // The layouts of a window that failed to load are not saved.
    loaded_ = false;
    Unload();
    return;
  } catch (const std::exception& error) {
    // Other errors do not close the window: they are reported, apart from the one number, and
    // Finish still runs on what was read.
    const core::RunTimeErrorInfo info = app::ErrorInfo(error);
    if (info.number != kOutOfStringSpace) core::ReportRunTimeError("BOXCNT", "FORMLOAD", info);
  }
  Finish();
}

// Builds the columns of both lists in the order of the row columns, so that FillList can place
// values by position. The first column of each list takes the item's number.
void BoxContents::AddColumns() {
  struct Column {
    forms::ListView* list;
    const char* key;
    std::string header;
    int share;
  };
  // One width serves both lists, which the constructor makes equally wide.
  const int width = Table1->Width();
  const Column columns[] = {{Table1, "FileNo", core::FileCaptions.at(0), 20},
                            {Table1, "Part", core::FileCaptions.at(1), 10},
                            {Table1, "Database", "Database", 10},
                            {Table1, "Title", core::FileCaptions.at(3), 40},
                            {Table2, "RegNo", core::DocumentCaptions.at(1), 20},
                            {Table2, "Author", core::DocumentCaptions.at(5), 10},
                            {Table2, "Dbase", "Database", 10},
                            {Table2, "Abstract", core::DocumentCaptions.at(7), 40}};
  Table1->ClearColumns();
  Table2->ClearColumns();
  for (const Column& c : columns) {
    // The shares of a list add up to 80 of 85, which leaves some room at the right. At a width of
    // 6640 a share of 20 gives 1562, 10 gives 781 and 40 gives 3124.
    int column_width = width * c.share / 85;
    // The database columns show the name of any database of the session whole.
    if (c.header == "Database")
      for (const core::DatabaseRow& row : core::DatabaseList)
        column_width = std::max(column_width, c.list->CellWidthFor(core::Trim(row.Name)));
    // Column positions count from 1, so the count plus one appends.
    c.list->InsertColumn(c.list->ColumnCount() + 1, c.key, c.header, column_width);
  }
  // The stored layouts apply to existing columns, so they are loaded last.
  core::LoadGridLayout(*Table1, kFileGrid);
  core::LoadGridLayout(*Table2, kDocumentGrid);
}

// Runs a read with the named database selected and returns the record layer's status. The status
// is copied into the result before the guard's destructor switches the connection back, so it
// belongs to the read. The session's own database uses the connection kept at load and needs no
// lookup.
int16_t BoxContents::ThroughDatabase(const std::string& database, const std::function<void()>& read) {
  OwnConnectionAfter own(connection_);
  core::db_io_set_connection(core::SameText(database, core::DatabaseName) ? connection_
                                                                           : core::FindDbNumber(database));
  read();
  return core::db_io_erc;
}

// Collects the folder parts of the box along BXCT key 2. An entry is passed over when its database
// is not known to the session or when it has no file number.
void BoxContents::ListFolderParts(const std::string& box) {
  core::TraceMsg("Fill File List");
  core::SetField(core::BXCT_box_no, box);
  // Blank database, file and part numbers place the start before the first entry of the box.
  core::SetField(core::BXCT_database, std::string(10, ' '));
  core::SetField(core::BXCT_file_no, std::string(20, ' '));
  core::SetField(core::BXCT_part_no, std::string(4, ' '));
  core::db_io_startRange(kBxct, 2);
  core::db_io_start(kBxct, 2, -1, 1025);
  // The scan ends at the first entry of another box, or when no further entry is found.
  for (core::db_io_next(kBxct, 0); core::RecordFound(kBxct) && core::SameText(core::FieldText(core::BXCT_box_no), box);
       core::db_io_next(kBxct, 0)) {
    const std::string database = core::FieldText(core::BXCT_database), file_no = core::FieldText(core::BXCT_file_no),
                      part_no = core::FieldText(core::BXCT_part_no);
    if (core::IsKnownDatabaseName(database) == 0 || core::IsNulString(file_no)) continue;
    // File number and part number together form key 0 of FILE.
    core::SetField(core::FILE_no, file_no);
    core::SetField(core::FILE_part_no, part_no);
    ThroughDatabase(database, [&] {
      core::db_io_read(kFile, 0, 0);
      // The access test takes no argument and so goes by the record just read; it must stay inside
      // the read, while the folder's database is selected.
      if (!core::RecordFound(kFile) || core::IsFileRestricted()) return;
      core::GFTableAddItem(-1, {"", core::TrimRight(file_no), part_no, database, FolderTitle()}, file_rows_, files_);
    });
    // A folder that is gone or withheld does not end the scan.
    core::db_io_erc = 0;
  }
  core::db_io_endstart(kBxct);
}

// Collects the documents of the box along BXCT key 3, in the way ListFolderParts does for folders.
// Entries without a registration number are passed over, and DOCS is read by key 2, the
// registration number.
void BoxContents::ListDocuments(const std::string& box) {
  core::TraceMsg("Fill Document List");
  // The folder list is filled before the document scan begins; Form_Load fills only the document
  // list itself.
  Table1_Fresh(*Table1);
  core::SetField(core::BXCT_box_no, box);
  core::SetField(core::BXCT_database, std::string(10, ' '));
  core::SetField(core::BXCT_registration, std::string(10, ' '));
  core::db_io_startRange(kBxct, 3);
  core::db_io_start(kBxct, 3, -1, 1025);
  for (core::db_io_next(kBxct, 0); core::RecordFound(kBxct) && core::SameText(core::FieldText(core::BXCT_box_no), box);
       core::db_io_next(kBxct, 0)) {
    const std::string database = core::FieldText(core::BXCT_database),
                      registration = core::FieldText(core::BXCT_registration);
    if (core::IsKnownDatabaseName(database) == 0 || core::IsNulString(registration)) continue;
    core::SetField(core::DOCS_registration, registration);
    ThroughDatabase(database, [&] {
      core::db_io_read(kDocs, 2, 0);
      // Each document passes the access test, as each folder does.
      if (!core::RecordFound(kDocs) || core::IsDocumentRestricted()) return;
      core::GFTableAddItem(-1,
                           {"", core::TrimRight(registration), core::FieldText(core::DOCS_author), database,
                            core::FieldText(core::DOCS_abstract)},
                           document_rows_, documents_);
    });
    core::db_io_erc = 0;
  }
  core::db_io_endstart(kBxct);
}

// Disables what has nothing to show, then fits the height. Height less ScaleHeight is the part
// taken by frame and caption; with the document list at 1960 and 1200 high, the inner area becomes
// 3170. The height is left alone unless the window is in its normal state.
void BoxContents::Finish() {
  if (core::Trim(OtherContent->Text()).empty()) OtherContent->SetEnabled(false);
  if (Table1->ItemCount() == 0) {
    FileDetails->SetEnabled(false);
    Table1->SetEnabled(false);
  }
  if (Table2->ItemCount() == 0) {
    DocDetails->SetEnabled(false);
    Table2->SetEnabled(false);
  }
  // The window ends just below the document list.
  if (WindowState() == forms::vbNormal) SetHeight(Table2->Top() + Table2->Height() + 10 + Height() - ScaleHeight());
}

namespace {
// Copies table rows 1 to Rows into the list in the same order, which lets OpenItem use the
// selected position as a row number. Keys are the prefix and the row number, such as "FileNo3".
void FillList(forms::ListView& list, const char* key, const core::GFTableStorage& rows, const core::GFTable& table) {
  list.ClearItems();
  for (int16_t r = 1; r <= table.Rows; ++r) {
    std::vector<std::string> row;
    core::GFTableGetRow(r, row, rows, table);
    const int item = list.AddItem(row.at(kColNumber), key + std::to_string(r));
    // The item itself shows row column 1, so sub-items lag by one: column 2 becomes sub-item 1 and
    // column 4 becomes sub-item 3.
    for (int column = kColSecond; column <= kColText; ++column)
      list.SetSubItem(item, column - 1, core::Trim(row.at(static_cast<size_t>(column))));
  }
}
}  // namespace

void BoxContents::Table1_Fresh(forms::ListView& list) { FillList(list, "FileNo", file_rows_, files_); }
void BoxContents::Table2_Fresh(forms::ListView& list) { FillList(list, "RegNo", document_rows_, documents_); }

void BoxContents::Form_Activate() {
  core::FitLastColumn(*Table1);
  core::FitLastColumn(*Table2);
}

void BoxContents::Form_Unload(int& /*Cancel*/) {
  // The hook was set before the databases were tried, so it is removed even when the load failed.
  app::FocusHooks().UnHookForm(*this);
  if (!loaded_) return;
  // The layouts were read from the session's database: they go back there,
  // whichever database another window selected since.
  core::db_io_set_connection(connection_);
  core::SaveGridLayout(*Table1, kFileGrid);
  core::SaveGridLayout(*Table2, kDocumentGrid);
}

// Closes the window after giving the session its files back. The directory and prefix must be set
// before open_files, and Unload comes last because its handler saves the layouts through the
// record layer.
void BoxContents::cancel_Click() {
  // The session's files are opened again on the session's own connection.
  core::db_io_set_connection(connection_);
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  core::open_files();
  Unload();
}

// Opens the selected folder or document in its detail window. The row supplies only the key and
// the database; the record is read again, since the buffers have moved on since the load.
void BoxContents::OpenItem(bool folder) {
  const forms::ListView& list = folder ? *Table1 : *Table2;
  const int selected = list.SelectedItem();
  // Positions count from 1, so 0 means that nothing is selected.
  if (selected == 0) {
    core::ShowMessage(folder ? "No File folder record is selected" : "No Document record is selected",
                      forms::vbOKOnly, "");
    return;
  }
  core::ShowHourglass(*this);
  try {
    std::vector<std::string> row;
    core::GFTableGetRow(static_cast<int16_t>(selected), row, folder ? file_rows_ : document_rows_,
                        folder ? files_ : documents_);
    const std::string& database = row.at(kColDatabase);
    if (folder) {
      core::SetField(core::FILE_no, row.at(kColNumber));
      core::SetField(core::FILE_part_no, row.at(kColSecond));
    } else {
      core::SetField(core::DOCS_registration, row.at(kColNumber));
    }
    const RecordFile file = folder ? kFile : kDocs;
    const int16_t status = ThroughDatabase(database, [&] { core::db_io_read(file, folder ? 0 : 2, 0); });
    if (!core::RecordFound(file)) {
      // The pointer is restored before the message shows, and because this return skips the last
      // line of the method.
      core::ShowDefaultPointer(*this);
      core::ShowMessage(std::string(folder ? "File" : "Document") + " not found: Erc=" + std::to_string(status),
                        forms::vbOKOnly, "");
      return;
    }
    // Only the session's own records are the launcher's current ones.
    if (core::SameText(database, core::DatabaseName)) {
      if (folder)
        SetDefaultFileNo(row.at(kColNumber), row.at(kColSecond));
      else
        SetDefaultRegNo(row.at(kColNumber));
    }
    // The detail window takes its record from the buffer just filled, so no other read of that
    // file may come between. The database number tells it where the record came from.
    app::OpenDetailWindow(folder ? "File" : "Loose Document", folder ? "FIC0" : "DocFrm",
                          core::FindDbNumber(database));
  } catch (const core::RecordReadError& error) {
    core::ShowDefaultPointer(*this);
    app::TellFailedRead(error);
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("BOXCNT", folder ? "FILEDETAILS" : "DOCDETAILS", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

}  // namespace brev::details
