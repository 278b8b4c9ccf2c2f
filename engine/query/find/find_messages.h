// The explanation lines of a find: one per term, then the result line. Each
// line also goes to the find's window as an "H" record: the text, a TAB, the
// count right-aligned in 6 characters ("Common" for a common term, "  None"
// for no hits) and a NUL.
#pragma once

#include <cstdint>
#include <string>

#include "engine/query/find/rlist.h"

namespace brev::engine {

void Start_Find_Messages();
void Free_Find_Messages();
// Appends a line (cut to 60 characters); its count comes with the next
// Set_Find_Message_Count.
void Add_Find_Message(const std::string& text);
// The last line's count: -1 for a common list, else its hit runs; sends the line.
void Set_Find_Message_Count(const Rlist& list);
void Set_Find_Message_Count(std::int32_t count);
// The record text of a line as the window receives it (without the "H").
std::string Find_Record_Text(const std::string& text, std::int32_t count);

}  // namespace brev::engine
