// A folder made and its mode then set by path: a link swapped in between
// gives the mode to whatever it leads to.
#include <sys/stat.h>

#include <string>

bool MakesAndChmodsByPath(const std::string& folder) {
  return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 02770) == 0;
}
