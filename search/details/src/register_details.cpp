/*
 * Ties each detail window's name to a function that loads its form, so that other code can open a
 * window by name without knowing its class.
 */
#include "details/register_details.h"

#include "app/available_forms.h"
#include "details/box_contents.h"
#include "details/box_details.h"
#include "details/document_details.h"
#include "details/file_details.h"
#include "details/folder_document_list.h"
#include "details/retention_details.h"
#include "details/sender_details.h"
#include "details/space_details.h"
#include "forms/forms_collection.h"

namespace brev::details {

void RegisterDetailWindows() {
  // The form is loaded when the function is called, not when it is registered.
  app::RegisterForm("BOXVIEW", []() -> forms::Form& { return forms::Load<BoxDetails>(); });
  app::RegisterForm("BOXCNT", []() -> forms::Form& { return forms::Load<BoxContents>(); });
  app::RegisterForm("SpaceForm", []() -> forms::Form& { return forms::Load<SpaceDetails>(); });
  app::RegisterForm("FileDocList", []() -> forms::Form& { return forms::Load<FolderDocumentList>(); });
  app::RegisterForm("LDA1", []() -> forms::Form& { return forms::Load<SenderDetails>(); });
  app::RegisterForm("Retention", []() -> forms::Form& { return forms::Load<RetentionDetails>(); });
  app::RegisterForm("FIC0", []() -> forms::Form& { return forms::Load<FileDetails>(); });
  // FolderDocumentList chooses between the next two by name, DocFrm for a loose row and ADV0 for
  // an attached one, so these names must stay the same in both places.
  app::RegisterForm("DocFrm", []() -> forms::Form& { return forms::Load<LooseDocument>(); });
  app::RegisterForm("ADV0", []() -> forms::Form& { return forms::Load<AttachedDocument>(); });
}

}  // namespace brev::details
