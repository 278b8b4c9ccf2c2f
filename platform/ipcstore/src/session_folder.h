// Inside the store: the session folder as an open descriptor, so that every
// value file is reached relative to a folder that passed the checks.
#pragma once

#include "ipcstore/unique_fd.h"

#include <cstddef>
#include <string>

namespace brev::ipcstore {

// The checked session folder, or an empty descriptor.
UniqueFd OpenSessionFolder();

// `bytes` random bytes as lower-case hex (at most 32 bytes).
std::string RandomHex(std::size_t bytes);

}  // namespace brev::ipcstore
