// AcroView table: documents, their views and windows, selection, highlights,
// menus, alerts, notifications and printing.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cstring>

#include "document_view.h"
#include "host_state.h"
#include "table_fill.h"

namespace brev::pdfviewer {
namespace {

// A scripted failure of entry E, or 0.
template <typename E>
std::int32_t Scripted() {
  // The lookup takes the scripted code away, so one scripted failure hits one call and the next
  // call runs as usual.
  return Take_Scripted_Raise(TableId::AcroView, E::number);
}

// Null buttons are left out rather than passed on as blanks: with button1 and button3 given and
// button2 null, Show_Alert gets a list of two.
std::int32_t Alert(std::int32_t icon, const char* message, const char* button1, const char* button2,
                   const char* button3, std::int32_t) {
  std::vector<std::string> buttons;
  for (const char* button : {button1, button2, button3})
    if (button) buttons.emplace_back(button);
  return Show_Alert(icon, message ? message : "", buttons);
}

// The index and the size are read afresh on each turn, so a procedure that opens a document leaves
// no stale iterator behind. A zero answer from the procedure ends the walk.
void EnumDocuments(abi::Handle callback, void* client) {
  auto procedure = reinterpret_cast<abi::EnumDocumentsProc>(Callback_Procedure(callback));
  if (!procedure) return Fail_Void(kErrorBadHandle);
  // The procedure may raise to the plug-in's frame: nothing with a destructor
  // lives in this loop.
  for (std::size_t i = 0; i < State().documents.size(); ++i)
    if (!procedure(State().documents[i]->handle(), client)) break;
}

// Building the menus first means a plug-in that asks early doesn't get the bar's initial handle of
// 0.
abi::Handle GetMenuBar() {
  if (std::int32_t code = Scripted<abi::acroview::MenuBar>()) return Fail<abi::Handle>(code);
  Build_Menus();
  return State().menu_bar.handle;
}

// Both handles must be live. Nothing looks for duplicates: a callback registered twice for one
// notification is called twice by Notify.
void RegisterNotification(std::int32_t notification, abi::Handle extension, abi::Handle callback, void* client) {
  if (!Find_Handle<Extension>(extension) || !Find_Handle<Callback>(callback)) return Fail_Void(kErrorBadHandle);
  State().notifications.push_back(NotificationRegistration{notification, extension, callback, client});
}

abi::Handle DocumentPdf(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->pdf_handle() : Fail<abi::Handle>(kErrorBadHandle);
}

abi::Handle DocumentPageView(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->view_handle() : Fail<abi::Handle>(kErrorBadHandle);
}

abi::Handle DocumentWindowOf(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->window_handle() : Fail<abi::Handle>(kErrorBadHandle);
}

// A negative page means that nothing is selected. The answer 0 can't be mistaken for a type, since
// Atom_Of numbers names from 1.
abi::Atom SelectionType(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  if (!document) return Fail<abi::Atom>(kErrorBadHandle);
  return document->selection().page >= 0 ? Atom_Of("Text") : 0;
}

// The failure is gathered in `code` and raised as the last step, when Copy_Selection has returned
// and its objects are gone, because the raise jumps out without running destructors.
void CopySelection(abi::Handle handle) {
  std::int32_t code = Scripted<abi::acroview::CopySelection>();
  ViewerDocument* document = Document_Of(handle);
  if (!code && !document) code = kErrorBadHandle;
  if (!code && !Copy_Selection(handle)) code = kErrorNoSelection;
  if (code) Fail_Void(code);
}

// A wrong bar raises, but a null or unknown name just answers 0. The test for a zero bar matters
// while the menus aren't built: the bar's own handle is then 0 and would match a zero argument.
abi::Handle AcquireMenu(abi::Handle bar, const char* name) {
  if (std::int32_t code = Scripted<abi::acroview::AcquireMenu>()) return Fail<abi::Handle>(code);
  if (bar != State().menu_bar.handle || !bar) return Fail<abi::Handle>(kErrorBadHandle);
  if (!name) return 0;
  for (const auto& menu : State().menu_bar.menus)
    if (menu->name == name) return menu->handle;
  return 0;
}

// Menus aren't counted, so a release only checks the handle; the menu and its handle stay usable
// afterwards.
void ReleaseMenu(abi::Handle menu) {
  if (!Find_Handle<Menu>(menu)) Fail_Void(kErrorBadHandle);
}

// The procedure is looked up at each run, so an item with no callback, or whose callback has been
// destroyed, does nothing.
void RunMenuItem(MenuItem* item) {
  if (auto procedure = reinterpret_cast<abi::MenuExecuteProc>(Callback_Procedure(item->callback)))
    procedure(item->client);
}

// Both checks come before the allocation, so a raise can't leak the item. The new item has no menu
// and no procedure until AddMenuItem and SetExecuteProc supply them, and it lives behind its
// handle until RemoveMenuItem deletes it.
abi::Handle NewMenuItem(const char* title, const char* name, abi::Handle, std::int32_t, std::int32_t,
                        std::int32_t, abi::Handle, abi::Handle extension) {
  if (std::int32_t code = Scripted<abi::acroview::NewMenuItem>()) return Fail<abi::Handle>(code);
  if (!Find_Handle<Extension>(extension)) return Fail<abi::Handle>(kErrorBadHandle);
  auto item = new MenuItem;
  item->title = title ? title : "";
  item->name = name ? name : "";
  item->extension = extension;
  item->handle = Add_Handle(item);
  return item->handle;
}

void AddMenuItem(abi::Handle menu_handle, abi::Handle item_handle, std::int32_t position) {
  Menu* menu = Find_Handle<Menu>(menu_handle);
  MenuItem* item = Find_Handle<MenuItem>(item_handle);
  std::int32_t code = Scripted<abi::acroview::AddMenuItem>();
  // An item has room for one menu and one action, so adding it a second time is refused as a bad
  // handle.
  if (!code && (!menu || !item || item->menu)) code = kErrorBadHandle;
  if (code) return Fail_Void(code);
  QAction* action = new QAction(QString::fromLocal8Bit(item->title), menu->widget);
  action->setObjectName(QString::fromLocal8Bit(item->name));
  // The lambda keeps a bare pointer to the item. RemoveMenuItem deletes the action, and this
  // connection with it, before it frees the item.
  QObject::connect(action, &QAction::triggered, [item] { RunMenuItem(item); });
  // The position counts the actions already in the widget. With three of them, 1 inserts before
  // the second, while 3 or -1 appends.
  const auto actions = menu->widget->actions();
  if (position >= 0 && position < actions.size())
    menu->widget->insertAction(actions[position], action);
  else
    menu->widget->addAction(action);
  item->menu = menu;
  item->action = action;
  // This list follows the order of adding, which differs from the order on screen once a position
  // was given.
  menu->items.push_back(item);
}

// The item leaves its menu's list before it is freed, because Destroy_Callback walks those lists.
// An item never added to a menu has a null action, and deleting that does nothing.
void RemoveMenuItem(abi::Handle item_handle) {
  MenuItem* item = Find_Handle<MenuItem>(item_handle);
  if (!item) return Fail_Void(kErrorBadHandle);
  if (item->menu) std::erase(item->menu->items, item);
  delete item->action;
  Handles().Remove(item_handle);
  delete item;
}

// The item need not be in a menu yet. Only the callback's handle is stored, so destroying the
// callback later leaves no dangling procedure pointer here.
void SetExecuteProc(abi::Handle item_handle, abi::Handle callback, void* client) {
  MenuItem* item = Find_Handle<MenuItem>(item_handle);
  std::int32_t code = Scripted<abi::acroview::SetExecuteProc>();
  if (!code && (!item || !Find_Handle<Callback>(callback))) code = kErrorBadHandle;
  if (code) return Fail_Void(code);
  item->callback = callback;
  item->client = client;
}

abi::Handle PageViewPage(abi::Handle view) {
  ViewerDocument* document = Document_Of_View(view);
  return document ? document->shown_page_handle() : Fail<abi::Handle>(kErrorBadHandle);
}

// The result of Go_To_Page is dropped, so this entry itself raises nothing for a page that is
// turned down.
void GoToPage(abi::Handle view, std::int32_t page) {
  ViewerDocument* document = Document_Of_View(view);
  if (!document) return Fail_Void(kErrorBadHandle);
  Go_To_Page(document->handle(), page);
}

void ScrollToRect(abi::Handle view, const abi::DeviceRect* rect, std::int32_t, std::int32_t, std::int32_t) {
  ViewerDocument* document = Document_Of_View(view);
  if (!document) return Fail_Void(kErrorBadHandle);
  if (rect && document->view()) document->view()->Scroll_To(*rect);
}

// With a null argument or no view, `device` keeps whatever the plug-in had put there.
void RectToDevice(abi::Handle view, const abi::FixedRect* rect, abi::DeviceRect* device) {
  ViewerDocument* document = Document_Of_View(view);
  if (!document) return Fail_Void(kErrorBadHandle);
  if (rect && device && document->view()) *device = document->view()->To_Device(*rect);
}

// Copies the document's full title, a path or URL, and not the shorter caption that DocumentView
// puts on its window. The answer leaves out the terminator: a 20-byte title and a size of 8 give 7
// bytes, a zero at index 7 and the answer 7.
std::int32_t WindowTitle(abi::Handle window, char* buffer, std::int32_t size) {
  const DocumentWindow* found = Find_Handle<DocumentWindow>(window);
  if (!found) return Fail(kErrorBadHandle);
  // This also keeps `size - 1` below from going negative.
  if (!buffer || size <= 0) return 0;
  const std::string& title = found->owner->title();
  const std::int32_t length = std::min<std::int32_t>(static_cast<std::int32_t>(title.size()), size - 1);
  std::memcpy(buffer, title.data(), length);
  buffer[length] = '\0';
  return length;
}

// Any kind but "xml" is ignored without an error. The text is taken by its length, so it needs no
// terminator.
void Highlight(abi::Handle handle, abi::Atom kind, const char* text, std::int32_t length) {
  ViewerDocument* document = Document_Of(handle);
  if (!document) return Fail_Void(kErrorBadHandle);
  if (kind != Atom_Of("xml") || !text || length < 0) return;
  document->Highlight(std::string(text, length));
  if (document->view()) document->view()->Refresh();
}

void PrintDocument(abi::Handle handle) {
  // Any thread: only the handle table is consulted here.
  if (!Find_Handle<ViewerDocument>(handle)) return Fail_Void(kErrorBadHandle);
  // The handle is passed on instead of the object just found, since the document may close before
  // the main thread takes up the job.
  Queue_Print(handle);
}

}  // namespace

// Gives the rest of the host the same path that a click on the item takes.
void Run_Menu_Item(MenuItem* item) { RunMenuItem(item); }

// The types named here are the ones Scripted is given above, which ties a scripted failure to the
// right entry.
void Fill_AcroView_Table(std::vector<void*>& entries) {
  namespace av = abi::acroview;
  Set_Entry<av::Alert>(entries, Alert);
  Set_Entry<av::EnumDocuments>(entries, EnumDocuments);
  Set_Entry<av::MenuBar>(entries, GetMenuBar);
  Set_Entry<av::RegisterNotification>(entries, RegisterNotification);
  Set_Entry<av::DocumentPdf>(entries, DocumentPdf);
  Set_Entry<av::DocumentPageView>(entries, DocumentPageView);
  Set_Entry<av::DocumentWindow>(entries, DocumentWindowOf);
  Set_Entry<av::SelectionType>(entries, SelectionType);
  Set_Entry<av::CopySelection>(entries, CopySelection);
  Set_Entry<av::AcquireMenu>(entries, AcquireMenu);
  Set_Entry<av::ReleaseMenu>(entries, ReleaseMenu);
  Set_Entry<av::AddMenuItem>(entries, AddMenuItem);
  Set_Entry<av::NewMenuItem>(entries, NewMenuItem);
  Set_Entry<av::RemoveMenuItem>(entries, RemoveMenuItem);
  Set_Entry<av::SetExecuteProc>(entries, SetExecuteProc);
  Set_Entry<av::PageViewPage>(entries, PageViewPage);
  Set_Entry<av::GoToPage>(entries, GoToPage);
  Set_Entry<av::ScrollToRect>(entries, ScrollToRect);
  Set_Entry<av::RectToDevice>(entries, RectToDevice);
  Set_Entry<av::WindowTitle>(entries, WindowTitle);
  Set_Entry<av::Highlight>(entries, Highlight);
  Set_Entry<av::PrintDocument>(entries, PrintDocument);
}

}  // namespace brev::pdfviewer
