// The widget of a picture box: a label that also shows the texts the
// program drew with Print, and asks for a new drawing when it is shown or
// resized.
#pragma once

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <functional>
#include <vector>

#include "forms/colour.h"
#include "forms/container_controls.h"
#include "forms/screen.h"
#include "forms/text1252.h"

namespace brev::forms {

class DrawingLabel : public QLabel {
 public:
  const std::vector<DrawnText>* drawn = nullptr;
  std::function<QFont(bool bold, bool italic, bool underline)> font_of;
  std::function<void()> repaint_needed;

 protected:
  bool event(QEvent* event) override {
    const bool handled = QLabel::event(event);
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && repaint_needed) repaint_needed();
    return handled;
  }
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (drawn == nullptr || drawn->empty()) return;
    QPainter painter(this);
    for (const DrawnText& run : *drawn) {
      const QFont font = font_of(run.bold, run.italic, run.underline);
      painter.setFont(font);
      painter.setPen(ToQColor(run.colour));
      const int x = Screen::PixelsFromTwipsX(run.x);
      const int y = Screen::PixelsFromTwipsY(run.y) + QFontMetrics(font).ascent();
      painter.drawText(x, y, ToQt(run.text));
    }
  }
};

}  // namespace brev::forms
