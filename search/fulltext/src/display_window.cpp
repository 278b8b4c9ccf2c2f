/*
 * Shows one found attachment at a time, line by line with its hits marked, and lets the user move
 * between hits and attachments, save the file or open its profile. LoadDisplayForm sets
 * CurrentHitFile and loads the window; Form_Load then fetches the attachment and opens it in the
 * engine, and only afterwards are the caption and fields filled from the search window's hit list.
 * SelectedHitDocument and CurrentHitFile name the current document between them and must agree
 * before a fetch or an open. A step to another attachment closes the document, moves along both
 * lists, then fetches and opens again. Unloading closes the document before any copy is written
 * back or dropped.
 */
#include "fulltext/display_window.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <sstream>

#include "app/focus_hooks.h"
#include "attachments/component_entry.h"
#include "attachments/secure_store.h"
#include "attachments/stored_file_fetch.h"
#include "attachments/viewer_files.h"
#include "codepage/codepage.h"
#include "core/audit_trail.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/colour.h"
#include "forms/forms_collection.h"
#include "forms/keys.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "fulltext/attachment_copy.h"
#include "fulltext/doc_profile.h"
#include "fulltext/hit_state.h"
#include "fulltext/tarq_session.h"
#include "fulltext/tarq_text.h"
#include "fulltext/text_search_window.h"
#include "paths/paths.h"
#include "program_message.h"

