// Key-name templates: names in braces ({PATH}, {PAGE}, {QUERY} ...) in a
// host's command line or file name stand for facts about the current
// document and the last find; any other name is an environment variable.
#pragma once

#include <cstddef>
#include <string>

namespace brev::engine {

// The text with every key replaced, cut to max_length.
std::string Expand_Key_Names(const std::string& text, std::size_t max_length);

}  // namespace brev::engine
