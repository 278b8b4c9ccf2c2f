/*
 * Lists the documents of one folder part, both the attached ones and the loose ones filed with the
 * folder, and opens the chosen one in its own window. On load the window keeps the folder and part
 * numbers, has ForEachFolderDocument call FillScreen for the records it visits, and fills the grid
 * from the rows gathered in rows_ and table_. The Details button finds the selected row's record
 * again, so that the shared DOCS buffer holds it when the new window loads. That buffer and
 * db_io_erc lie outside the class, so the order of key fields, reads and status checks matters
 * throughout.
 */
#include "details/folder_document_list.h"

#include <algorithm>

#include <exception>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dates.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "details/folder_documents.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"

namespace brev::details {

namespace {
// The grid's layout is loaded and saved under this number, so both calls must use the same one.
constexpr int16_t kListGrid = 26;
constexpr int kMinWidth = 10285;
// The programs' texts are Windows-1252: the section sign is one byte.
constexpr const char* kSectionSign = "\xA7";
// Row columns (column 0 is the table's own).
enum { kColDocNo = 1, kColRegNo, kColDated, kColAtts, kColAuthor, kColAbstract, kColOnFile };
}  // namespace

FolderDocumentList::FolderDocumentList() : DetailForm("FileDocList") {
  SetCaption("Form1");
  SetMdiChild(true);
  Move(0, 0, kMinWidth, 3615);
  Table1 = Add<forms::ListView>("Table1");
  Table1->Move(60, 60, 8800, 3000);
  Table1->SetFullRowSelect(true);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->SetCancel(true);
  cancel->Move(8960, 60, 1100, 375);
  vdoc = Add<forms::CommandButton>("vdoc");
  vdoc->SetCaption("&Details");
  vdoc->SetDefault(true);
  vdoc->Move(8960, 540, 1100, 375);
  current_location = Add<forms::Label>("current_location");
  current_location->SetVisible(false);

  cancel->Click.Connect([this] { Unload(); });
  vdoc->Click.Connect([this] { vdoc_Click(); });
  Table1->DblClick.Connect([this] { vdoc_Click(); });
}

void FolderDocumentList::Form_Load() {
  app::FocusHooks().HookForm(*this);
  context_.AdoptAtLoad();
  // Both numbers are copied out of the FILE buffer now, because the scan and any later window may
  // move that buffer; every later search uses these copies.
  file_no_ = core::TrimRight(core::FieldText(core::FILE_no));
  part_no_ = core::TrimRight(core::FieldText(core::FILE_part_no));
  app::CascadeChildForm(*this, app::NextFormInstance());
  SetWidth(kMinWidth);
  SetHeight(3615);
  const int width = Table1->Width();
  struct Column {
    const char* key;
    std::string header;
    int share;
    const char* widest;  // a value the column shows whole, where its share may be too narrow for it
  };
  const Column columns[] = {{"DocNo", "Doc#", 4, "0000"},
                            {"RegNo", core::DocumentCaptions.at(1), 10, nullptr},
                            {"Dated", core::DocumentCaptions.at(17), 12, "00/00/0000"},
                            {"Atts", "I", 1, nullptr},
                            {"Author", core::DocumentCaptions.at(5), 26, nullptr},
                            {"Abstract1", core::DocumentCaptions.at(7), 50, nullptr},
                            {"On File", core::DocumentCaptions.at(31), 6, nullptr}};
  Table1->ClearColumns();
  for (const Column& c : columns) {
    // The share is counted in 85ths of the grid's width: at 8800, Doc# gets 8800 * 4 / 85 = 414
    // and the abstract 5176. The shares add up to 109, so the columns together are wider than the
    // grid. Doc# and the date are widened to fit their sample text if the share is too small.
    const int share = width * c.share / 85;
    Table1->InsertColumn(Table1->ColumnCount() + 1, c.key, c.header,
                         c.widest != nullptr ? std::max(share, Table1->CellWidthFor(c.widest)) : share);
  }
  // When the reads fail the load ends here, so the grid is not filled from a partly gathered list.
  if (!app::TellingFailedReads(*this, [this] { LoadFolderDocuments(); }, [this] { Unload(); })) return;
  Table1_Fresh(*Table1);
  // The button is disabled for an empty list, but a double click still reaches vdoc_Click, which
  // tests the selection itself.
  if (Table1->ItemCount() == 0) vdoc->SetEnabled(false);
}

void FolderDocumentList::LoadFolderDocuments() {
  // The table and its row store are emptied together, since the table's rows are looked up in
  // rows_. Seven columns are asked for besides the table's own column 0.
  core::GFTableInit(0, 7, table_);
  rows_.clear();
  core::LoadGridLayout(*Table1, kListGrid);
  ForEachFolderDocument(file_no_, part_no_, [this] { return FillScreen() != 0; });
}

// Adds the record now in the DOCS buffer as one row. The result steers the scan: -1 goes on to the
// next document, 0 stops it.
int16_t FolderDocumentList::FillScreen() {
  try {
    // A restricted document is left out of the list, but the scan continues past it.
    if (core::IsDocumentRestricted()) return -1;
    const bool attached = core::FieldText(core::DOCS_on_file) == "Y";
    int32_t attachments = 0;
    core::GetField(core::DOCS_attachment_count, attachments);
    std::string abstract = core::FieldText(core::DOCS_abstract);
    // Keeps the first line only: "Plan\r\nDraft" becomes "Plan". Without a line break find gives
    // npos and the whole text stays.
    abstract = abstract.substr(0, abstract.find("\r\n"));
    // The order must match the kCol constants. An "L" in place of the document number marks a
    // loose document, and both vdoc_Click and FindDocument test for it.
    const std::vector<std::string> row = {"",
                                          attached ? core::FieldText(core::DOCS_no) : "L",
                                          core::FieldText(core::DOCS_registration),
                                          core::DateToMaskText(core::FieldDate(core::DOCS_date)),
                                          attachments > 0 ? kSectionSign : " ",
                                          core::FieldText(core::DOCS_author),
                                          abstract,
                                          attached ? "Attached" : "Loose"};
    int16_t error = 0;
    return core::GFTableAddItemF(-1, row, rows_, table_, error) == 0 ? -1 : 0;
  } catch (const std::exception& failure) {
    // The failure is told and the scan stops, while the rows gathered before it remain in the
    // list.
    core::ShowMessage(app::ErrorInfo(failure).description, forms::vbInformation, forms::AppTitle());
    return 0;
  }
}

void FolderDocumentList::Table1_Fresh(forms::ListView& list) {
  list.ClearItems();
  // Items are added in table order, counted from 1, because vdoc_Click uses the selected item's
  // index as the row number in table_.
  for (int16_t r = 1; r <= table_.Rows; ++r) {
    std::vector<std::string> row;
    core::GFTableGetRow(r, row, rows_, table_);
    const int item = list.AddItem(row.at(kColDocNo), "DocNo" + std::to_string(r));
    // The document number is the item's own text, so sub-items lie one below the columns: column 2
    // goes to sub-item 1 and column 7 to sub-item 6.
    for (int column = kColRegNo; column <= kColOnFile; ++column)
      list.SetSubItem(item, column - 1, core::Trim(row.at(static_cast<size_t>(column))));
  }
}

// Brings the row's record back into the DOCS buffer. On true the buffer holds that document; on
// false db_io_erc is left for the caller's message.
bool FolderDocumentList::FindDocument(const std::vector<std::string>& row) {
  core::SetField(core::DOCS_file_no, file_no_);
  core::SetField(core::DOCS_file_part_no, part_no_);
  core::SetField(core::DOCS_no, row.at(kColDocNo));
  core::db_io_read(kDocs, 0, 0);
  // "L" is a marker and no document number, so a hit on it does not count. An attached row whose
  // keyed read fails also goes on to the search below.
  if (core::db_io_erc == 0 && row.at(kColDocNo) != "L") return true;
  // A loose document: look for it among those filed with the folder.
  core::SetField(core::DOCS_on_file_no, file_no_);
  core::db_io_start(kDocs, 4, 0, 1025);
  bool found = false;
  for (core::db_io_next(kDocs, 0);
       core::db_io_erc == 0 && core::Trim(core::FieldText(core::DOCS_on_file_no)) == core::Trim(file_no_);
       core::db_io_next(kDocs, 0))
    if (core::TrimRight(core::FieldText(core::DOCS_registration)) == core::TrimRight(row.at(kColRegNo))) {
      found = true;
      break;
    }
  // Ending the scan may change db_io_erc, so the status of the last read is kept and put back for
  // the message in vdoc_Click.
  const int16_t status = core::db_io_erc;
  core::db_io_endstart(kDocs);
  core::db_io_erc = status;
  return found;
}

void FolderDocumentList::vdoc_Click() {
  const int selected = Table1->SelectedItem();
  if (selected == 0) {
    core::ShowMessage("No documents", forms::vbOKOnly, "");
    return;
  }
  core::ShowHourglass(*this);
  try {
    std::vector<std::string> row;
    core::GFTableGetRow(static_cast<int16_t>(selected), row, rows_, table_);
    core::ConstructFullPath(context_.ImageFolder(), core::GlobImageDir);
    const bool loose = row.at(kColDocNo) == "L";
    const std::string caption = app::DocumentWindowCaption(loose ? "Loose Document - " : "Attached Document - ",
                                                           row.at(kColRegNo), context_.DatabaseName());
    // The caption identifies a window already open for this document. It is brought forward before
    // any read is made.
    if (BringForwardWindow(caption, false)) {
      core::ShowDefaultPointer(*this);
      return;
    }
    // Selected before the search, since another window may have left its own database current.
    context_.Select();
    if (!FindDocument(row)) {
      core::ShowDefaultPointer(*this);
      core::ShowMessage("Record not available.  Error #" + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
      return;
    }
    app::ConnectionHandOver hand_over(context_.Connection());
    forms::Form& window = app::NewForm(loose ? "DocFrm" : "ADV0");
    // The location is passed on only to an attached document's window, and only where its own box
    // is still empty.
    if (!loose)
      if (forms::Control* location = window.FindControl("doc_loc"); location && location->Text().empty())
        location->SetText(current_location->Caption());
    window.Show();
  } catch (const std::exception& error) {
    core::ReportRunTimeError("FileDocList", "VDOC", app::ErrorInfo(error));
  }
  // Also reached after a reported exception; the earlier returns inside the try block restore the
  // pointer themselves.
  core::ShowDefaultPointer(*this);
}

void FolderDocumentList::Form_Resize() {
  if (WindowState() == forms::vbMinimized) return;
  // A maximised window is turned back into a normal one that fills the main window's inner area.
  if (WindowState() == forms::vbMaximized) {
    SetWindowState(forms::vbNormal);
    if (forms::MdiForm* main = forms::Forms().MdiMain()) Move(0, 0, main->ScaleWidth(), main->ScaleHeight());
  }
  if (Width() < kMinWidth) SetWidth(kMinWidth);
  if (Height() < 2000) SetHeight(2000);
  // The buttons move first, because the grid's width is measured from Cancel: at a width of 10285
  // Cancel goes to 9085, and the grid gets 9085 - 100 - 60 = 8925.
  for (forms::CommandButton* button : {cancel, vdoc}) button->SetLeft(Width() - 100 - button->Width());
  Table1->SetWidth(std::max(0, cancel->Left() - 100 - Table1->Left()));
  Table1->SetHeight(std::max(0, Height() - 400 - Table1->Top()));
  core::FitLastColumn(*Table1);
}

void FolderDocumentList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*Table1, kListGrid);
}

}  // namespace brev::details
