// What the document exports and codes share: the handle check that makes a
// document slot current, and the copy of a text into a host's name buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brev::engine {

inline constexpr std::size_t kHostNameBuffer = 256;

// A handle names an open slot (1..24): else error 2000 "Invalid document
// handle", nothing is switched and the result is false.
bool Switch_To_Handle(std::int32_t handle);

// Copies text NUL-terminated, cut to the host's 256-byte buffer; null: nothing.
void Copy_Host_Text(char* buffer, const std::string& text);

}  // namespace brev::engine
