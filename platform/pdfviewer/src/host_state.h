// What the host keeps for its plug-ins and documents: one set per process,
// touched on the main thread only (the print entry consults the handle table
// and hands its work to the main thread).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_objects.h"
#include "pdfviewer/viewer_host.h"
#include "viewer_document.h"

class QMainWindow;
class QMdiArea;
class QMenuBar;

namespace brev::pdfviewer {

struct HostState {
  std::map<std::string, abi::Atom> atoms;
  std::vector<std::unique_ptr<Extension>> extensions;
  std::vector<std::unique_ptr<Callback>> callbacks;
  std::vector<NotificationRegistration> notifications;
  MenuBar menu_bar;
  std::vector<std::unique_ptr<ViewerDocument>> documents;  // in the order they opened
  std::vector<std::unique_ptr<WordFinder>> word_finders;
  std::vector<std::unique_ptr<Page>> acquired_pages;

  QPointer<QMainWindow> window;
  QMdiArea* area = nullptr;
  QMenuBar* menu_widget = nullptr;

  bool scripted_alerts = false;
  std::deque<std::int32_t> alert_answers;
  std::vector<ShownAlert> alerts;

  std::string print_folder;
  std::vector<PrintedJob> printed;
};

HostState& State();

// The document behind a handle of any of its satellites' kinds, or nullptr.
ViewerDocument* Document_Of(abi::Handle document);
ViewerDocument* Document_Of_Pdf(abi::Handle pdf);
ViewerDocument* Document_Of_View(abi::Handle view);

// Calls the notification callbacks registered for `notification`.
void Notify(std::int32_t notification, abi::Handle document, std::int32_t error);
// Drops the callback and every registration that uses it.
void Destroy_Callback(abi::Handle callback);
// The procedure of a live callback, or nullptr.
void* Callback_Procedure(abi::Handle callback);

// The function tables.
const abi::HostTable* Core_Table();
const abi::HostTable* Table_By_Name(const char* name, std::uint32_t version);

// Runs the item's execute procedure.
void Run_Menu_Item(MenuItem* item);
// Builds the main window's menus into the menu bar (once).
void Build_Menus();
// Queues printing of the document on the main thread (any thread may call).
void Queue_Print(abi::Handle document);
// Shows an alert (or answers it from the script).
std::int32_t Show_Alert(std::int32_t icon, const std::string& message, const std::vector<std::string>& buttons);

}  // namespace brev::pdfviewer
