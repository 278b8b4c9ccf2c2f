/*
 * Hands a file to the desktop's associated program, or to a replacement function once
 * SetFileOpenFunction has installed one. Both open methods look at that shared function on each
 * call, so a change takes effect at the next open.
 */
#include "attachments/document_opener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "process/process.h"

namespace brev::attachments {

namespace {
FileOpenFunction open_function;
}  // namespace

void SetFileOpenFunction(FileOpenFunction open) { open_function = std::move(open); }

void DocumentOpener::ShellOpen(int16_t /*mode*/, const std::string& path, int32_t& result) {
  result = open_function ? open_function(path, false) : static_cast<int32_t>(process::ShellOpen(path));
}

void DocumentOpener::ExternalOpen(int16_t /*mode*/, const std::string& path, int32_t& result) {
  result = open_function ? open_function(path, true) : static_cast<int32_t>(process::ShellOpen(path));
}

DocumentOpener& FileOpener() {
  static DocumentOpener opener;
  return opener;
}

bool IsRunnableType(const std::string& extension) {
  // The size must match the entries: a larger one would add empty names, and an empty extension
  // would then count as runnable.
  static constexpr std::array<std::string_view, 27> kRunnable = {
      "exe", "com", "bat", "cmd", "pif", "scr", "sh",  "desktop", "jar", "msi", "vbs", "vbe", "js", "jse",
      "wsf", "wsh", "ps1", "lnk", "hta", "cpl", "reg", "py",  "pl",      "rb",  "run", "bin", "appimage"};
  // Entries carry no dot: "EXE" is lowered to "exe" and matches, ".exe" does not.
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(kRunnable.begin(), kRunnable.end(), lower) != kRunnable.end();
}

}  // namespace brev::attachments
