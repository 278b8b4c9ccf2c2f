// The desktop's printer dialog: its file printer stands for a print to a
// file, whose file the caller asks for with a dialog of its own; the printer
// dialog asks for no file name, which would go unused (the user would be
// asked twice), and names the file printer for the text list it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "forms/component_controls.h"
#include "forms/desktop_ui_services.h"
#include "forms/testing/harness.h"
#include "forms/text1252.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

// A window that prints, with its printer dialog.
class Prints : public Form {
 public:
  Prints() : Form("frmPrints") { PrintDialog1 = Add<CommonDialog>("PrintDialog1"); }
  CommonDialog* PrintDialog1;
};

// What the printer dialog showed before it was accepted: the entries of its
// list of printers, and the names of its parts that ask for a file and are
// shown.
struct Shown {
  QStringList printers;
  QStringList file_name_parts;
  QString type;                   // the chosen printer's type, as the dialog says it
  bool offers_properties = true;  // its Properties (paper and margins) can be opened
};

// Runs `show` (a dialog the user accepts as it comes up); what it showed.
Shown AcceptedDialog(const std::function<void()>& show) {
  Shown shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
      for (int i = 0; i < list->count(); ++i) shown.printers << list->itemText(i);
    for (const char* part : {"lOutput", "filename", "fileBrowser"}) {
      auto* widget = dialog->findChild<QWidget*>(QLatin1String(part));
      if (widget == nullptr) ADD_FAILURE() << "the dialog has no part " << part;
      if (widget != nullptr && widget->isVisibleTo(dialog)) shown.file_name_parts << part;
    }
    if (auto* type = dialog->findChild<QLabel*>(QStringLiteral("type"))) shown.type = type->text();
    else ADD_FAILURE() << "the dialog has no part type";
    if (auto* properties = dialog->findChild<QWidget*>(QStringLiteral("properties")))
      shown.offers_properties = properties->isVisibleTo(dialog) && properties->isEnabled();
    else ADD_FAILURE() << "the dialog has no part properties";
    dialog->accept();
  });
  show();
  return shown;
}

TEST(PrinterDialog, AsksForNoFileNameOfItsOwn) {
  testing::Harness h;
  testsupport::TempDir dir;
  DesktopUiServices ui;
  PrintSettings settings;
  settings.file_folder = dir.path().string();
  settings.print_to_file = true;  // chosen the last time: the file printer is the choice
  bool accepted = false;
  const Shown shown = AcceptedDialog([&] { accepted = ui.ShowPrinter(settings); });
  const QStringList& printers = shown.printers;
  EXPECT_EQ(shown.file_name_parts, QStringList{});
  EXPECT_TRUE(printers.contains(QString::fromLatin1(kPrintToFileEntry))) << FromQt(printers.join(u'|'));
  for (const QString& printer : printers) EXPECT_FALSE(printer.contains(QStringLiteral("PDF"))) << FromQt(printer);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(settings.print_to_file) << "the caller asks for the file";
  EXPECT_FALSE(std::filesystem::exists(dir / "print.pdf"));
}

// The file printer writes a text list: it says so as its type, and offers no
// paper or margins, whether it is the choice as the dialog shows or is chosen
// in it.
TEST(PrinterDialog, TheFilePrinterIsATextPrinter) {
  testing::Harness h;
  testsupport::TempDir dir;
  DesktopUiServices ui;
  PrintSettings settings;
  settings.file_folder = dir.path().string();
  settings.print_to_file = true;
  const Shown shown = AcceptedDialog([&] { ui.ShowPrinter(settings); });
  EXPECT_EQ(FromQt(shown.type), "Write text file");
  EXPECT_FALSE(shown.offers_properties);
  // Chosen again in the list: the dialog fills its parts anew.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    const int entry = list->findText(QString::fromLatin1(kPrintToFileEntry));
    if (list->count() > 1) list->setCurrentIndex(entry == 0 ? 1 : 0);
    list->setCurrentIndex(entry);
  });
  settings.print_to_file = false;
  const Shown chosen = AcceptedDialog([&] { ui.ShowPrinter(settings); });
  EXPECT_EQ(FromQt(chosen.type), "Write text file");
  EXPECT_FALSE(chosen.offers_properties);
}

// A caller that prints only on a printer hides print-to-file: the dialog
// lists no file printer, even where it was the choice the last time, and
// never answers print-to-file; the other callers' dialogs still offer it.
TEST(PrinterDialog, OffersNoFilePrinterWhereTheCallerHidesIt) {
  testing::Harness h;
  CommonDialog& dialog = *h.Load<Prints>().PrintDialog1;
  std::unique_ptr<UiServices> scripted = SetUiServices(std::make_unique<DesktopUiServices>());
  testsupport::TempDir dir;
  dialog.InitDir = dir.path().string();
  const struct {
    int flags;
    bool offered;
  } cases[] = {
      {0, true},
      {cdlPDPrintToFile, true},
      {cdlPDHidePrintToFile, false},
      {cdlPDHidePrintToFile | cdlPDPrintToFile, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    dialog.Flags = c.flags;
    bool accepted = false;
    const Shown shown = AcceptedDialog([&] { accepted = dialog.ShowPrinter(); });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(shown.printers.contains(QString::fromLatin1(kPrintToFileEntry)), c.offered)
        << FromQt(shown.printers.join(u'|'));
    if (!c.offered) {
      EXPECT_EQ(dialog.Flags, cdlPDHidePrintToFile) << "answered no print to a file";
    }
  }
  SetUiServices(std::move(scripted));
}

// The scripted dialog keeps what each dialog offered, and a print to a file
// scripted for one that offers none is the test's fault.
TEST(PrinterDialog, ScriptedDialogsKeepWhatTheyOffered) {
  testing::Harness h;
  CommonDialog& dialog = *h.Load<Prints>().PrintDialog1;
  dialog.Flags = cdlPDHidePrintToFile;
  h.Ui().QueuePrinter(true, false);
  EXPECT_TRUE(dialog.ShowPrinter());
  h.Ui().QueuePrinter(true, true);
  EXPECT_THROW(dialog.ShowPrinter(), std::logic_error);
  dialog.Flags = 0;
  h.Ui().QueuePrinter(true, true);
  EXPECT_TRUE(dialog.ShowPrinter());
  std::vector<bool> offered;
  for (const PrintSettings& settings : h.Ui().PrinterDialogs()) offered.push_back(settings.print_to_file_offered);
  EXPECT_EQ(offered, (std::vector<bool>{false, false, true}));
}

}  // namespace
}  // namespace brev::forms
