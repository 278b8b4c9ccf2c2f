// The readers' part of engine start-up: the format table filled and the
// frame's calls into the readers put in place.
#pragma once

namespace brev::engine {

// Called once, from the engine's start-up, before any document opens.
void Install_Reader_Services();

}  // namespace brev::engine
