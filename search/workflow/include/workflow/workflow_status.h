// WFS0 "Document Workflow Status": the movements of the document in the DOCS
// record buffer, newest first, and its workflow status lines and due-date
// changes.
#pragma once

#include <string>

#include "forms/text_controls.h"
#include "workflow/workflow_window.h"

namespace brev::workflow {

// One DOMV record as the movement history shows it.
struct DocumentMovement {
  std::string kind;  // "M", "A", "D", "T" or "R"
  std::string to, to_part, from, from_part;
  std::string left_as;       // an "M" movement without officer: "A" archived, "D" destroyed
  std::string officer_name;  // name of the officer `to` names; empty when not on file
};
std::string MovementText(const DocumentMovement& movement);

class WorkflowStatus : public WorkflowWindow {
 public:
  WorkflowStatus();

 protected:
  void LoadLists() override;

 private:
  void ListMovements(int32_t internal_no);
  void ShowWorkflow(int32_t internal_no);

 public:
  forms::Label *LabelStatus, *LabelMovements, *LabelChanges;
  forms::MultiLineTextBox* txtStatus;
  forms::ListView *Table1, *Table2;
};

}  // namespace brev::workflow
