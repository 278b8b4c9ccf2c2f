/*
 * Shows one document's page as a picture in a scroll area and paints highlights and the selection
 * over it. Refresh renders the shown page into the canvas's stored picture and fits the canvas to
 * it; painting reuses that picture and reads the marks from the document. A page turn therefore
 * needs Refresh, while a new selection needs only a repaint. Mouse drags and page keys change the
 * document's state, which the view then draws.
 */
#include "document_view.h"

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "viewer_document.h"

namespace brev::pdfviewer {
namespace {

// Corners 0 and 2 are the top left and bottom right, in points.
QRectF Word_Box(const vendral::PageWord& word) {
  const auto& q = word.quad;  // clockwise from the top left
  return QRectF(QPointF(q[0].x, q[0].y), QPointF(q[2].x, q[2].y));
}

// The resolution is 72 * 1.25 = 90 dpi, so a page of 612 by 792 points becomes 765 by 990 pixels.
// A failure gives a null image.
QImage Render_Page(poppler::document& pdf, int number) {
  std::unique_ptr<poppler::page> page(pdf.create_page(number));
  if (!page) return {};
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  const double dpi = 72.0 * kPixelsPerPoint;
  const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  if (!image.is_valid()) return {};
  // This QImage only borrows poppler's pixels, which go when `image` leaves scope; the copy makes
  // the result own its data.
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_ARGB32)
      .copy();
}

// The name of the file a document was opened from, as its title (a path or
// a viewer URL) gives it: the user knows a document by that name, not by the
// folder of the copy that a program handed over.
QString File_Name_Of(const std::string& title) {
  QString path = QString::fromLocal8Bit(title);
  const bool url = path.contains(QStringLiteral("://"));
  // The query is cut before the search for the last slash, since it may hold slashes itself.
  if (url && path.contains(QLatin1Char('?'))) path.truncate(path.indexOf(QLatin1Char('?')));
  const auto slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  // With no slash the index is -1, so the whole title is kept.
  const QString name = path.mid(slash + 1);
  // Only URLs are decoded, as a percent sign in a plain path is part of the name. A URL ending in
  // "docs/My%20File.pdf?page=2" gives "My File.pdf".
  return url ? QUrl::fromPercentEncoding(name.toUtf8()) : name;
}

}  // namespace

// The page picture; a drag over it selects the words it touches.
class DocumentView::Canvas : public QWidget {
 public:
  explicit Canvas(ViewerDocument* document) : document_(document) {}
  QImage picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, picture);
    // Word boxes are in points, so the scale is set only after the picture, which is already in
    // pixels, has been drawn.
    painter.scale(kPixelsPerPoint, kPixelsPerPoint);
    const int page = document_->shown_page();
    const auto& words = document_->Words(page);
    for (const auto& [marked_page, index] : document_->highlighted_words())
      if (marked_page == page) painter.fillRect(Word_Box(words[index]), QColor(255, 230, 0, 110));
    const WordSelection& selection = document_->selection();
    if (selection.page == page)
      for (int i = selection.first; i < selection.first + selection.count; ++i)
        painter.fillRect(Word_Box(words[i]), QColor(40, 90, 220, 90));
  }
  void mousePressEvent(QMouseEvent* event) override { drag_start_ = event->position(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Positions are relative to the canvas, so scrolling needs no correction. Normalizing lets a
    // drag run upwards or to the left.
    const QRectF dragged = QRectF(drag_start_ / kPixelsPerPoint, event->position() / kPixelsPerPoint).normalized();
    const auto& words = document_->Words(document_->shown_page());
    // The selection is one run in word order: if the drag touches only words 4 and 7, the call
    // selects 4 words from 4, including 5 and 6.
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
      if (!Word_Box(words[i]).intersects(dragged)) continue;
      if (first < 0) first = i;
      last = i;
    }
    // A plain click spans no area, hits no word and so clears the selection.
    if (first < 0)
      document_->Clear_Selection();
    else
      document_->Select_Words(document_->shown_page(), first, last - first + 1);
    update();
  }

 private:
  ViewerDocument* document_;
  QPointF drag_start_;
};

DocumentView::DocumentView(ViewerDocument* document, QWidget* parent)
    : QScrollArea(parent), document_(document), canvas_(new Canvas(document)) {
  setWidget(canvas_);
  // The canvas keeps the picture's size, so scroll bar values are picture pixels, as Visible_Rect
  // expects.
  setWidgetResizable(false);
  setWindowTitle(File_Name_Of(document->title()));
  resize(700, 600);
  Refresh();
}

void DocumentView::Refresh() {
  canvas_->picture = Render_Page(document_->pdf(), document_->shown_page());
  // A page that can't be rendered leaves a small blank canvas.
  canvas_->resize(canvas_->picture.size().isEmpty() ? QSize(10, 10) : canvas_->picture.size());
  canvas_->update();
}

// Fractions are cut off: 100.5 points give 125.625 and so 125. The scroll position plays no part.
abi::DeviceRect DocumentView::To_Device(const abi::FixedRect& rect) const {
  auto device = [](abi::Fixed value) { return static_cast<std::int32_t>(abi::Fixed_To_Double(value) * kPixelsPerPoint); };
  return abi::DeviceRect{device(rect.left), device(rect.top), device(rect.right), device(rect.bottom)};
}

// Aims at the centre with half the size plus 20 pixels as margin. A rectangle from (100, 40) to
// (200, 60) gives the point (150, 50) with margins 70 and 30.
void DocumentView::Scroll_To(const abi::DeviceRect& rect) {
  const int width = std::max(0, rect.right - rect.left), height = std::max(0, rect.bottom - rect.top);
  ensureVisible(rect.left + width / 2, rect.top + height / 2, width / 2 + 20, height / 2 + 20);
}

QRect DocumentView::Visible_Rect() const {
  return QRect(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
               viewport()->height());
}

// When Show_Page refuses, the key goes on to the scroll area.
void DocumentView::keyPressEvent(QKeyEvent* event) {
  const int page = document_->shown_page();
  if (event->key() == Qt::Key_PageDown && document_->Show_Page(page + 1)) return Refresh();
  if (event->key() == Qt::Key_PageUp && document_->Show_Page(page - 1)) return Refresh();
  QScrollArea::keyPressEvent(event);
}

}  // namespace brev::pdfviewer
