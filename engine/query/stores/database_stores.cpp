// What the close of a database frees of the user stores: its field
// definitions, its saved-criteria tree and its synonym rings.
#include "engine/frame/database_state.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/stores/database_stores.h"
#include "engine/query/stores/field_store.h"
#include "engine/query/stores/saved_criteria.h"

namespace brev::engine {

void Install_Database_Stores() {
  Store_Neighbours().Free_Database_Stores = [] {
    Free_Field_Table();
    Free_SCT_Tree();
    Free_Synonym_Store();
  };
}

}  // namespace brev::engine
