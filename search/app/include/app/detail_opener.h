// Opening a record's detail window. The opener has read the record into its
// file's record buffer through the connection of the record's database; this
// hands that connection to the window, finds a window already open for the
// record (by its caption) or loads a new one, and shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "forms/form.h"

namespace brev::app {

// The database folder and table prefix the window keeps for its record.
struct DetailDirInfo {
  std::string folder;
  std::string prefix;
};

// kind as isWindowOpen takes it ("File", "Document", "Loose Document",
// "Attached Document", "Box", "Space"); form the design name of the window.
// NextFormConnection is the given connection while the window is looked
// for and loaded, and is put back on every way out. With dir_info the new
// window gets setDirInfo(the session's connection, folder, prefix) after its
// load and before it is shown. Answers the new window, or nullptr when a
// window of the record was open and has been brought to the front. Throws forms::RunTimeError when the form is
// not registered.
forms::Form* OpenDetailWindow(const std::string& kind, const std::string& form, int16_t connection,
                              const std::optional<DetailDirInfo>& dir_info = std::nullopt);

}  // namespace brev::app
