// The desktop's printer dialog: a print to a file is offered in the folder
// the caller gives, never in the program's working folder (the program
// folder, where the launcher starts its programs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTimer>

#include <filesystem>

#include "forms/desktop_ui_services.h"
#include "forms/testing/harness.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

namespace fs = std::filesystem;

// Runs the dialog, reads the file printer's name it offers and cancels it.
QString OfferedFileName(DesktopUiServices& ui, PrintSettings settings) {
  QString offered;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) offered = name->text();
    dialog->reject();
  });
  EXPECT_FALSE(ui.ShowPrinter(settings));
  return offered;
}

TEST(PrinterDialog, OffersThePrintToAFileInTheGivenFolder) {
  testing::Harness h;
  testsupport::TempDir dir;
  const fs::path home = dir / "home", program = home / "brevwin" / "DOVRANE", documents = home / "Documents";
  fs::create_directories(program);
  fs::create_directories(documents);
  const testsupport::ScopedEnv home_env("HOME", home.string());
  const fs::path before = fs::current_path();
  fs::current_path(program);
  DesktopUiServices ui;
  PrintSettings settings;
  settings.file_folder = documents.string();
  settings.print_to_file = true;  // chosen the last time
  EXPECT_EQ(OfferedFileName(ui, settings).toStdString(), (documents / "print.pdf").string());
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    settings.print_to_file = false;  // the file printer is the only one there is
    EXPECT_EQ(OfferedFileName(ui, settings).toStdString(), (documents / "print.pdf").string());
  }
  fs::current_path(before);
}

}  // namespace
}  // namespace brev::forms
