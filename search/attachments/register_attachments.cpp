#include "attachments/register_attachments.h"

namespace brev::attachments {

void RegisterAttachmentForms() {
  // The attachment windows register here as they are built.
}

}  // namespace brev::attachments
