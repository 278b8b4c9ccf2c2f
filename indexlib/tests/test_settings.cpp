// The unit tests run without a BREVWIN.INI: messages are only kept.
#include "frame.h"

bool brev::indexlib::load_display_errors() { return false; }
