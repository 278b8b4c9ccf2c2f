// A folder listed by its name through scandir.
#include <dirent.h>

#include <cstdlib>

int ListsByName(const char* folder) {
  dirent** entries = nullptr;
  const int count = ::scandir(folder, &entries, nullptr, alphasort);
  for (int at = 0; at < count; ++at) std::free(entries[at]);
  std::free(entries);
  return count;
}
