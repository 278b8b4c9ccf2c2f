// The plug-in's life in the viewer: the one export PlugInMain, the setup and
// handshake procedures, the start and the unload.
#include <algorithm>

#include "about_box.h"
#include "debug_log.h"
#include "guarded_calls.h"
#include "link_server.h"
#include "plugin_constants.h"
#include "plugin_globals.h"
#include "winmsg/named_objects.h"

namespace brev::fennick {
namespace {

// Needs the core table and extensionId, which PluginSetup stores before its first use of this.
abi::Handle MakeCallback(void* procedure) { return Core<abi::core::MakeCallback>(Globals().extensionId, procedure); }

std::int32_t ExportTablesProc() { return 1; }   // the plug-in publishes no tables
std::int32_t ImportReplaceProc() { return 1; }  // and replaces nothing of the host's

// Reads the debug switch, then sets up the link server, the event, the open notification and the
// about item. A step that fails ends the start there but still answers 1; what was not reached
// keeps its empty value, which PluginUnload allows for.
std::int32_t PluginInit() {
  PluginGlobals& g = Globals();
  InitDebugSwitch();
  if (!CreateLinkServer()) return 1;
  // Made before the notification is registered, so that OnDocumentOpened has an event to pulse
  // from its first call.
  g.linkEvent = winmsg::NamedEvent::Create(viewerlink::kLinkEventName, false);
  if (!g.linkEvent) return 1;
  g.openCallback = MakeCallback(reinterpret_cast<void*>(&OnDocumentOpened));
  if (!g.openCallback) return 1;
  AcroView<abi::acroview::RegisterNotification>(abi::kNotifyDocumentOpened, g.extensionId, g.openCallback,
                                                static_cast<void*>(nullptr));
  std::int32_t error = 0;
  // `error` is not looked at: without the item the plug-in runs on, and aboutItem stays 0.
  g.aboutItem = AddMenuItem(AboutMenuName, AboutItemTitle, AboutItemName, &ShowAboutBox, &error);
  return 1;
}

std::int32_t PluginUnload() {
  PluginGlobals& g = Globals();
  DestroyLinkServer();
  // OnDocumentOpened tests linkEvent, so a notification arriving between this and the callback's
  // destruction does nothing.
  g.linkEvent.reset();
  if (g.openCallback) Core<abi::core::DestroyCallback>(g.openCallback);
  if (g.aboutItem) AcroView<abi::acroview::RemoveMenuItem>(g.aboutItem);
  return 1;
}

// Names the extension and hands the host the callbacks for its later calls; PluginInit does not
// run here. Any other handshake version is refused with 0.
std::int32_t PluginHandshake(std::uint32_t handshakeVersion, abi::HandshakeData* data) {
  if (handshakeVersion != abi::kHandshakeVersion || !data) return 0;
  data->extension_name = Core<abi::core::NameToAtom>(ExtensionName);
  data->export_tables = MakeCallback(reinterpret_cast<void*>(&ExportTablesProc));
  data->import_replace = MakeCallback(reinterpret_cast<void*>(&ImportReplaceProc));
  data->init = MakeCallback(reinterpret_cast<void*>(&PluginInit));
  data->unload = MakeCallback(reinterpret_cast<void*>(&PluginUnload));
  return 1;
}

}  // namespace

// Checks the version given as argument and the one in the record, stores the host's tables and
// offers PluginHandshake as the next step. A 0 refuses the host.
std::int32_t PluginSetup(std::uint32_t handshakeVersion, abi::HandshakeRecord* record) {
  if (handshakeVersion != abi::kHandshakeVersion || !record || record->handshake_version != abi::kHandshakeVersion ||
      !record->get_table)
    return 0;
  Globals().extensionId = record->extension;
  HostTables& t = Tables();
  t.core = record->core;
  t.support = record->get_table("AcroSupport", abi::kTableVersion);
  t.cos = record->get_table("Cos", abi::kTableVersion);
  t.pdmodel = record->get_table("PDModel", abi::kTableVersion);
  t.acroview = record->get_table("AcroView", abi::kTableVersion);
  t.win = record->get_table("Win", abi::kTableVersion);
  // One missing table is enough to refuse, while a single entry missing from a table is tolerated
  // by Host.
  if (!t.core || !t.support || !t.cos || !t.pdmodel || !t.acroview || !t.win) return 0;
  // Has to follow the storing of extensionId and the core table, since MakeCallback uses both.
  record->handshake = MakeCallback(reinterpret_cast<void*>(&PluginHandshake));
  return 1;
}

}  // namespace brev::fennick

// Stores the instance handle and hands back the version and PluginSetup. No host table is held
// yet, so no host call can be made from here.
extern "C" __attribute__((visibility("default"))) std::int32_t PlugInMain(std::uint32_t hostVersion,
                                                                           std::uint32_t* handshakeVersion,
                                                                           brev::pdfviewer::abi::SetupProc* setup,
                                                                           void* hostData) {
  namespace abi = brev::pdfviewer::abi;
  if (hostData) brev::fennick::Globals().instance = static_cast<abi::PluginHostData*>(hostData)->instance;
  // Answers the lower of the two versions. A host older than kHandshakeVersion gets its own number
  // back, and PluginSetup, which wants an exact match, answers 0 if called with it.
  if (handshakeVersion) *handshakeVersion = std::min(hostVersion, abi::kHandshakeVersion);
  if (setup) *setup = &brev::fennick::PluginSetup;
  return 1;
}
