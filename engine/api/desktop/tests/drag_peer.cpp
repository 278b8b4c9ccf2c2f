// The two windows of the real drag test, each in its own process:
//   drag_peer source <file>       a window whose press starts BeginDragDrop
//                                 of the file (named in the engine's form,
//                                 its folder as drive D:) through the
//                                 desktop services
//   drag_peer target <out file>   a window that takes drops and writes the
//                                 dropped URLs and the action, then quits
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/api/desktop/desktop_services.h"
#include "engine/api/host_extras.h"
#include "paths/paths.h"

namespace {

class Source : public QWidget {
 public:
  explicit Source(const std::filesystem::path& file) : file_("D:\\" + file.filename().string()) {
    brev::paths::DriveMap map;
    map.drives['D'] = brev::paths::Drive{file.parent_path().string(), ""};
    brev::paths::SetDriveMap(map);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    BeginDragDrop(file_.c_str());  // returns when the drag has ended
    QApplication::quit();
  }

 private:
  std::string file_;
};

class Target : public QWidget {
 public:
  explicit Target(std::string out) : out_(std::move(out)) { setAcceptDrops(true); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasUrls()) return;
    // The URLs as the drag offers them (read here: under Xvfb without a
    // window manager the data is not fetched again at the drop).
    urls_ = event->mimeData()->urls();
    event->acceptProposedAction();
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
  window->setWindowTitle(source ? "drag-source" : "drop-target");
  window->setGeometry(source ? 20 : 320, 20, 240, 240);
  window->show();
  return app.exec();
}
