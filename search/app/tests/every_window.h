// Makes every window of the search program's modules available to NewForm,
// for tests that walk them all.
#pragma once

#include "attachments/register_attachments.h"
#include "details/register_details.h"
#include "extmeta/register_extmeta.h"
#include "fulltext/register_fulltext.h"
#include "lookups/lookup_forms.h"
#include "results/result_list_form.h"
#include "workflow/register_workflow.h"
#include "wordsearch/register.h"

namespace brev::app::testing {

inline void RegisterEveryWindow() {
  wordsearch::RegisterWordSearchForms();
  results::RegisterResultForms();
  details::RegisterDetailWindows();
  lookups::RegisterLookupForms();
  workflow::RegisterWorkflowWindows();
  attachments::RegisterAttachmentForms();
  extmeta::RegisterExtendedMetadataForms();
  fulltext::RegisterFullTextForms();
}

}  // namespace brev::app::testing
