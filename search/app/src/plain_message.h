// A message box with an OK button only and no title of its own.
#pragma once

#include <string>

#include "core/show_message.h"
#include "forms/ui_services.h"

namespace brev::app {

inline void Message(const std::string& prompt) { core::ShowMessage(prompt, forms::vbOKOnly, ""); }

}  // namespace brev::app
