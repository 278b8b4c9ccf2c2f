// The PDF viewer host: a Qt window that shows PDF documents, loads the
// plug-ins of its "plug_ins" folder and offers them the function tables of
// plugin_abi.h. One host per process; everything here runs on the thread of
// the QApplication.
//
// Besides what a user does in the window, the functions below let a program
// (the viewer's own browser channel, a test) open and close documents, turn
// pages, select words, pick menu items and read what the host shows.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdfviewer/plugin_abi.h"

class QMainWindow;

namespace brev::pdfviewer {

// Builds the main window (once) and has the Qt event loop serve the window
// messages of the session. Needs a QApplication.
QMainWindow* Viewer_Window();

// Serves the browser channel of the session: an OPEN shows the file titled by
// its url and answers COMPLETE once the document has opened (or failed to).
// False when the channel window can't be registered.
bool Serve_Browser_Channel();

// Loads every "*.api" file of the folder, in name order, and starts it; a
// file without PlugInMain, or whose handshake fails, is closed again with a
// trace line. Answers the number of plug-ins started.
int Load_Plugins(const std::string& folder);
// Starts a plug-in linked into the program itself, as a file's would be
// (tests of a plug-in's parts).
bool Start_Linked_Plugin(abi::PlugInMainProc main, const std::string& name);
// Calls each plug-in's unload procedure and closes its file.
void Unload_Plugins();

// Shows the file as a document titled `title` (the viewer URL it was opened
// under), then tells the plug-ins that registered for it that a document has
// finished opening. 0 and an error text when the file can't be shown.
abi::Handle Open_Document(const std::string& title, const std::string& file, std::string* error = nullptr);
bool Close_Document(abi::Handle document);
std::vector<abi::Handle> Documents();
std::string Document_Title(abi::Handle document);
std::string Document_File(abi::Handle document);
// The caption of the document's window: the name of its file (UTF-8).
std::string Document_Caption(abi::Handle document);

// The view: the page shown, the visible part of the page picture in device
// pixels, and the device rectangle of a word.
bool Go_To_Page(abi::Handle document, std::int32_t page);
std::int32_t Shown_Page(abi::Handle document);
bool Scroll_View(abi::Handle document, int x, int y);
QRect Visible_Rect(abi::Handle document);
QRect Word_Rect(abi::Handle document, std::int32_t page, std::int32_t word);

// Words of a page as UTF-8, with their character offsets.
std::vector<std::pair<std::string, std::int32_t>> Page_Word_List(abi::Handle document, std::int32_t page);

// Selection of whole words on one page (what a drag over the page does).
bool Select_Words(abi::Handle document, std::int32_t page, std::int32_t first, std::int32_t count);
void Clear_Selection(abi::Handle document);
// The user's copy command: the selected words to the clipboard.
bool Copy_Selection(abi::Handle document);

// The highlight texts handed over for the document, and the words they mark.
std::vector<std::string> Highlight_Texts(abi::Handle document);
std::vector<std::pair<std::int32_t, std::int32_t>> Highlighted_Words(abi::Handle document);

// The notification of each registration plug-ins hold, in the order made.
std::vector<std::int32_t> Registered_Notifications();

// Menus by their internal names; picking an item runs its procedure.
std::vector<std::string> Menu_Item_Names(const std::string& menu);
bool Pick_Menu_Item(const std::string& item);

// Alerts: in scripted mode (tests, the program's test switch) no dialog shows;
// each alert is recorded and answered from the queue (1 when it is empty).
void Set_Scripted_Alerts(bool scripted);
void Queue_Alert_Answer(std::int32_t answer);
struct ShownAlert {
  std::int32_t icon;
  std::string message;
  std::vector<std::string> buttons;
};
std::vector<ShownAlert> Alerts_Shown();

// Printing: with a print folder set, every job prints through Qt's print
// support into a new PDF file there; without one the user picks a printer.
void Set_Print_Folder(const std::string& folder);
struct PrintedJob {
  std::string title;
  std::string output;
  std::int32_t pages;
};
std::vector<PrintedJob> Printed_Jobs();

// Tests: the next call of entry `entry` of the table ("core", "PDModel",
// "AcroView") fails and raises `code`, as a host error would.
void Raise_On_Next_Call(const std::string& table, std::uint32_t entry, std::int32_t code);

// The atom of a name (as core entry 5 gives it).
abi::Atom Atom_Of(const std::string& name);

}  // namespace brev::pdfviewer
