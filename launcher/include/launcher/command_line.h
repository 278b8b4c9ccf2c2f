// The launcher's command line: switches /T /X /D /B and the value switches
// -U -B -T -R, found in any case and any order.
#pragma once

#include <string>

#include "launcher/launcher_state.h"

namespace brev::launcher {

// Takes the next blank-separated word off `rest`. True when a blank followed
// it (more may come); false for the last word, which is then `rest` itself.
bool NextCommandWord(std::string& rest, std::string& word);
// Fills CommandLineSwitches from the whole command line. A value switch that
// is the last word has no value and counts as not given.
void ParseCommandLine(const std::string& command_line);

}  // namespace brev::launcher
