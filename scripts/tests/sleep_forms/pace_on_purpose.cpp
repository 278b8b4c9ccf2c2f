#include <chrono>

#include "testsupport/wait.h"

// A fixed pause through the pacing helper, in a program that fixed-sleeps.py
// does not name.
void PacesWithoutAReason() { brev::testsupport::PaceOnPurpose(std::chrono::seconds(2)); }
