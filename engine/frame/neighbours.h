// What the frame calls in the floors above it: document paths and formats,
// the SQL bridge, the external graphic types and the database folder. The
// floors above install them once at engine start-up (Start_Engine); an
// operation nobody installed is skipped, so the frame stands on its own and
// tests put doubles in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace brev::engine {

struct NeighbourServices {
  // Document readers.
  std::function<void()> Unload_SQL_Bridge;
  std::function<std::string(const std::string& document_name)> Make_Document_Path;
  std::function<uint8_t()> Current_Document_Format;

  // Indexing and query.
  std::function<void()> Reset_External_Graphic_Types;
  std::function<void(const std::string& extension)> Add_External_Graphic_Type;

  // Index store.
  std::function<std::string()> Database_Folder;  // of the open database, with its "\"
};

NeighbourServices& Neighbours();

// Runs an installed operation; nothing when none is installed.
template <class F, class... Args>
void Call_If_Installed(const F& operation, Args&&... args) {
  if (operation) operation(std::forward<Args>(args)...);
}

}  // namespace brev::engine
