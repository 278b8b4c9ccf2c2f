/*
 * A two-second sleep reached through an alias of std::this_thread.
 */
#include <chrono>
#include <thread>

namespace pause_here = std::this_thread;

void WaitsThroughANamespaceAlias() { pause_here::sleep_for(std::chrono::seconds(2)); }
