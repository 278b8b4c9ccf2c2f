// A file put in place by renaming one path over another: either name may
// lead elsewhere by then.
#include <cstdio>
#include <string>

bool PutsInPlaceByPath(const std::string& written, const std::string& target) {
  return std::rename(written.c_str(), target.c_str()) == 0;
}
