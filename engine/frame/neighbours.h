// What the frame calls in the rest of the engine: the document readers, the
// indexing and query side and the index store. Each unit installs its
// operations when the library loads; an operation nobody installed is
// skipped, so the frame stands on its own and tests put doubles in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace brev::engine {

struct NeighbourServices {
  // Document readers.
  std::function<void()> Init_Document_Slots;
  std::function<void()> Bind_External_Access_Module;
  std::function<bool(int32_t slot)> Is_Document_Slot_Open;
  std::function<void(int16_t slot, char* buffer)> Close_Document;
  std::function<void()> Free_Base_Document_Context;
  std::function<void()> Unload_External_Access_Module;
  std::function<void()> Unload_PDF_Module;
  std::function<void()> Unload_Mail_Store_Module;
  std::function<void()> Unload_DMS_Module;
  std::function<void()> Unload_HTTP_Fetch_Module;
  std::function<void()> Unload_Flash_Converter;
  std::function<void()> Close_Viewer;
  std::function<void()> Unload_Authorisation_Module;
  std::function<void()> Unload_SQL_Bridge;
  std::function<void()> Unload_Lotus_Notes_Bridge;
  std::function<void()> Unload_Contact_Object;
  std::function<std::string(const std::string& document_name)> Make_Document_Path;
  std::function<uint8_t()> Current_Document_Format;

  // Indexing and query.
  std::function<void()> Build_HTML_Hit_Markup;
  std::function<void(char* buffer)> Close_Find;
  std::function<void()> Free_Store_Deletion_List;
  std::function<void()> Free_Agent_Table;
  std::function<void()> Free_SCT_Tree;
  std::function<void()> Free_Synonym_Store;
  std::function<void()> Reset_External_Graphic_Types;
  std::function<void(const std::string& extension)> Add_External_Graphic_Type;

  // Index store.
  std::function<bool()> Is_Database_Open;
  std::function<void(char* buffer)> Close_Database;
  std::function<std::string()> Database_Folder;  // of the open database, with its "\"
};

NeighbourServices& Neighbours();

// Runs an installed operation; nothing when none is installed.
template <class F, class... Args>
void Call_If_Installed(const F& operation, Args&&... args) {
  if (operation) operation(std::forward<Args>(args)...);
}

}  // namespace brev::engine
