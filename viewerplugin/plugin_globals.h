// The plug-in-wide state: it lives from the viewer's start call to its
// unload call, on the viewer's main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "host_calls.h"

namespace brev::winmsg {
class SharedMapping;
class NamedEvent;
}  // namespace brev::winmsg

namespace brev::fennick {

struct PluginGlobals {
  abi::Handle extensionId = 0;
  abi::Handle instance = 0;  // the second handle of the host's data
  std::int32_t linkWindow = 0;
  std::unique_ptr<winmsg::SharedMapping> mapping;
  char* transferArea = nullptr;
  std::unique_ptr<winmsg::NamedEvent> linkEvent;
  abi::Handle openCallback = 0;
  abi::Handle aboutItem = 0;
};
PluginGlobals& Globals();

}  // namespace brev::fennick
