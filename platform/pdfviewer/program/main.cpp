// brevpdfview: the PDF viewer. Joins the session of BREVWIN_SESSION, serves
// the browser channel, loads the plug-ins of the "plug_ins" folder beside the
// program and shows the PDF files named on the command line.
#include <QApplication>
#include <QMainWindow>
#include <cstdlib>
#include <filesystem>

#include "forms/program_icon.h"
#include "forms/qt_notices.h"
#include "pdfviewer/test_control.h"
#include "pdfviewer/viewer_host.h"

namespace pdfviewer = brev::pdfviewer;

int main(int argc, char** argv) {
  brev::forms::PassOnQtNotices();
  QApplication application(argc, argv);
  QApplication::setWindowIcon(brev::forms::ProgramIcon());
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  QMainWindow* window = pdfviewer::Viewer_Window();
  // Only under the test switch: alerts answered from no one, prints to files,
  // and the control window that tests in another process use.
  if (std::getenv(pdfviewer::kTestSwitch.data())) {
    pdfviewer::Set_Scripted_Alerts(true);
    if (const char* folder = std::getenv(pdfviewer::kTestPrintFolder.data())) pdfviewer::Set_Print_Folder(folder);
    pdfviewer::Serve_Test_Control();
  }
  pdfviewer::Serve_Browser_Channel();
  pdfviewer::Load_Plugins((program.parent_path() / "plug_ins").string());
  window->show();
  for (int i = 1; i < argc; ++i) pdfviewer::Open_Document(argv[i], argv[i]);
  const int result = application.exec();
  pdfviewer::Unload_Plugins();
  return result;
}
