// The search forms' message box: an OK button, the given icon, no title.
#pragma once

#include <string>

#include "core/show_message.h"
#include "forms/ui_services.h"

namespace brev::wordsearch {

inline void Message(const std::string& text, int icon = 0) { core::ShowMessage(text, forms::vbOKOnly + icon, ""); }

}  // namespace brev::wordsearch
