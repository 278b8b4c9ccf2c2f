// What Qt writes on a program's terminal.
#pragma once

namespace brev::forms {

// Passes Qt's messages on as Qt would, except the notices that say nothing
// to the program's user: without XDG_RUNTIME_DIR (no desktop session) Qt
// picks a folder of its own and says so at every start, and the programs
// work without that variable. Called first in main, before the application
// object is made.
void PassOnQtNotices();

}  // namespace brev::forms
