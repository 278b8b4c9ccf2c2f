// Values under the engine's registry key "SOFTWARE\Nerreth\Tarq\6.0\<key>"
// (upper-cased). All values are text.
#pragma once

#include <cstdint>
#include <string_view>

namespace brev::engine {

void Set_Machine_Registry_Value(std::string_view key, std::string_view name, std::string_view text);
void Set_User_Registry_Value(std::string_view key, std::string_view name, std::string_view text);
// The buffer first receives the default, then the stored text when the key
// can be opened for full access and the value exists (at most buffer_size
// bytes with the NUL). Returns the length of the text placed in the buffer.
int32_t Get_Machine_Registry_Value(std::string_view key, std::string_view name, std::string_view default_value,
                                   int32_t buffer_size, char* buffer);
int32_t Get_User_Registry_Value(std::string_view key, std::string_view name, std::string_view default_value,
                                int32_t buffer_size, char* buffer);

}  // namespace brev::engine
