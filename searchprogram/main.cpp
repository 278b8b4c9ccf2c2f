// tellurn: the search program. It starts from the session its launcher
// prepared (BREVWIN_SESSION and the session values) and takes no arguments.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "attachments/component_files.h"
#include "attachments/register_attachments.h"
#include "core/form_helpers.h"
#include "details/register_details.h"
#include "extmeta/register_extmeta.h"
#include "formcontrol/test_control.h"
#include "forms/program_icon.h"
#include "forms/qt_notices.h"
#include "forms/ui_services.h"
#include "fulltext/register_fulltext.h"
#include "lookups/lookup_forms.h"
#include "results/result_list_form.h"
#include "winmsg/qt_event_loop.h"
#include "workflow/register_workflow.h"
#include "wordsearch/register.h"

int main(int argc, char** argv) {
  brev::forms::PassOnQtNotices();
  QApplication application(argc, argv);
  brev::forms::SetAppTitle("Search");
  QApplication::setWindowIcon(brev::forms::ProgramIcon());
  brev::core::InstallFormServices();
  brev::winmsg::qt::ConnectEventLoop();
  brev::formcontrol::ServeTestControl("TELLURN");
  // The search, list and lookup forms of the other subsystems make
  // themselves available here (app::RegisterForm) before the main window
  // loads; until then their menu commands stay disabled.
  brev::wordsearch::RegisterWordSearchForms();
  brev::results::RegisterResultForms();
  brev::details::RegisterDetailWindows();
  brev::lookups::RegisterLookupForms();
  brev::workflow::RegisterWorkflowWindows();
  brev::attachments::RegisterAttachmentForms();
  brev::extmeta::RegisterExtendedMetadataForms();
  brev::fulltext::RegisterFullTextForms();
  const int exit_code = brev::app::Main();
  // Shutdown has closed the files, the index and the connections; the
  // windows still loaded go with the process. No destructor runs after
  // _Exit: the folder of temporary copies is removed here.
  brev::attachments::RemovePrivateCopyFolder();
  std::fflush(nullptr);
  std::_Exit(exit_code);
}
