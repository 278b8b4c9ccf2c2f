/*
 * Holds the plug-in's shared state and host tables, each built on first use.
 */
#include "plugin_globals.h"

#include "winmsg/named_objects.h"

namespace brev::fennick {

PluginGlobals& Globals() {
  static PluginGlobals globals;
  return globals;
}

HostTables& Tables() {
  static HostTables tables;
  return tables;
}

}  // namespace brev::fennick
