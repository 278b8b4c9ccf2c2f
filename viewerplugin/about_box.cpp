/*
 * Shows an alert with the plugin's version details, found by searching the modules loaded in the
 * process for the plugin's own path and reading the version information of that file.
 */
#include "about_box.h"

#include <link.h>

#include "host_calls.h"
#include "plugin_constants.h"
#include "text_operations.h"
#include "version_info.h"

namespace brev::fennick {
namespace {

int MatchPluginFile(dl_phdr_info* info, std::size_t, void* data) {
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  const std::size_t slash = name.rfind('/');
  // A name without a slash is compared whole, otherwise only the part after the last slash.
  if (!EqualsIgnoreCase(name.substr(slash == std::string::npos ? 0 : slash + 1), PluginFileName)) return 0;
  *static_cast<std::string*>(data) = name;
  // A nonzero return ends dl_iterate_phdr, so the first match wins; without one the path stays
  // empty.
  return 1;
}

}  // namespace

std::string GetPluginFilePath() {
  std::string path;
  dl_iterate_phdr(MatchPluginFile, &path);
  return path;
}

std::string AboutBoxMessage(const std::string& path) {
  ModuleVersionInfo info;
  if (!info.Load(path)) return PluginFileName;
  return "File version: " + info.FileVersion + "\nDescription: " + info.FileDescription +
         "\nCopyright: " + info.LegalCopyright;
}

void ShowAboutBox(void*) {
  const std::string message = AboutBoxMessage(GetPluginFilePath());
  AcroView<abi::acroview::Alert>(abi::kAlertIconInformation, TextPointer(message), "OK",
                                 static_cast<const char*>(nullptr), static_cast<const char*>(nullptr), 0);
}

}  // namespace brev::fennick
