// What the attachment list and the Version List window's maintenance use
// share: the flag by which the list's Add asks the Version List window to
// add a version at once, hidden.
#pragma once

namespace brev::attachments {

// Set by the attachment list's Add before it opens the Version List window;
// cleared by the window's Add.
extern bool AutomaticAddRequested;

}  // namespace brev::attachments
