// The engine's start-up: every floor's operations put in place, once, before
// the first export runs. libombrel.so runs it when it loads; a program or
// test that links the engine's libraries runs it itself.
#pragma once

namespace brev::engine {

// Runs once; later calls return at once.
void Start_Engine();

}  // namespace brev::engine
