/*
 * Owns the window and the shared memory through which link requests arrive and replies go back.
 * Once CreateLinkServer has set both up, a WM_COPYDATA message makes LinkWindowProc read the
 * request, have it dispatched and write the reply over it, with the reply's length as the message
 * result. OnDocumentOpened works apart from that exchange, pulsing an event when a document has
 * opened without error.
 */
#include "link_server.h"

#include <algorithm>
#include <cstring>

#include "plugin_globals.h"
#include "request_handlers.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/named_objects.h"
#include "winmsg/winmsg.h"

namespace brev::fennick {
namespace {

constexpr std::int64_t kAreaSize = static_cast<std::int64_t>(viewerlink::kTransferAreaSize);

std::intptr_t LinkWindowProc(const winmsg::Message& message) {
  if (message.msg != winmsg::WM_COPYDATA) return winmsg::DefWindowProc(message);
  // The request's length is the COPYDATASTRUCT's dwData, delivered as lParam.
  const std::string reply = DispatchLinkRequest(ReadLinkRequest(message.lParam));
  return WriteLinkReply(reply);
}

}  // namespace

bool CreateLinkServer() {
  PluginGlobals& g = Globals();
  winmsg::WindowOptions options;
  options.class_name = std::string(viewerlink::kLinkWindowName);
  options.caption = std::string(viewerlink::kLinkWindowName);
  options.proc = LinkWindowProc;
  g.linkWindow = winmsg::RegisterWindow(std::move(options));
  if (!g.linkWindow) return false;
  g.mapping = winmsg::SharedMapping::Create(viewerlink::kLinkMappingName, viewerlink::kTransferAreaSize);
  // A failure part-way leaves what was already made in the globals, where DestroyLinkServer takes
  // it down.
  if (!g.mapping) return false;
  g.transferArea = g.mapping->data();
  return g.transferArea != nullptr;
}

void DestroyLinkServer() {
  PluginGlobals& g = Globals();
  // The window goes before the memory its procedure uses, and transferArea is cleared before the
  // mapping it points into.
  winmsg::DestroyWindow(g.linkWindow);
  g.transferArea = nullptr;
  g.mapping.reset();
}

std::string ReadLinkRequest(std::int64_t length) {
  const PluginGlobals& g = Globals();
  if (!g.transferArea) return "";
  return std::string(g.transferArea, static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, kAreaSize)));
}

std::int32_t WriteLinkReply(const std::string& reply) {
  const PluginGlobals& g = Globals();
  if (!g.transferArea) return 0;
  // A reply longer than the area is cut. No terminator is written, so the returned count alone
  // tells where the reply ends.
  const std::size_t count = std::min<std::size_t>(reply.size(), viewerlink::kTransferAreaSize);
  std::memcpy(g.transferArea, reply.data(), count);
  return static_cast<std::int32_t>(count);
}

void OnDocumentOpened(abi::Handle, std::int32_t error, void*) {
  if (error == 0 && Globals().linkEvent) Globals().linkEvent->Pulse();
}

}  // namespace brev::fennick
