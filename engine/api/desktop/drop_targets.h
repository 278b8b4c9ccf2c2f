// The names an X desktop gives the data of a drag, set against the
// clipboard formats of the engine's data object: a target a drop target
// asks for stands for one format, and the file drop is handed over as the
// desktop's list of file URLs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::engine::x_drop {

// The format a target names; 0 for a target that names none.
std::uint16_t Format_Of_Target(const std::string& target);

// The targets a format is offered under (none for a format the desktop has
// no name for).
std::vector<std::string> Targets_Of_Format(std::uint16_t format);

// The file URLs of a file-drop block (DROPFILES: the offset of the list,
// then NUL-ended 8-bit names in the engine's form, an empty one last), one
// a line ended by CR LF.
std::string Uri_List(const std::vector<std::uint8_t>& block);

}  // namespace brev::engine::x_drop
