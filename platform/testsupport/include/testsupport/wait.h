// The only places where a test waits by the clock. A test waits for what it
// needs: each helper here looks at it between short pauses and gives up at a
// limit, so that the wait ends as soon as the thing holds and a thing that
// never holds fails instead of hanging. scripts/fixed-sleeps.py reads the
// tests' object files and refuses a sleeping call (a sleep, a timed wait, a
// poll of descriptors, an event loop) made anywhere but here.
#pragma once

#include <chrono>
#include <functional>

namespace brev::testsupport {

// Looks at `condition` (which may do work first: serve a window's messages,
// read a pipe) every `step` until it holds or `limit` has passed; whether it
// held. The condition is looked at once more at the limit.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(10));

// Waits until the descriptor has something to read (or its other end is
// gone) or `limit` has passed; whether it has.
bool WaitReadable(int fd, std::chrono::milliseconds limit);

// A fixed pause on purpose, that paces a peer or a device rather than waits
// for anything (a peer that answers slowly, a child kept busy for a moment).
// Only the programs that scripts/fixed-sleeps.py names, each with its
// reason, may call it.
void PaceOnPurpose(std::chrono::milliseconds pause);

}  // namespace brev::testsupport
