/*
 * Prints text lines and pictures through Qt, to a printer or, when a file name is given, into a
 * PDF. The painter opens on the printer in the constructor and stays open until EndDoc, KillDoc or
 * the destructor closes it; after that, lines, pictures and page breaks are ignored. A running
 * offset puts a line below the one before it and returns to zero on a new page.
 */
#include "forms/qt_print_job.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "forms/text1252.h"

namespace brev::forms {

namespace {

// Lines are put from the top of the printable area, which keeps the
// printer's margins; a line that would not fit starts a new page.
class QtPrintJob : public PrintJob {
 public:
  QtPrintJob(const std::string& document_name, const std::string& pdf_file) {
    printer_.setDocName(ToQt(document_name));
    if (!pdf_file.empty()) {
      printer_.setOutputFormat(QPrinter::PdfFormat);
      printer_.setOutputFileName(ToQt(pdf_file));
    }
    painter_.begin(&printer_);
  }
  ~QtPrintJob() override {
    if (painter_.isActive()) painter_.end();
  }
  void SetFont(const std::string& name, double size, bool bold) override {
    QFont font(ToQt(name));
    font.setPointSizeF(size);
    font.setBold(bold);
    painter_.setFont(font);
  }
  void PrintLine(const std::string& text) override {
    if (!painter_.isActive()) return;
    QFontMetrics metrics(painter_.font(), &printer_);
    // Without the y_ > 0 test, a line taller than the page would leave a blank page before it.
    if (y_ + metrics.height() > painter_.viewport().height() && y_ > 0) NewPage();
    // drawText wants the baseline, so the ascent is added to the line's top.
    painter_.drawText(0, y_ + metrics.ascent(), ToQt(text));
    y_ += metrics.height();
  }
  void NewPage() override {
    if (!painter_.isActive()) return;
    printer_.newPage();
    y_ = 0;
  }
  QSize PageSize() const override { return painter_.isActive() ? painter_.viewport().size() : QSize(); }
  bool PrintPicture(const QImage& picture, const QRect& area) override {
    if (!painter_.isActive()) return false;
    painter_.drawImage(area, picture);
    return true;
  }
  void EndDoc() override {
    if (painter_.isActive()) painter_.end();
  }
  void KillDoc() override {
    // The abort comes while the painter is active, as ending the painter first would complete the
    // job.
    printer_.abort();
    if (painter_.isActive()) painter_.end();
  }

 private:
  QPrinter printer_;
  // Declared after the printer so that it is destroyed before the device it paints on.
  QPainter painter_;
  int y_ = 0;
};

}  // namespace

std::unique_ptr<PrintJob> StartQtPrintJob(const std::string& document_name, const std::string& pdf_file) {
  return std::make_unique<QtPrintJob>(document_name, pdf_file);
}

}  // namespace brev::forms
