// The one place where the engine's Windows-form names meet the host's paths.
#pragma once

#include <string>
#include <string_view>

namespace brev::engine {

std::string Host_Path(std::string_view windows_path);
std::string Windows_Path(std::string_view host_path);

}  // namespace brev::engine
