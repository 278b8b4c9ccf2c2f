// The main window, its menus and the host's functions on documents.
#include "pdfviewer/viewer_host.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "browser/browser_channel.h"
#include "document_view.h"
#include "exception_frames.h"
#include "host_state.h"
#include "winmsg/qt_event_loop.h"

namespace brev::pdfviewer {
namespace {

// Finds the document behind the active tab by comparing its sub-window's inner widget with each
// document's view. Null when the window is not built yet, no tab is active, or the active widget
// belongs to no listed document, so callers test the result.
ViewerDocument* Active_Document() {
  HostState& state = State();
  if (!state.area || !state.area->activeSubWindow()) return nullptr;
  for (const auto& document : state.documents)
    if (document->view() == state.area->activeSubWindow()->widget()) return document.get();
  return nullptr;
}

// The menu lives on the heap behind a unique_ptr, so the address registered with Add_Handle and
// the returned pointer stay good when the vector of menus grows and moves its elements. The menu
// bar owns it; the caller only borrows it. Needs state.menu_widget to be set.
Menu* Add_Menu(const std::string& name, const QString& title) {
  HostState& state = State();
  auto menu = std::make_unique<Menu>();
  menu->name = name;
  menu->widget = state.menu_widget->addMenu(title);
  menu->widget->setObjectName(QString::fromStdString(name));
  menu->handle = Add_Handle(menu.get());
  state.menu_bar.menus.push_back(std::move(menu));
  return state.menu_bar.menus.back().get();
}

// A cancelled dialog gives an empty name and ends quietly. The chosen path serves as both title
// and file, in the local 8-bit encoding that Show_Alert also expects of its texts.
void Open_From_Dialog() {
  const QString file = QFileDialog::getOpenFileName(State().window, "Open", QString(), "PDF documents (*.pdf)");
  if (file.isEmpty()) return;
  std::string error;
  if (!Open_Document(file.toLocal8Bit().toStdString(), file.toLocal8Bit().toStdString(), &error))
    Show_Alert(0, error, {"OK"});
}

}  // namespace

// Builds the window at the first call and hands out the same one afterwards. state.window is
// stored before Build_Menus runs, because Build_Menus calls back here and must get the existing
// window rather than start a second one. The menu bar widget has to be in place by then too, since
// Add_Menu adds to it.
QMainWindow* Viewer_Window() {
  HostState& state = State();
  if (state.window) return state.window;
  // The plug-ins' windows are served on this thread, between Qt's events.
  winmsg::qt::ConnectEventLoop();
  state.window = new QMainWindow;
  state.window->setWindowTitle("PDF Viewer");
  state.window->resize(900, 700);
  state.area = new QMdiArea(state.window);
  state.area->setViewMode(QMdiArea::TabbedView);
  state.window->setCentralWidget(state.area);
  state.menu_widget = state.window->menuBar();
  Build_Menus();
  return state.window;
}

void Build_Menus() {
  HostState& state = State();
  // A menu bar handle other than 0 marks the menus as built, so a later call adds nothing twice.
  if (state.menu_bar.handle || !Viewer_Window()) return;
  state.menu_bar.handle = Add_Handle(&state.menu_bar);
  QMenu* file = Add_Menu("File", "&File")->widget;
  file->addAction("&Open...", Open_From_Dialog);
  // The actions look up the active document when they are chosen, not when the menu is built, and
  // do nothing when there is none.
  file->addAction("&Print", [] {
    if (ViewerDocument* document = Active_Document()) Queue_Print(document->handle());
  });
  file->addAction("&Close", [] {
    if (ViewerDocument* document = Active_Document()) Close_Document(document->handle());
  });
  file->addSeparator();
  file->addAction("E&xit", [] { State().window->close(); });
  Add_Menu("Edit", "&Edit")->widget->addAction("&Copy", [] {
    if (ViewerDocument* document = Active_Document()) Copy_Selection(document->handle());
  });
  // The plug-ins add their about items here.
  Add_Menu("AboutExtensions", "&Plug-ins");
}

// Returns the new document's handle, or 0 with *error set when the caller passed one. Success and
// failure both end in a notification to the plug-ins, a failure with document 0 and an error code.
abi::Handle Open_Document(const std::string& title, const std::string& file, std::string* error) {
  HostState& state = State();
  Viewer_Window();
  std::string problem;
  std::unique_ptr<ViewerDocument> document = ViewerDocument::Open(title, file, &problem);
  if (!document) {
    if (error) *error = problem;
    Notify(abi::kNotifyDocumentOpened, 0, kErrorOpenFailed);
    return 0;
  }
  auto* view = new DocumentView(document.get());
  document->set_view(view);
  QMdiSubWindow* sub = state.area->addSubWindow(view);
  // Closing the tab then only hides the sub-window. The view stays alive for the document that
  // points to it, until Close_Document deletes both.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->show();
  // The handle is read before the move, which leaves `document` null. The document joins the list
  // before Notify, so a plug-in that reacts to the notification by asking for the open documents
  // already finds it there.
  const abi::Handle handle = document->handle();
  state.documents.push_back(std::move(document));
  Notify(abi::kNotifyDocumentOpened, handle, 0);
  return handle;
}

bool Close_Document(abi::Handle handle) {
  HostState& state = State();
  auto found = std::find_if(state.documents.begin(), state.documents.end(),
                            [&](const auto& document) { return document->handle() == handle; });
  if (found == state.documents.end()) return false;
  // The document leaves the list first but is held here until the function returns. While the
  // widgets are torn down no lookup through the list meets it, and the view, which was built on a
  // pointer to the document, goes before the document does.
  std::unique_ptr<ViewerDocument> document = std::move(*found);
  state.documents.erase(found);
  if (DocumentView* view = document->view()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
      // removeSubWindow only detaches the sub-window from the area, so it is deleted by hand, and
      // the view goes with it as its child. A view without such a parent is deleted directly.
      state.area->removeSubWindow(sub);
      delete sub;
    } else {
      delete view;
    }
  }
  return true;
}

