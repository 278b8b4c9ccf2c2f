// Writes the find tests' fixture indexes into a folder, for tests that reach
// the engine only as a host does (through libombrel.so):
//   ombrel_write_fixture <folder>
// makes <folder>/IDX (the sample documents), <folder>/CHAIN/FIRST and
// <folder>/CHAIN/SECOND with <folder>/CHAIN/TARQ.CFG including both.
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/query/find/testing/fixture_index.h"
#include "engine/query/find/testing/sample_documents.h"

int main(int argc, char** argv) {
  using namespace brev::engine::testing;
  if (argc != 2) {
    std::cerr << "usage: ombrel_write_fixture <folder>\n";
    return 2;
  }
  try {
    const std::string folder = std::string(argv[1]) + "/";
    Fixture_Index sample;
    for (const Fixture_Document& d : Sample_Documents()) sample.Add_Document(d);
    sample.Write(folder + "IDX");
    sample.Write(folder + "CHAIN/FIRST");
    Fixture_Index second;
    for (const Fixture_Document& d : Second_Documents()) second.Add_Document(d);
    second.Write(folder + "CHAIN/SECOND");
    std::ofstream(folder + "CHAIN/TARQ.CFG", std::ios::binary) << "INCLUDE FIRST\r\nINCLUDE SECOND\r\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
