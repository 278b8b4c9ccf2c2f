// The drag source of the real drag test, in a process of its own:
//
//   drag_peer <file>
//
// a window whose press starts BeginDragDrop of the file (named in the
// engine's form, its folder as drive D:) through the desktop services, and
// which ends once BeginDragDrop has returned. It tells the test what it has
// come to through its title, which xdotool waits for: the title is given
// once the window is drawn, and changed when the drag begins ("drag-source
// dragging").
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>
#include <filesystem>
#include <string>

#include "engine/api/desktop/desktop_services.h"
#include "engine/api/host_extras.h"
#include "paths/paths.h"
#include "testsupport/event_loops.h"

namespace {

class Source : public QWidget {
 public:
  explicit Source(const std::filesystem::path& file) : file_("D:\\" + file.filename().string()) {
    brev::paths::DriveMap map;
    map.drives['D'] = brev::paths::Drive{file.parent_path().string(), ""};
    brev::paths::SetDriveMap(map);
  }

 protected:
  // Titled at the first paint, so that a window found by its title is
  // mapped and drawn.
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (windowTitle().isEmpty()) setWindowTitle("drag-source");
  }
  void mousePressEvent(QMouseEvent*) override {
    setWindowTitle("drag-source dragging");
    BeginDragDrop(file_.c_str());  // returns when the drag has ended
    QApplication::quit();
  }

 private:
  std::string file_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  QApplication app(argc, argv);
  brev::engine::Use_Desktop_Services();
  Source window(argv[1]);
  window.setGeometry(20, 20, 240, 240);
  window.show();
  return brev::testsupport::RunUntilQuit();
}
