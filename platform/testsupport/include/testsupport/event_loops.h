// The application's event loop as a test or a test's peer program runs it.
// It lives here, beside the waits (wait.h), so that no test runs a loop of its
// own that only a timer ends: scripts/fixed-sleeps.py refuses an event loop
// run anywhere else in the tests.
#pragma once

namespace brev::testsupport {

// Runs the application's loop for one turn. A quit asked while no loop ran
// (a main window's unload asks one) makes every later local loop, a modal
// form's included, return at once: the application's own loop forgets it.
void ForgetPendingQuit();

// A peer program's main loop: runs until the program quits; its exit code.
int RunUntilQuit();

}  // namespace brev::testsupport
