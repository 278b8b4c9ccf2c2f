/*
 * The sleep runs in a shell, and std::system waits for its end.
 */
#include <cstdlib>

void WaitsOnAShellThatSleeps() { std::system("sleep 2"); }
