// A helper in a header that opens a file by name for its callers.
#pragma once

#include <cstdio>

inline bool AppendLine(const char* name, const char* line) {
  std::FILE* file = std::fopen(name, "a");
  if (file == nullptr) return false;
  std::fputs(line, file);
  return std::fclose(file) == 0;
}
