// A work file written by name into the index folder, where another member
// may have put a link or a file of their own.
#include <fstream>
#include <string>

void WritesAWorkFileIntoTheIndexFolder(const std::string& index_folder, const std::string& text) {
  std::ofstream(index_folder + "/TARQ.$5$", std::ios::binary | std::ios::trunc) << text;
}
