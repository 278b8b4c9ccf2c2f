// Viewer_Table: a growable array of viewer windows; an empty slot is reused
// by the next creation.
#include "pdfmodule/viewer_table.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <utility>
#include <vector>

#include "pdfmodule/viewer_application.h"
#include "winmsg/qt_event_loop.h"

namespace brev::pdfmodule {
namespace {

// The module's viewer windows: the table, and the windows closed whose
// deletion the host's event loop has not reached yet.
struct ViewerWindows {
  std::vector<TViewerForm*> table;
  std::vector<QPointer<TViewerForm>> closed;

  // The library is being unloaded (the instance that loaded it closed).
  ~ViewerWindows() {
    // At the process's exit the application and its windows are gone already.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread()) Close_All();
  }

  void Close(TViewerForm* viewer) {
    std::erase_if(closed, [](const QPointer<TViewerForm>& gone) { return gone.isNull(); });
    closed.emplace_back(viewer);
    viewer->Release();
    viewer->Unload();
  }

  void Close_All() {
    for (TViewerForm*& viewer : table) {
      if (viewer != nullptr) Close(std::exchange(viewer, nullptr));
    }
    for (const QPointer<TViewerForm>& viewer : closed) delete viewer.data();
    closed.clear();
  }
};

ViewerWindows& Viewers() {
  static ViewerWindows viewers;
  return viewers;
}

std::vector<TViewerForm*>& Viewer_Table() { return Viewers().table; }

void Close(TViewerForm* viewer) { Viewers().Close(viewer); }

}  // namespace

std::int32_t Create_Viewer(winmsg::HWND host_window, bool* installed) {
  *installed = false;
  // A window needs the host's widget application.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return -1;
  // The module's windows are served from the host's event loop.
  if (!winmsg::qt::ConnectEventLoop()) return -1;
  auto& table = Viewer_Table();
  auto slot = std::find(table.begin(), table.end(), nullptr);
  if (slot == table.end()) slot = table.insert(table.end(), nullptr);
  // The module's own: kept out of the host's Forms, whose unloading would
  // close it behind the table's back.
  auto* viewer = new TViewerForm(host_window);
  viewer->RunLoad();
  *slot = viewer;
  viewer->PlugInInstalled = Install_Viewer_PlugIn();
  *installed = viewer->PlugInInstalled;
  if (viewer->PlugInInstalled && viewer->Handle() != 0) return viewer->Handle();
  Close(viewer);
  *std::find(Viewer_Table().begin(), Viewer_Table().end(), viewer) = nullptr;
  return -1;
}

TViewerForm* Find_Viewer_Form(winmsg::HWND viewer_window) {
  for (TViewerForm* viewer : Viewer_Table()) {
    if (viewer != nullptr && viewer->Handle() == viewer_window) return viewer;
  }
  return nullptr;
}

void Destroy_Viewer(winmsg::HWND viewer_window) {
  for (TViewerForm*& viewer : Viewer_Table()) {
    if (viewer != nullptr && viewer->Handle() == viewer_window) {
      TViewerForm* closing = viewer;
      viewer = nullptr;
      Close(closing);
      return;
    }
  }
}

void Close_All_Viewers() { Viewers().Close_All(); }

int Viewer_Slot_Count() { return static_cast<int>(Viewer_Table().size()); }

}  // namespace brev::pdfmodule
