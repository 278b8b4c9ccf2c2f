// WYSIWYG_Multiplex's work on the viewer window of the current slot's
// document; a slot without a viewer window is left alone.
#pragma once

#include <cstdint>

namespace brev::engine {

void Viewer_Multiplex(std::int32_t slot, std::int16_t code, std::int32_t* value);

}  // namespace brev::engine
