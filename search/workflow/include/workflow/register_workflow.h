// Makes the workflow windows of a document available to the document windows.
#pragma once

namespace brev::workflow {

void RegisterWorkflowWindows();

}  // namespace brev::workflow
