// The splitters of every parser of the engine (TARQ.CFG, TARQ.SET, option
// lines, utility commands): a line into parameters, a path pattern into parts.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brev::engine {

inline constexpr int kParameterSlots = 40;

struct ParameterList {
  int count = 0;
  std::array<std::string, kParameterSlots> slots;  // slot i holds parameter i + 1
};

// Blanks separate parameters; "=" is a parameter of its own; text in double
// quotes keeps its case and blanks; everything else is upper-cased. The 41st
// parameter is error 312 and ends the split; a set Abort_Flag ends it too.
void Split_Parameters(std::string_view line, ParameterList& out);

// Slot 1 the file name, slot 2 its extension, slots 3.. the folder parts.
void Split_Rule_Path(std::string_view pattern, ParameterList& out);

}  // namespace brev::engine