// Registers the channel once per process. A failed registration leaves `channel` at 0, so the next
// call tries again.
bool Serve_Browser_Channel() {
  Viewer_Window();
  static winmsg::HWND channel = 0;
  if (channel) return true;
  channel = browser::RegisterViewerChannel([](winmsg::HWND browser, const std::string& url, const std::string& file) {
    std::string error;
    // The browser's URL becomes the document's title, and the file is what gets read. The browser
    // is answered in either case: 0 for an opened document, otherwise the error code.
    const abi::Handle document = Open_Document(url, file, &error);
    browser::SendComplete(browser, url, document ? 0 : kErrorOpenFailed);
  });
  return channel != 0;
}

std::vector<abi::Handle> Documents() {
  std::vector<abi::Handle> handles;
  for (const auto& document : State().documents) handles.push_back(document->handle());
  return handles;
}

std::string Document_Title(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->title() : "";
}

std::string Document_File(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->file() : "";
}

std::string Document_Caption(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document && document->view() ? document->view()->windowTitle().toStdString() : "";
}

// False for an unknown handle or a page that Show_Page refuses, and then the view is left alone.
// Otherwise the view is redrawn and scrolled back to the top left, so the new page does not start
// at the old page's scroll position. A document without a view still changes its page.
bool Go_To_Page(abi::Handle handle, std::int32_t page) {
  ViewerDocument* document = Document_Of(handle);
  if (!document || !document->Show_Page(page)) return false;
  if (DocumentView* view = document->view()) {
    view->Refresh();
    view->Scroll_To(abi::DeviceRect{0, 0, 0, 0});
  }
  return true;
}

std::int32_t Shown_Page(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->shown_page() : -1;
}

bool Scroll_View(abi::Handle handle, int x, int y) {
  ViewerDocument* document = Document_Of(handle);
  if (!document || !document->view()) return false;
  document->view()->Scroll_To(abi::DeviceRect{x, y, x, y});
  return true;
}

QRect Visible_Rect(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document && document->view() ? document->view()->Visible_Rect() : QRect();
}

// An unknown handle, a missing view or an index outside the page's words gives an empty rectangle;
// with 3 words, 0 to 2 are accepted. The rectangle is spanned by corners 0 and 2 of the word's
// quad, turned into fixed-point numbers for the view's conversion to device units.
QRect Word_Rect(abi::Handle handle, std::int32_t page, std::int32_t index) {
  ViewerDocument* document = Document_Of(handle);
  if (!document || !document->view()) return {};
  const auto& words = document->Words(page);
  if (index < 0 || index >= static_cast<std::int32_t>(words.size())) return {};
  const auto& q = words[index].quad;
  const abi::DeviceRect device = document->view()->To_Device(abi::FixedRect{
      abi::Fixed_From_Double(q[0].x), abi::Fixed_From_Double(q[0].y), abi::Fixed_From_Double(q[2].x),
      abi::Fixed_From_Double(q[2].y)});
  return QRect(QPoint(device.left, device.top), QPoint(device.right, device.bottom));
}

