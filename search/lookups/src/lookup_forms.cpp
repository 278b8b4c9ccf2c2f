/*
 * Gives the program a table of loaders by form name, so that a list or detail window can be opened
 * by its name without the caller knowing its class.
 */
#include "lookups/lookup_forms.h"

#include "app/available_forms.h"
#include "lookups/box_number_list.h"
#include "forms/forms_collection.h"
#include "lookups/category_details.h"
#include "lookups/category_list.h"
#include "lookups/document_number_list.h"
#include "lookups/file_number_list.h"
#include "lookups/free_space.h"
#include "lookups/old_series_list.h"
#include "lookups/space_number_list.h"
#include "lookups/title_search.h"

namespace brev::lookups {

void RegisterLookupForms() {
  // The lambda runs when the form is asked for, so registering loads no window. The string is the
  // lookup key and has to match the name callers use, even where it is as terse as stl0.
  app::RegisterForm("FileNumberList", []() -> forms::Form& { return forms::Load<FileNumberList>(); });
  app::RegisterForm("FileOldSerList", []() -> forms::Form& { return forms::Load<FileOldSerList>(); });
  app::RegisterForm("stl0", []() -> forms::Form& { return forms::Load<stl0>(); });
  app::RegisterForm("kwl0", []() -> forms::Form& { return forms::Load<kwl0>(); });
  app::RegisterForm("KwdDetail", []() -> forms::Form& { return forms::Load<KwdDetail>(); });
  app::RegisterForm("BoxNumberList", []() -> forms::Form& { return forms::Load<BoxNumberList>(); });
  app::RegisterForm("SpaceList", []() -> forms::Form& { return forms::Load<SpaceList>(); });
  app::RegisterForm("FreeSpce", []() -> forms::Form& { return forms::Load<FreeSpce>(); });
  app::RegisterForm("DocNumberList", []() -> forms::Form& { return forms::Load<DocNumberList>(); });
}

}  // namespace brev::lookups
