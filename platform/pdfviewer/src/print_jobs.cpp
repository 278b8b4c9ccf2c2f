// Printing: the print entry may be called on any thread; the job itself runs
// later on the main thread, through Qt's print support, page by page as
// poppler renders them.
#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "host_state.h"

namespace brev::pdfviewer {
namespace {

// A Letter page of 8.5 by 11 inches becomes 1275 by 1650 pixels, which are then scaled to the
// printer's page.
constexpr double kPrintDpi = 150.0;

void Print_Now(abi::Handle handle) {
  HostState& state = State();
  ViewerDocument* document = Document_Of(handle);
  if (!document) return;  // closed before its turn came
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromLocal8Bit(document->title()));
  std::string output;
  // With a print folder set there is no dialog and the job goes to a numbered PDF: the first is
  // print-1.pdf. Only finished jobs are counted, so one that could not begin leaves its number to
  // the next.
  if (!state.print_folder.empty()) {
    output = state.print_folder + "/print-" + std::to_string(state.printed.size() + 1) + ".pdf";
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(output));
  } else {
    QPrintDialog dialog(&printer, state.window.data());
    if (dialog.exec() != QDialog::Accepted) return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) return;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  std::int32_t printed = 0;
  for (int number = 0; number < document->page_count(); ++number) {
    std::unique_ptr<poppler::page> page(document->pdf().create_page(number));
    if (!page) continue;
    const poppler::image image = renderer.render_page(page.get(), kPrintDpi, kPrintDpi);
    if (!image.is_valid()) continue;
    // The painter starts on a first page by itself, so a new one is needed only between drawn
    // pages. Pages that fail to render are skipped without leaving a blank sheet, and are not
    // counted.
    if (printed > 0) printer.newPage();
    // QImage uses the renderer's pixels without copying them, so image must live until the drawing
    // is done.
    const QImage picture(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                         image.bytes_per_row(), QImage::Format_ARGB32);
    const QRect target = painter.viewport();
    // The largest size that fits without distortion: a picture of 1200 by 1600 on a target of 600
    // by 1600 becomes 600 by 800.
    const QSize size = picture.size().scaled(target.size(), Qt::KeepAspectRatio);
    painter.setViewport(target.x(), target.y(), size.width(), size.height());
    painter.setWindow(picture.rect());
    painter.drawImage(0, 0, picture);
    // The next page reads its target from the viewport, so the full area must be restored or later
    // pages would be fitted into the area of this one.
    painter.setViewport(target);
    painter.setWindow(target);
    ++printed;
  }
  painter.end();
  state.printed.push_back(PrintedJob{document->title(), output, printed});
}

}  // namespace

void Queue_Print(abi::Handle document) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  // The queued call returns at once and runs from the application's event loop. It carries the
  // handle, not a pointer, so Print_Now can notice that the document has closed meanwhile.
  QMetaObject::invokeMethod(application, [document] { Print_Now(document); }, Qt::QueuedConnection);
}

void Set_Print_Folder(const std::string& folder) { State().print_folder = folder; }
std::vector<PrintedJob> Printed_Jobs() { return State().printed; }

}  // namespace brev::pdfviewer
