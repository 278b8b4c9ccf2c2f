// A window that answers text commands from another program of the session:
// the command's text in a named area, WM_COPYDATA with its length to the
// window, the answer's length back and the answer in the same area. The
// programs' test control windows are made so, and the tests ask them so.
// Fields of a command are separated by "|", the first one naming it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brev::winmsg {

using CommandAnswer = std::function<std::string(const std::vector<std::string>& fields)>;

// Registers the window (class and caption as given) and makes the area;
// false when either can't be made. The answer runs on the user-interface
// thread; one longer than the area is cut at its end.
bool ServeCommandWindow(std::string_view class_name, std::string_view caption, std::string_view area_name,
                        std::size_t area_size, CommandAnswer answer);

// Sends one command to such a window; empty when there is no window or area,
// or no answer within the time.
std::string AskCommandWindow(std::string_view class_name, std::string_view caption, std::string_view area_name,
                             const std::string& command, int timeout_ms);

}  // namespace brev::winmsg
