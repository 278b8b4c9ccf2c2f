// A message box under the program's title, as the text search's windows show
// what went wrong.
#pragma once

#include <string>

#include "forms/ui_services.h"
#include "fulltext/tarq_session.h"

namespace brev::fulltext {

inline void Tell(const std::string& text) { forms::MsgBox(text, forms::vbInformation, kProgramTitle); }

}  // namespace brev::fulltext
