#include "attachments/current_attachment.h"

namespace brev::attachments {

AttachmentEntry CurrentAttachment;
int16_t AttachmentContext = 0;

}  // namespace brev::attachments
