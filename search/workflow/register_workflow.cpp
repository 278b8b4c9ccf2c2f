/*
 * Registers a loader for each of four workflow windows under a short code. Registering loads no
 * window: each loader calls forms::Load only when it is itself called, and hands back the form.
 */
#include "workflow/register_workflow.h"

#include "app/available_forms.h"
#include "forms/forms_collection.h"
#include "workflow/action_table.h"
#include "workflow/todo_list.h"
#include "workflow/workflow_status.h"

namespace brev::workflow {

void RegisterWorkflowWindows() {
  app::RegisterForm("WFS0", []() -> forms::Form& { return forms::Load<WorkflowStatus>(); });
  app::RegisterForm("ACV0", []() -> forms::Form& { return forms::Load<ActionTable>(); });
  app::RegisterForm("ToDo", []() -> forms::Form& { return forms::Load<ToDo>(); });
  app::RegisterForm("ActCompl", []() -> forms::Form& { return forms::Load<ActCompl>(); });
}

}  // namespace brev::workflow
