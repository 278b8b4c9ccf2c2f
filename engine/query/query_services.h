// The query side's part of engine start-up: the finds' reach into the stores
// and the browse, and the frame's calls into the stores put in place.
#pragma once

namespace brev::engine {

// Called once, from the engine's start-up, after the readers' part.
void Install_Query_Services();

}  // namespace brev::engine
