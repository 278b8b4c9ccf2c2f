#include "attachments/register_attachments.h"

#include "app/startup.h"
#include "attachments/secure_store.h"

namespace brev::attachments {

void RegisterAttachmentForms() {
  app::SetSecureComponentLoader(LoadSecureComponentSettings);
}

}  // namespace brev::attachments
