// The window of one document: its shown page rendered by poppler's page
// renderer inside a scroll area, the highlighted words and the selection
// drawn over it. Device coordinates are the page picture's pixels.
#pragma once

#include <QImage>
#include <QRect>
#include <QScrollArea>

#include "pdfviewer/plugin_abi.h"

namespace brev::pdfviewer {

class ViewerDocument;

inline constexpr double kPixelsPerPoint = 1.25;

class DocumentView : public QScrollArea {
  Q_OBJECT
 public:
  explicit DocumentView(ViewerDocument* document, QWidget* parent = nullptr);

  // Draws the document's shown page again (after a page turn or new marks).
  void Refresh();
  abi::DeviceRect To_Device(const abi::FixedRect& rect) const;
  void Scroll_To(const abi::DeviceRect& rect);
  QRect Visible_Rect() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Canvas;
  ViewerDocument* document_;
  Canvas* canvas_;
};

}  // namespace brev::pdfviewer
