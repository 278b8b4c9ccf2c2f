// libombrel.so as a host sees it: every row of the export table resolves by
// name, and the library's dynamic symbols are exactly the table's names.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "engine/api/export_table.h"

namespace brev::engine {
namespace {

std::set<std::string> Table_Names() {
  std::set<std::string> names;
  for (const Export_Row& row : kExportTable) names.insert(row.name);
  return names;
}

TEST(LibraryExports, EveryRowResolvesByName) {
  void* library = dlopen(OMBREL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const Export_Row& row : kExportTable) EXPECT_NE(dlsym(library, row.name), nullptr) << row.name;
  EXPECT_EQ(dlsym(library, "_ZN4brev6engine5StateEv"), nullptr);  // the engine's internals stay private
  dlclose(library);
}

TEST(LibraryExports, DynamicSymbolsAreTheTable) {
  FILE* pipe = popen("nm -D --defined-only '" OMBREL_LIBRARY_FILE "'", "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) exported.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(exported, Table_Names());
}

TEST(LibraryExports, NamesAndOrdinalsAreUnique) {
  std::set<int> ordinals;
  for (const Export_Row& row : kExportTable) {
    if (row.ordinal == 0) continue;
    EXPECT_TRUE(ordinals.insert(row.ordinal).second) << row.name << " " << row.ordinal;
  }
  EXPECT_EQ(Table_Names().size(), std::size(kExportTable));
}

}  // namespace
}  // namespace brev::engine
