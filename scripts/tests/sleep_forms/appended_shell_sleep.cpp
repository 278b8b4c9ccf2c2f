#include <cstdlib>
#include <string>

// Optimised, the short literal appended here is stored from immediates and
// lies nowhere whole in the object's read-only data.
void WaitsOnACommandThatEndsInASleep(const std::string& marker) {
  const std::string command = "touch '" + marker + "'; sleep 2";
  std::system(command.c_str());
}
