// The programs keep their texts as Windows-1252 bytes; Qt shows Unicode.
// These two calls are the only crossing between the two, used at the widgets.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace brev::forms {

// Every byte maps to one character and comes back unchanged.
QString ToQt(std::string_view text1252);

// A character outside Windows-1252 becomes '?'.
std::string FromQt(const QString& text);

}  // namespace brev::forms
