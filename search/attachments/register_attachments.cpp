#include "attachments/register_attachments.h"

#include "app/available_forms.h"
#include "app/startup.h"
#include "attachments/internal_viewer.h"
#include "attachments/secure_store.h"
#include "attachments/version_list.h"
#include "forms/forms_collection.h"

namespace brev::attachments {

void RegisterAttachmentForms() {
  app::SetSecureComponentLoader(LoadSecureComponentSettings);
  app::RegisterForm("frmViewer", []() -> forms::Form& { return forms::Load<InternalViewer>(); });
  app::RegisterForm("frmVer", []() -> forms::Form& { return forms::Load<VersionList>(); });
}

}  // namespace brev::attachments
