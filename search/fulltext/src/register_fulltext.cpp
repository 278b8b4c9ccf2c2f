/*
 * Makes the engine's connection call first, then registers three forms by name. A form is loaded
 * when its function is called, not at registration.
 */
#include "fulltext/register_fulltext.h"

#include "app/available_forms.h"
#include "forms/forms_collection.h"
#include "fulltext/attachment_results_window.h"
#include "fulltext/attachment_search_window.h"
#include "fulltext/engine_calls.h"
#include "fulltext/text_search_window.h"

namespace brev::fulltext {

void RegisterFullTextForms() {
  ConnectEngineToWindows();
  app::RegisterForm("frmSearch", []() -> forms::Form& { return forms::Load<TextSearch>(); });
  app::RegisterForm("frmAttSearch", []() -> forms::Form& { return forms::Load<AttachmentSearch>(); });
  app::RegisterForm("frmAttName", []() -> forms::Form& { return forms::Load<AttachmentResults>(); });
}

}  // namespace brev::fulltext
