/*
 * Forwards both directions of the name conversion to the paths module without changing the result.
 */
#include "engine/frame/host_path.h"

#include "paths/paths.h"

namespace brev::engine {

std::string Host_Path(std::string_view windows_path) { return paths::ToPosix(windows_path); }

std::string Windows_Path(std::string_view host_path) { return paths::ToWindows(host_path); }

}  // namespace brev::engine
