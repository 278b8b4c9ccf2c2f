// A tree walked by name, each entry reached by a path built from it.
#include <ftw.h>

int WalksByName(const char* folder) {
  return ::nftw(folder, [](const char*, const struct stat*, int, FTW*) { return 0; }, 8, FTW_PHYS);
}
