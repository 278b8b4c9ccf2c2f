// Internal to the paths library: access to the drive map in use.
#pragma once

#include <memory>
#include <string>

#include "paths/paths.h"

namespace brev::paths {

// A snapshot of the map in use, loaded from DriveMapFile() on first use.
std::shared_ptr<const DriveMap> CurrentDriveMap();

}  // namespace brev::paths