namespace brev::fulltext {

// Stored name of the attachment shown. ShownCopy and Form_Unload compare it with the name each
// local copy was made for, so it has to be trimmed in the same way.
std::string CurrentHitFile;

namespace {

// These are indices into cmdall and the caption list. SetControl relies on their order: 0 to 3
// form the row under the text, and kClose with the two after it form the right-hand column.
constexpr int kPrevAttach = 0, kPrevHit = 1, kNextHit = 2, kNextAttach = 3, kClose = 4, kProfile = 5, kSaveAs = 6;
constexpr int kScrollWidth = 250;
constexpr int16_t kViewerTextMode = 10;  // WYSIWYG_Multiplex
const forms::Colour kBlack = forms::Rgb(0, 0, 0), kRed = forms::Rgb(255, 0, 0);

// Null when the search window is not loaded or the form of that name has another type, so callers
// test the result.
TextSearch* SearchWindow() { return dynamic_cast<TextSearch*>(forms::Forms().FindByName("frmSearch")); }

bool IsBlankText(const std::string& text) { return core::Trim(text).empty(); }

constexpr int16_t kFetch = -1, kRelease = 1;
// Empty unless SetComponentTransfer has put a function here; Transfer then falls back to the
// secure store.
ComponentTransfer component_transfer;

// The choice is made on each call, so a transfer set between a fetch and its release also gets the
// release. Setting an empty one brings the secure store back.
const ComponentTransfer& Transfer() {
  static const ComponentTransfer store = [](const std::string& name, int16_t option) {
    return attachments::SecureComponentTransfer(name, option);
  };
  return component_transfer ? component_transfer : store;
}

}  // namespace

void SetComponentTransfer(ComponentTransfer transfer) { component_transfer = std::move(transfer); }

std::string OemToAnsiText(const std::string& text) { return codepage::OemToAnsi(text); }

DisplayWindow::DisplayWindow() : Form("frmDisplay") {
  SetCaption("Display");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  SetKeyPreview(false);
  Move(0, 0, 9600, 4530);
  const char* const labels[] = {"Registration Number", "Attachment Original Location", "Version"};
  for (int i = 0; i < 3; ++i) {
    lblCurrent[i] = Add<forms::Label>("lblCurrent", forms::Member(i));
    lblCurrent[i]->SetCaption(labels[i]);
    txtCurrent[i] = Add<forms::TextBox>("txtCurrent", forms::Member(i));
    txtCurrent[i]->SetEnabled(false);
  }
  PBRender = Add<forms::PictureBox>("PBRender");
  PBRender->SetBackColor(forms::kColourWindowBackground);
  PBRender->SetForeColor(kBlack);
  PBRender->SetBorderStyle(1);
  PBRender->Move(120, 840, 7600, 3045);
  // The scroll bar stands inside the text area's frame, at its right edge.
  BVScroll1 = Add<forms::VScrollBar>("BVScroll1", forms::In(*PBRender));
  BVScroll1->SetMin(0);
  BVScroll1->SetSmallChange(1);
  lstShadow = Add<forms::ListBox>("lstShadow");
  lstShadow->SetVisible(false);
  const char* const captions[] = {"&Prev Attach", "P&rev Hit", "N&ext Hit", "&Next Attach",
                                  "&Close",       "View &Profile", "Save &As"};
  for (int i = 0; i < 7; ++i) {
    cmdall[i] = Add<forms::CommandButton>("cmdall", forms::Member(i));
    cmdall[i]->SetCaption(captions[i]);
    cmdall[i]->Click.Connect([this, i] { cmdall_Click(i); });
    // With key preview off the form does not see keys pressed while a button has the focus, so
    // each button hands its own to the view's handler and scrolling keeps working.
    cmdall[i]->KeyDown.Connect([this](int& KeyCode, int Shift) { PBRender_KeyDown(KeyCode, Shift); });
  }
  cmdall[kClose]->SetDefault(true);
  CMDialog1 = Add<forms::CommonDialog>("CMDialog1");

  PBRender->Paint.Connect([this] { PBRender_Paint(); });
  PBRender->KeyDown.Connect([this](int& KeyCode, int Shift) { PBRender_KeyDown(KeyCode, Shift); });
  PBRender->MouseDown.Connect([this](int Button, int, int, int) { PBRender_MouseDown(Button); });
  // The bar's value is the number of the line drawn at the top, so a change of value needs nothing
  // more than a repaint.
  BVScroll1->Change.Connect([this] { PBRender->Repaint(); });
}

// ---- Opening ---------------------------------------------------------------------------

void LoadDisplayForm(TextSearch& search) {
  try {
    // Set before the load, because Form_Load fetches and opens the file by this name.
    CurrentHitFile = core::Trim(HitFileName(SelectedHitDocument));
    if (forms::Form* open = forms::Forms().FindByName("frmDisplay")) open->Unload();
    auto& display = forms::Load<DisplayWindow>();
    // The open failed while the window was still loading, where OpenFailed could only leave this
    // flag. It has already told the user why.
    if (display.close_after_load) {
      display.Unload();
      return;
    }
    // The search window stays disabled while this one is open; Form_Unload enables it again.
    search.SetEnabled(false);
    if (search.lstHitList->Rows() <= 1) return;
    // Entry i of the shadow list holds the engine's document number for grid row i + 1, as row 0
    // is the heading: grid row 3 goes with entry 2. AttachmentStep moves along this window's own
    // copy of the list.
    for (int i = 0; i < search.lstShadow->ListCount(); ++i) display.lstShadow->AddItem(search.lstShadow->List(i));
    display.lstShadow->SetListIndex(search.lstShadow->ListIndex());
    const int row = search.lstHitList->Row();
    display.SetCaption(search.lstHitList->TextMatrix(row, 0) + " " + search.lstHitList->TextMatrix(row, 1));
    for (int c = 0; c < 3; ++c) display.txtCurrent[c]->SetText(search.lstHitList->TextMatrix(row, c));
    display.EnableAttachmentButtons();
    display.Show();
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
}

void UnloadDisplayForms() {
  for (const char* name : {"frmDisplay", "DocFrm"}) {
    // Each form has its own guard, so a failure in closing the first does not keep the second
    // open.
    try {
      if (forms::Form* form = forms::Forms().FindByName(name)) form->Unload();
    } catch (const std::exception&) {
    }
  }
}

// The three parts are guarded separately: a failed focus hook or fetch still lets the engine try
// to open the document. The controls are laid out here only when it did open.
void DisplayWindow::Form_Load() {
  try {
    app::FocusHooks().HookForm(*this);
  } catch (const std::exception&) {
  }
  try {
    FetchAttachment();
  } catch (const std::exception&) {
  }
  try {
    if (SetPBRender()) SetControl();
  } catch (const std::exception&) {
  }
}

// Brings the attachment to where the engine reads it: on a relational back
// end the file fetched from the server, put in the installation's temporary
// folder under the name the engine indexed it by (attachment_copy.h).
void DisplayWindow::FetchAttachment() {
  const std::string stored = core::Trim(CurrentHitFile);
  if (core::RelationalBackEnd && attachments::IsValidStoredName(stored)) {
    // Set even when the fetch below fails, so that ShownCopy can still find a copy made earlier
    // for the same attachment.
    LocalCopyPath = TarqTempDir + attachments::NamePart(stored);
    const attachments::FetchedFile fetched = attachments::FetchStoredFile(stored);
    if (!fetched.Fetched()) core::TraceMsg(fetched.Failure());
    AttachmentCopy copy = fetched.Fetched() ? AttachmentCopy::Place(fetched, LocalCopyPath) : AttachmentCopy();
    // Only a copy that was really made is kept. copies_ owns it until the window closes, and
    // returning to an attachment adds a newer entry beside the old one.
    if (copy.Made()) copies_.push_back({stored, std::move(copy)});
  }
  if (attachments::SecureComponentsEnabled()) {
    // Only a fetch that succeeded is released at close: a failed one left
    // no file of the window's own.
    const std::string name = core::Trim(HitFileName(SelectedHitDocument));
    // A name is noted once however often the user steps back to it, so it is released once at
    // close.
    if (Transfer()(name, kFetch) && std::find(fetched_.begin(), fetched_.end(), name) == fetched_.end())
      fetched_.push_back(name);
  }
}

// The search runs from the end, so the newest copy of the attachment wins. The pointer leads into
// copies_ and holds only until that vector is added to or cleared.
const AttachmentCopy* DisplayWindow::ShownCopy() const {
  const std::string shown = core::Trim(CurrentHitFile);
  const auto found = std::find_if(copies_.rbegin(), copies_.rend(), [&](const LocalCopy& local) {
    return local.stored == shown && local.copy.EngineName() == LocalCopyPath;
  });
  return found == copies_.rend() ? nullptr : &found->copy;
}

bool DisplayWindow::SetPBRender() {
  try {
    Engine().Get_Document_Record(SelectedHitDocument, &HitDocumentRecord, MessageBlock());
    CheckTarqError("General_LoadList");
    // On a relational back end the engine knows only the window's copy, so the stored name comes
    // from CurrentHitFile; otherwise the last folder and name of the engine's own file give it.
    DocumentName = core::RelationalBackEnd ? CurrentHitFile : LastFolderAndName(HitDocumentFileName());
    if (!attachments::IsValidStoredName(core::Trim(DocumentName))) return OpenFailed(-1);
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_filename, DocumentName);
    // Key 2 of COMP is the stored file name. A document without a component record is not opened.
    core::db_io_find(kComp, 2);
    if (core::db_io_erc != 0) return false;
    core::db_io_read(kComp, 2, 0);

    // The document viewer's text mode: a document the engine reads through
    // the viewer comes as lines with its hits, as every other document does;
    // without it the engine lays such a document out only in the viewer's own
    // window, which this window does not show.
    int32_t unused = 0;
    Engine().WYSIWYG_Multiplex(0, kViewerTextMode, &unused, MessageBlock());
    char name[256] = {};
    // While the document is open the engine (and a Save As) reads the copy
    // this window made, whatever lies at its name now.
    const AttachmentCopy* copy = ShownCopy();
    // Kept in a member because it must last as long as the document is open; CloseDocument gives
    // it up.
    through_copy_ = copy != nullptr ? copy->ReadThrough() : paths::PinnedFile();
    OpenMode = 0;
    DocumentHandle = Engine().Open_Document(SelectedHitDocument, OpenMode, &LineCount, &DocumentFormat, name,
                                            MessageBlock());
    CheckTarqError("FormExamineResults.Form.Open_Document");
    // A result of -2 in mode 0 gets a second try in mode 1. Only when that gives -2 as well does
    // OpenFailed report that the document has changed since indexing.
    if (DocumentHandle == -2) {
      OpenMode = 1;
      DocumentHandle = Engine().Open_Document(SelectedHitDocument, OpenMode, &LineCount, &DocumentFormat, name,
                                              MessageBlock());
      CheckTarqError("FormExamineResults.Form.Open_Document");
    }
    if (DocumentHandle < 1) return OpenFailed(static_cast<int16_t>(DocumentHandle));
    DocumentOpen = true;
    CurrentLine = 0;
    const int line_height = PBRender->TextHeight("X");
    // Whole lines that fit in the text area: a height of 3045 with lines of 195 gives 15. A line
    // height of zero counts as one line per page, which avoids dividing by it.
    PageLines = static_cast<int16_t>(line_height > 0 ? PBRender->Height() / line_height : 1);
    // At least 1, so that the value set next stays in range for a document without lines.
    BVScroll1->SetMax(std::max<int32_t>(LineCount, 1));
    BVScroll1->SetValue(1);
    BVScroll1->SetLargeChange(std::max<int>(PageLines, 1));
    PBRender->Repaint();
    return true;
  } catch (const std::exception& error) {
    ShowProcError(error.what());
    return false;
  }
}

// Tells why the attachment cannot be shown and closes the window.
bool DisplayWindow::OpenFailed(int16_t result) {
  DocumentOpen = false;
  if (result == -2)
    forms::MsgBox("ERROR: The document has changed since indexing.", forms::vbOKOnly, "");
  else if (result == -3)
    Tell("ERROR: attachment already exclusively open or insufficient rights.");
  else
    Tell("ERROR: opening attachment");
  // A window already on screen can be unloaded at once, and AttachmentStep checks for that
  // afterwards. During loading the flag leaves the unloading to LoadDisplayForm.
  if (IsLoaded() && Visible())
    Unload();
  else
    close_after_load = true;
  return false;
}

// ---- Drawing ---------------------------------------------------------------------------

void DisplayWindow::PBRender_Paint() {
  try {
    const int line_height = PBRender->TextHeight("X");
    // A height of zero would never move y on, and the loop below would not end.
    if (line_height <= 0) return;
    int32_t n = BVScroll1->Value();
    for (int y = 0; y <= PBRender->Height(); y += line_height) Paint_Line(y, n++);
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
}

// The engine's text is in the OEM code page. It is converted one run at a time, after Paint_Line
// has taken out the attribute codes.
void DisplayWindow::DrawRun(const std::string& run) { PBRender->Print(OemToAnsiText(run)); }

void DisplayWindow::Paint_Line(int y, int32_t n) {
  // Covers the bar at 0 and the rows below the end of a short document: both stay blank.
  if (!DocumentOpen || n < 1 || n > LineCount) return;
  char buffer[256] = {};
  Engine().Get_Document_Line(DocumentHandle, n, buffer, MessageBlock());
  CheckTarqError("FormExmaineResults.GetLine");
  if (TarqErrorFlag) return;
  // The length is capped at 255, so text that fills the buffer without a terminator is not read
  // past its end.
  std::string line = core::Trim(std::string(buffer, strnlen(buffer, 255)));
  PBRender->SetCurrentX(0);
  PBRender->SetCurrentY(y);
  // These bytes become blanks before the split, so they keep their place in the text and do not
  // end a run.
  for (char& c : line)
    if (c == 0 || c == 1 || c == 16) c = ' ';
  // Codes 2 to 6 end the run before them and set the attributes of the next;
  // the attributes carry over to the next line.
  std::size_t start = 0;
  // For "ab", code 6, "cd", code 2, "ef", the loop prints "ab" with the attributes left from
  // before, then "cd" bold, underlined and red. The "ef" is left for the line after the loop,
  // which prints it plain.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 2 || c > 6) continue;
    const std::string run = line.substr(start, i - start);
    if (!IsBlankText(run)) DrawRun(run);
    // Each code sets all four attributes afresh and does not add to those in force: 2 is plain, 3
    // bold, 4 italic, 5 underlined, and 6 bold, underlined and red.
    PBRender->SetFontBold(c == 3 || c == 6);
    PBRender->SetFontItalic(c == 4);
    PBRender->SetFontUnderline(c == 5 || c == 6);
    PBRender->SetForeColor(c == 6 ? kRed : kBlack);
    start = i + 1;
  }
  // The text after the last code, or the whole line when it has none.
  if (start < line.size()) DrawRun(line.substr(start));
}

// ---- Keys, mouse and scrolling -----------------------------------------------------------

void DisplayWindow::MoveView(int32_t value) {
  try {
    BVScroll1->SetValue(value);
  } catch (const forms::RunTimeError&) {
    // Outside the bar's range: the view stays.
  }
  // Read back from the bar, not taken from the argument, so that after a refused move the hit
  // search still starts from the line at the top.
  CurrentLine = BVScroll1->Value();
  PBRender->Repaint();
}

void DisplayWindow::ScrollByPage(int direction) { MoveView(BVScroll1->Value() + direction * PageLines); }
void DisplayWindow::ScrollByLine(int direction) { MoveView(BVScroll1->Value() + direction); }

void DisplayWindow::PBRender_KeyDown(int& KeyCode, int) {
  switch (KeyCode) {
    // The codes are those of Page Up, Page Down, End, Home, Up and Down, in this order.
    case 33: ScrollByPage(-1); break;
    case 34: ScrollByPage(1); break;
    case 35: MoveView(BVScroll1->Max()); break;
    case 36: MoveView(0); break;
    case 38: ScrollByLine(-1); break;
    case 40: ScrollByLine(1); break;
    default: break;
  }
}

void DisplayWindow::Form_KeyDown(int& KeyCode, int Shift) { PBRender_KeyDown(KeyCode, Shift); }

// The right button pages forward and the middle one back. Any other click leaves the view where it
// is, but MoveView then makes the top line the starting point of the next hit search.
void DisplayWindow::PBRender_MouseDown(int Button) {
  if (Button == forms::vbRightButton)
    MoveView(BVScroll1->Value() + PageLines);
  else if (Button == forms::vbMiddleButton)
    MoveView(BVScroll1->Value() - PageLines);
  else
    MoveView(BVScroll1->Value());
}

// ---- Buttons -------------------------------------------------------------------------------

void DisplayWindow::cmdall_Click(int Index) {
  switch (Index) {
    case kPrevAttach: AttachmentStep(-1); break;
    case kPrevHit: HitStep(false); break;
    case kNextHit: HitStep(true); break;
    case kNextAttach: AttachmentStep(1); break;
    case kClose: Unload(); break;
    case kProfile: ViewDocProfile(txtCurrent[0]->Text()); break;
    case kSaveAs: SaveAttachmentAs(); break;
    default: break;
  }
}

void DisplayWindow::HitStep(bool forward) {
  try {
    if (DocumentOpen && DocumentHandle >= 1) {
      const int32_t n = forward ? Engine().Get_Line_With_Hit_After(DocumentHandle, CurrentLine, MessageBlock())
                                : Engine().Get_Line_With_Hit_Before(DocumentHandle, CurrentLine, MessageBlock());
      TarqMessageBlock.fill('\0');
      CurrentLine = n;
      if (n != 0) BVScroll1->SetValue(n);
    }
    core::AuditTrail("4I", "");
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
}

// A step stays inside the documents found and the rows the hit list holds.
bool DisplayWindow::CanStep(int direction) {
  // Row 0 is the heading, so row 1 is the first attachment. Both upper limits are needed, because
  // the hit list leaves out documents the user may not see: with 5 found and 3 listed, the step
  // from row 3 passes the first test (4 of 5) and fails the second (4 against 3).
  TextSearch* search = SearchWindow();
  if (search == nullptr) return false;
  const int row = search->lstHitList->Row();
  if (direction < 0) return row > 1;
  return row + 1 <= FindSummary.documents && row + 1 <= search->lstHitList->Rows() - 1;
}

void DisplayWindow::EnableAttachmentButtons() {
  cmdall[kPrevAttach]->SetEnabled(CanStep(-1));
  cmdall[kNextAttach]->SetEnabled(CanStep(1));
}

// May be called with no document open, as after a failed open; the engine is then left alone. The
// pinned file is given up last, because the engine reads through it until the document is closed.
void DisplayWindow::CloseDocument() {
  if (DocumentOpen) Engine().Close_Document(DocumentHandle, MessageBlock());
  TarqMessageBlock.fill('\0');
  DocumentOpen = false;
  through_copy_ = paths::PinnedFile();
}

void DisplayWindow::AttachmentStep(int direction) {
  try {
    TextSearch* search = SearchWindow();
    if (search != nullptr && CanStep(direction)) {
      // Closed first, while the handle still belongs to the attachment being left. From here the
      // order matters: the shadow entry sets SelectedHitDocument, that gives CurrentHitFile, and
      // the fetch and the open use both.
      CloseDocument();
      // The shadow index and the grid row move together: from row 2 with index 1, a forward step
      // leads to row 3 with index 2.
      const int index = lstShadow->ListIndex() + direction;
      if (index >= 0 && index < lstShadow->ListCount()) {
        lstShadow->SetListIndex(index);
        TakeShadowEntry();
      }
      CurrentHitFile = core::Trim(HitFileName(SelectedHitDocument));
      FetchAttachment();
      const int row = search->lstHitList->Row() + direction;
      search->lstHitList->SetRow(row);
      for (int c = 0; c < 3; ++c) txtCurrent[c]->SetText(search->lstHitList->TextMatrix(row, c));
      // With no document open the repaint draws no lines, which removes the text of the attachment
      // just left.
      if (!SetPBRender()) PBRender->Repaint();
      // A failed open may have unloaded the window, and its buttons must then not be touched.
      if (!IsLoaded()) return;
      EnableAttachmentButtons();
    }
    core::AuditTrail("4I", "");
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
}

void DisplayWindow::SaveAttachmentAs() {
  try {
    const std::string name = core::Trim(DocumentName);
    // The last three characters serve as the file type: "report.doc" gives the filter "*.doc". A
    // shorter name is used whole.
    const std::string type = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    CMDialog1->Flags = 34818;
    CMDialog1->Filter = "All Files (*.*)|*.*|(*." + type + ")|*." + type + "|";
    // Filters are counted from 1, so this selects the attachment's own type, not "All Files".
    CMDialog1->FilterIndex = 2;
    CMDialog1->InitDir = core::GetProgramPath();
    // Cleared so that a name left from an earlier save is not taken for a new choice; if it is
    // still empty after the dialog, nothing is copied.
    CMDialog1->FileName.clear();
    CMDialog1->ShowSave();
    const std::string chosen = CMDialog1->FileName;
    if (!chosen.empty()) {
      // On a relational back end the attachment lies on the server (the
      // engine's own file is only the window's copy): the file saved is a
      // copy of one fetched afresh, as the Version List and the viewer save.
      attachments::FetchedFile fetched;
      if (core::RelationalBackEnd) {
        fetched = attachments::FetchStoredFile(core::Trim(CurrentHitFile));
        if (!fetched.Fetched()) throw std::runtime_error(fetched.Failure());
      }
      std::error_code error;
      // The fetched file is declared outside the branch so that it lasts until this copy is done.
      // Without a relational back end it stays unfetched and the engine's own file is the source.
      if (!files::FileCopy(fetched.Fetched() ? fetched.Path() : HitDocumentFileName(), chosen, &error))
        throw std::runtime_error(error.message());
    }
  } catch (const forms::RunTimeError& error) {
    forms::MsgBox("ERROR: " + std::to_string(error.Number()) + " " + error.what(), forms::vbCritical, kProgramTitle);
  } catch (const std::exception& error) {
    forms::MsgBox("ERROR: 75 " + std::string(error.what()), forms::vbCritical, kProgramTitle);
  }
  core::AuditTrail("4J", "");
}

// ---- Layout and closing ----------------------------------------------------------------------

// The found document of the hidden list's current entry, when it is a number.
void DisplayWindow::TakeShadowEntry() {
  const std::string entry = core::Trim(lstShadow->Text());
  // At most nine digits are accepted, so the largest, 999999999, still fits an int and the
  // conversion cannot overflow. With any other entry SelectedHitDocument keeps its value.
  if (!entry.empty() && entry.size() < 10 && entry.find_first_not_of("0123456789") == std::string::npos)
    SelectedHitDocument = std::stoi(entry);
}

void DisplayWindow::Form_Deactivate() { TakeShadowEntry(); }

void DisplayWindow::Form_Resize() {
  if (WindowState() != forms::vbMinimized) SetControl();
}

void DisplayWindow::SetControl() {
  // Each part of the layout runs under its own guard: an error is shown, and the parts after it
  // are still placed.
  const auto step = [](const std::function<void()>& layout) {
    try {
      layout();
    } catch (const std::exception& error) {
      ShowProcError(error.what());
    }
  };
  step([this] {
    // Moving the form to its fixed size can raise another resize, which comes back here through
    // Form_Resize; the test of the size ends that circle.
    if (WindowState() == forms::vbNormal && (Width() != 9600 || Height() != 4530)) Move(Left(), Top(), 9600, 4530);
  });
  step([this] {
    // With gaps of 120 the three columns start at 120, 2040 and 7560.
    const int widths[] = {1800, 5400, 900};
    int left = 120;
    for (int i = 0; i < 3; ++i) {
      lblCurrent[i]->Move(left, 60, widths[i], 255);
      txtCurrent[i]->Move(left, 300, widths[i], 315);
      left += widths[i] + 120;
    }
  });
  step([this] {
    const int right_column = 1300, button_row = 435, top = 720;
    const int inner_width = ScaleWidth() > 0 ? ScaleWidth() : 9480;
    const int inner_height = ScaleHeight() > 0 ? ScaleHeight() : 4100;
    // With the fallback size of 9480 by 4100 the text is 7690 wide without the scroll bar and 2825
    // high. The lower limits keep both sizes positive in a very small window.
    const int area_width = std::max(inner_width - right_column - 240 - kScrollWidth, 1000);
    const int area_height = std::max(inner_height - top - button_row - 120, 600);
    PBRender->Move(120, top, area_width + kScrollWidth, area_height);
    // Placed by whole pixels inside the area's one-pixel frame.
    using forms::Screen;
    // Going through pixels keeps the bar from covering the frame by rounding: it starts one pixel
    // down, is two pixels shorter than the area and ends one pixel before the right edge.
    const int bar = Screen::PixelsFromTwipsX(kScrollWidth);
    const int inner_right = Screen::PixelsFromTwipsX(area_width + kScrollWidth) - 1;
    const int bar_height = Screen::PixelsFromTwipsY(area_height) - 2;
    BVScroll1->Move(Screen::TwipsFromPixelsX(inner_right - bar), Screen::TwipsFromPixelsY(1),
                    Screen::TwipsFromPixelsX(bar), Screen::TwipsFromPixelsY(bar_height));
    const int column_left = 120 + area_width + kScrollWidth + 120;
    for (int k = 0; k < 3; ++k) cmdall[kClose + k]->Move(column_left, top + k * 420, 1155, 315);
    for (int k = 0; k < 4; ++k) cmdall[k]->Move(120 + k * 1275, top + area_height + 90, 1155, 315);
  });
}

void DisplayWindow::RemoveLocalCopies() {
  // Given up before the copies are destroyed, since it may come from one of them.
  through_copy_ = paths::PinnedFile();
  copies_.clear();
}

void DisplayWindow::Form_Unload(int&) {
  try {
    app::FocusHooks().UnHookForm(*this);
  } catch (const std::exception&) {
  }
  // Done before the work that may fail, so that an error in closing or writing back cannot leave
  // the search window disabled.
  if (TextSearch* search = SearchWindow()) search->SetEnabled(true);
  try {
    // The engine must have let go of the file before its copy is written back or removed.
    CloseDocument();
    TakeShadowEntry();
    if (core::RelationalBackEnd) {
      // Only the attachment shown now goes back, only from its own copy and
      // only when the user changed it.
      const std::string shown = core::Trim(CurrentHitFile);
      for (const LocalCopy& local : copies_) {
        if (local.stored != shown || local.copy.EngineName() != LocalCopyPath) continue;
        local.copy.WriteBackIfChanged(core::MainConnection,
                                      core::MakeAbsoluteDataPath(core::ImageDir + shown, core::RelationalBackEnd));
      }
    }
  } catch (const std::exception&) {
  }
  // Outside the guarded part, so the copies are dropped even when the write-back throws.
  RemoveLocalCopies();
  for (const std::string& name : fetched_) {
    try {
      Transfer()(name, kRelease);
    } catch (const std::exception&) {
    }
  }
  fetched_.clear();
}

}  // namespace brev::fulltext
