// The desktop's printer dialog: its file printer stands for a print to a
// file, whose file the caller asks for with a dialog of its own; the printer
// dialog asks for no file name, which would go unused (the user would be
// asked twice), and names the file printer for the text list it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTimer>

#include <filesystem>

#include "forms/desktop_ui_services.h"
#include "forms/testing/harness.h"
#include "forms/text1252.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

// Runs the dialog as the user would, accepting it: the names of the
// dialog's parts that ask for a file and are shown; `printers` takes the
// entries of its list of printers.
QStringList ShownFileNameParts(DesktopUiServices& ui, PrintSettings& settings, bool& accepted, QStringList& printers) {
  QStringList shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
      for (int i = 0; i < list->count(); ++i) printers << list->itemText(i);
    for (const char* part : {"lOutput", "filename", "fileBrowser"}) {
      auto* widget = dialog->findChild<QWidget*>(QLatin1String(part));
      if (widget == nullptr) ADD_FAILURE() << "the dialog has no part " << part;
      if (widget != nullptr && widget->isVisibleTo(dialog)) shown << part;
    }
    dialog->accept();
  });
  accepted = ui.ShowPrinter(settings);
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
  QStringList printers;
  EXPECT_EQ(ShownFileNameParts(ui, settings, accepted, printers), QStringList{});
  EXPECT_TRUE(printers.contains(QString::fromLatin1(kPrintToFileEntry))) << FromQt(printers.join(u'|'));
  for (const QString& printer : printers) EXPECT_FALSE(printer.contains(QStringLiteral("PDF"))) << FromQt(printer);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(settings.print_to_file) << "the caller asks for the file";
  EXPECT_FALSE(std::filesystem::exists(dir / "print.pdf"));
}

}  // namespace
}  // namespace brev::forms
