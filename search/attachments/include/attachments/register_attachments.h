// The attachment subsystem's part of the program's start: its windows become
// available to their openers (app::RegisterForm) and the secure component
// store's settings load is handed to start-up.
#pragma once

namespace brev::attachments {

void RegisterAttachmentForms();

}  // namespace brev::attachments
