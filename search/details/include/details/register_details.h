// Makes the record detail windows available to their openers.
#pragma once

namespace brev::details {

void RegisterDetailWindows();

}  // namespace brev::details