std::vector<std::pair<std::string, std::int32_t>> Page_Word_List(abi::Handle handle, std::int32_t page) {
  std::vector<std::pair<std::string, std::int32_t>> list;
  ViewerDocument* document = Document_Of(handle);
  if (!document) return list;
  for (const auto& word : document->Words(page)) {
    std::string text;
    // Each code point is converted by itself, so one beyond the 16-bit range still becomes a
    // single UTF-8 sequence. An unknown handle gives the same empty list as a page without words.
    for (char32_t c : word.text) text += QString::fromUcs4(&c, 1).toStdString();
    list.emplace_back(text, word.offset);
  }
  return list;
}

bool Select_Words(abi::Handle handle, std::int32_t page, std::int32_t first, std::int32_t count) {
  ViewerDocument* document = Document_Of(handle);
  if (!document || !document->Select_Words(page, first, count)) return false;
  if (document->view()) document->view()->Refresh();
  return true;
}

void Clear_Selection(abi::Handle handle) {
  if (ViewerDocument* document = Document_Of(handle)) document->Clear_Selection();
}

// The clipboard keeps its content unless the document is known, has a selection (a selection page
// below 0 means none) and allows copying.
bool Copy_Selection(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  if (!document || document->selection().page < 0 || !document->copy_allowed()) return false;
  QGuiApplication::clipboard()->setText(QString::fromStdString(document->Selected_Text()));
  return true;
}

std::vector<std::string> Highlight_Texts(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  return document ? document->highlight_texts() : std::vector<std::string>{};
}

std::vector<std::pair<std::int32_t, std::int32_t>> Highlighted_Words(abi::Handle handle) {
  ViewerDocument* document = Document_Of(handle);
  if (!document) return {};
  return {document->highlighted_words().begin(), document->highlighted_words().end()};
}

// One entry per registration, so a notification registered twice appears twice.
std::vector<std::int32_t> Registered_Notifications() {
  std::vector<std::int32_t> notifications;
  for (const NotificationRegistration& registration : State().notifications)
    notifications.push_back(registration.notification);
  return notifications;
}

// Lists only the items kept in the menu's own list. The entries Build_Menus adds, such as Open and
// Print, are plain Qt actions and do not appear here.
std::vector<std::string> Menu_Item_Names(const std::string& name) {
  std::vector<std::string> names;
  for (const auto& menu : State().menu_bar.menus)
    if (menu->name == name)
      for (const MenuItem* item : menu->items) names.push_back(item->name);
  return names;
}

// Runs the first item of that name, in menu bar order. It returns straight after the call, so the
// loops do not go on over lists that the item's code may have changed.
bool Pick_Menu_Item(const std::string& name) {
  for (const auto& menu : State().menu_bar.menus)
    for (MenuItem* item : menu->items)
      if (item->name == name) {
        Run_Menu_Item(item);
        return true;
      }
  return false;
}

void Set_Scripted_Alerts(bool scripted) { State().scripted_alerts = scripted; }
void Queue_Alert_Answer(std::int32_t answer) { State().alert_answers.push_back(answer); }
std::vector<ShownAlert> Alerts_Shown() { return State().alerts; }

// Answers with the 1-based position of the chosen button: the second of three gives 2. Every alert
// is recorded first, scripted or not, so Alerts_Shown covers both. With scripted alerts no box
// opens; queued answers are used up in order, and an empty queue answers 1.
std::int32_t Show_Alert(std::int32_t icon, const std::string& message, const std::vector<std::string>& buttons) {
  HostState& state = State();
  state.alerts.push_back(ShownAlert{icon, message, buttons});
  if (state.scripted_alerts) {
    if (state.alert_answers.empty()) return 1;
    const std::int32_t answer = state.alert_answers.front();
    state.alert_answers.pop_front();
    return answer;
  }
  QMessageBox box(icon == abi::kAlertIconInformation ? QMessageBox::Information : QMessageBox::Warning, "PDF Viewer",
                  QString::fromLocal8Bit(message), QMessageBox::NoButton, state.window);
  std::vector<QAbstractButton*> added;
  for (const std::string& text : buttons)
    added.push_back(box.addButton(QString::fromLocal8Bit(text), QMessageBox::AcceptRole));
  // Without any button texts the box gets a plain OK, whose answer is 1.
  if (added.empty()) added.push_back(box.addButton(QMessageBox::Ok));
  box.exec();
  const auto chosen = std::find(added.begin(), added.end(), box.clickedButton());
  // A box closed by other means than one of these buttons also answers 1.
  return chosen == added.end() ? 1 : static_cast<std::int32_t>(chosen - added.begin()) + 1;
}

}  // namespace brev::pdfviewer
