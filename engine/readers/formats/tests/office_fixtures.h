// The documents of tests/fixtures: the office suite's (made by
// make_office_fixtures.sh) and mail written as mail programs write it; their
// bytes by file name.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace brev::engine::testing {

inline std::string Office_Fixture_Bytes(const std::string& name) {
  std::ifstream in(std::string(OFFICE_FIXTURES) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace brev::engine::testing
