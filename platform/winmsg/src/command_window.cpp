#include "winmsg/command_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

namespace brev::winmsg {
namespace {

std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '|')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

}  // namespace

bool ServeCommandWindow(std::string_view class_name, std::string_view caption, std::string_view area_name,
                        std::size_t area_size, CommandAnswer answer) {
  std::shared_ptr<SharedMapping> area = SharedMapping::Create(area_name, area_size);
  if (!area) return false;
  WindowOptions options;
  options.class_name = std::string(class_name);
  options.caption = std::string(caption);
  options.proc = [area, answer = std::move(answer)](const Message& message) -> intptr_t {
    if (message.msg != WM_COPYDATA) return DefWindowProc(message);
    const auto length = static_cast<std::size_t>(std::clamp<intptr_t>(message.lParam, 0, area->size()));
    const std::string reply = answer(Fields(std::string_view(area->data(), length)));
    const std::size_t count = std::min(reply.size(), area->size());
    std::memcpy(area->data(), reply.data(), count);
    return static_cast<intptr_t>(count);
  };
  return RegisterWindow(std::move(options)) != 0;
}

std::string AskCommandWindow(std::string_view class_name, std::string_view caption, std::string_view area_name,
                             const std::string& command, int timeout_ms) {
  auto area = SharedMapping::Open(area_name);
  const HWND window = FindWindow(class_name, caption);
  if (!area || window == 0) return {};
  const std::size_t length = std::min(command.size(), area->size());
  std::memcpy(area->data(), command.data(), length);
  intptr_t count = 0;
  if (!SendMessageTimeout(window, WM_COPYDATA, 0, static_cast<intptr_t>(length), {}, SMTO_BLOCK, timeout_ms, &count))
    return {};
  return std::string(area->data(), static_cast<std::size_t>(std::clamp<intptr_t>(count, 0, area->size())));
}

}  // namespace brev::winmsg
