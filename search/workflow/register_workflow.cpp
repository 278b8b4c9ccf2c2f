#include "workflow/register_workflow.h"

#include "app/available_forms.h"
#include "forms/forms_collection.h"
#include "workflow/action_table.h"
#include "workflow/workflow_status.h"

namespace brev::workflow {

void RegisterWorkflowWindows() {
  app::RegisterForm("WFS0", []() -> forms::Form& { return forms::Load<WorkflowStatus>(); });
  app::RegisterForm("ACV0", []() -> forms::Form& { return forms::Load<ActionTable>(); });
}

}  // namespace brev::workflow
