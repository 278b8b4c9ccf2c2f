/*
 * Defines the variables through which the attachment windows share their current state.
 */
#include "attachments/current_attachment.h"

namespace brev::attachments {

AttachmentEntry CurrentAttachment;
int16_t AttachmentContext = 0;
ComponentEntry CurrentComponent;
std::vector<std::string> PageFiles;
int16_t PageCounter = 0;

}  // namespace brev::attachments
