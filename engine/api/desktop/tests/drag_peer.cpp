// The two windows of the real drag test, each in its own process:
//   drag_peer source <file>       a window whose press starts BeginDragDrop
//                                 of the file (named in the engine's form,
//                                 its folder as drive D:) through the
//                                 desktop services
//   drag_peer target <out file>   a window that takes drops and writes the
//                                 dropped URLs and the action, then quits
// Each tells the test what it has come to through its title, which xdotool
// waits for: the title is given once the window is drawn, and changed when
// the drag begins ("drag-source dragging") and when it enters the target
// ("drop-target entered").
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/api/desktop/desktop_services.h"
#include "engine/api/host_extras.h"
#include "paths/paths.h"
#include "testsupport/event_loops.h"

namespace {

// A window whose title is given at its first paint, so that a window found
// by its title is mapped and drawn.
class TitledOnceDrawn : public QWidget {
 public:
  explicit TitledOnceDrawn(QString title) : title_(std::move(title)) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (windowTitle().isEmpty()) setWindowTitle(title_);
  }

 private:
  QString title_;
};

class Source : public TitledOnceDrawn {
 public:
  explicit Source(const std::filesystem::path& file)
      : TitledOnceDrawn("drag-source"), file_("D:\\" + file.filename().string()) {
    brev::paths::DriveMap map;
    map.drives['D'] = brev::paths::Drive{file.parent_path().string(), ""};
    brev::paths::SetDriveMap(map);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    setWindowTitle("drag-source dragging");
    BeginDragDrop(file_.c_str());  // returns when the drag has ended
    QApplication::quit();
  }

 private:
  std::string file_;
};

class Target : public TitledOnceDrawn {
 public:
  explicit Target(std::string out) : TitledOnceDrawn("drop-target"), out_(std::move(out)) { setAcceptDrops(true); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasUrls()) return;
    // The URLs as the drag offers them (read here: under Xvfb without a
    // window manager the data is not fetched again at the drop).
    urls_ = event->mimeData()->urls();
    event->acceptProposedAction();
    setWindowTitle("drop-target entered");
  }
  void dropEvent(QDropEvent* event) override {
    std::ofstream out(out_);
    for (const QUrl& url : urls_) out << url.toString().toStdString() << "\n";
    out << (event->dropAction() == Qt::CopyAction ? "copy" : "other") << "\n";
    event->acceptProposedAction();
    QApplication::quit();
  }

 private:
  std::string out_;
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  const bool source = std::strcmp(argv[1], "source") == 0;
  QWidget* window = source ? static_cast<QWidget*>(new Source(argv[2])) : new Target(argv[2]);
  if (source) brev::engine::Use_Desktop_Services();
  window->setGeometry(source ? 20 : 320, 20, 240, 240);
  window->show();
  return brev::testsupport::RunUntilQuit();
}
