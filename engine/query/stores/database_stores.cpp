// What the close of a database frees of the user stores: its field
// definitions, its saved-criteria tree and its synonym rings.
#include "engine/database_state.h"
#include "engine/query/field_store.h"
#include "engine/query/saved_criteria.h"
#include "engine/query/synonyms.h"

namespace brev::engine {
namespace {

const bool kInstalled = [] {
  Store_Neighbours().Free_Database_Stores = [] {
    Free_Field_Table();
    Free_SCT_Tree();
    Free_Synonym_Store();
  };
  return true;
}();

}  // namespace
}  // namespace brev::engine
