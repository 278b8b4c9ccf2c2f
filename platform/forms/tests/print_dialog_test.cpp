// The desktop's printer dialog: its file printer stands for a print to a
// file, whose file the caller asks for with a dialog of its own; the printer
// dialog asks for no file name, which would go unused (the user would be
// asked twice).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTimer>

#include <filesystem>

#include "forms/desktop_ui_services.h"
#include "forms/testing/harness.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

// Runs the dialog as the user would, accepting it: the names of the
// dialog's parts that ask for a file and are shown.
QStringList ShownFileNameParts(DesktopUiServices& ui, PrintSettings& settings, bool& accepted) {
  QStringList shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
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
  EXPECT_EQ(ShownFileNameParts(ui, settings, accepted), QStringList{});
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(settings.print_to_file) << "the caller asks for the file";
  EXPECT_FALSE(std::filesystem::exists(dir / "print.pdf"));
}

}  // namespace
}  // namespace brev::forms
