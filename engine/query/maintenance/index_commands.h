// The index utility commands: a command line of up to 40 words runs one
// command on the index of the current folder (CREATE, UPDATE, ADD, PREVIEW,
// LIST, FREQ, STAT, COMMON, VERSION, WAIT, MEMORY, SYN; REBUILD, OPTIMIZE and
// SUPPORT through the maintenance operations).
#pragma once

#include <string>

#include "engine/frame/parameters.h"

namespace brev::engine {

// The worker of IDB_Function: upper-cases and splits the line, then runs it.
void Run_Index_Command_Line(const std::string& line);
void Dispatch_Index_Command(const ParameterList& parameters);
bool Check_Index_For_Update();
void Run_Update(const ParameterList& parameters, bool add);
void Preview_Update(const ParameterList& parameters);
void Create_Index(bool update);
void Report_Indexes_Up_To_Date();

}  // namespace brev::engine
