// ACV0 "Action Control Table": the actions of the document in the DOCS
// record buffer (FACT by its folder, part and document number, from a blank
// date due).
#pragma once

#include "workflow/workflow_window.h"

namespace brev::workflow {

class ActionTable : public WorkflowWindow {
 public:
  ActionTable();

 protected:
  void LoadLists() override;

 public:
  forms::ListView* Table1;
};

}  // namespace brev::workflow
