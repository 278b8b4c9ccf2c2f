#include "forms/window_title.h"

#include <QChildEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace brev::forms {

int WidthForTitle(const QString& title) {
  // The title bar's icon and its three buttons, with the frame's borders.
  constexpr int kTitleBarRoom = 120;
  // Window managers draw titles bold (openbox's default theme does); the
  // desktop's title font is no smaller than the programs' own.
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarRoom;
}

void KeepTitleShown(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(WidthForTitle(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

namespace {

// Watches the dialog's new children: a message box is widened as it is
// polished, once its title and text are set and before it takes its size.
class MessageTitleKeeper : public QObject {
 public:
  explicit MessageTitleKeeper(QWidget& dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      // The child is still being made: what it is shows once it is polished.
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
        child->installEventFilter(this);
    } else if (event->type() == QEvent::Polish) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) KeepTitleShown(*box);
      watched->removeEventFilter(this);
    }
    return false;
  }
};

}  // namespace

void KeepMessageTitlesShown(QWidget& dialog) { new MessageTitleKeeper(dialog); }

}  // namespace brev::forms
