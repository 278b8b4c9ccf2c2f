// Services the helper and log exports share.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace brev::indexlib {

// A session value as text, at most `capacity` bytes; empty and *found false
// when the value is missing.
std::string read_session_text(const char* name, short capacity, bool* found);
// The calling program's module handle: its process id.
int32_t module_handle();
// Century, year in century, month and day of a local time.
void binary_date(const std::tm& tm, unsigned char* date4);

}  // namespace brev::indexlib
