// Fixture of the SUPPORT word tests: the maintenance index and the lines a
// SUPPORT command sends.
#pragma once

#include <string>
#include <vector>

#include "rebuild_fixture.h"

namespace brev::engine::testing {

class SupportTest : public RebuildTest {
 protected:
  // A SUPPORT command's lines after the dispatcher's leading empty line
  // (sent when the command runs).
  std::vector<std::string> Support(const std::string& words) {
    std::vector<std::string> lines = Command("SUPPORT " + words);
    if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    return lines;
  }
  static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
};

}  // namespace brev::engine::testing
