/*
 * Answers which settings govern how a document is read. The stored header of the open index comes
 * first, and the instance's configuration stands in when the block pool does not exist. Both paths
 * fill a fresh struct and return it by value, so a caller holds a snapshot that later changes do
 * not reach.
 */
#include "engine/frame/index_configuration.h"

#include <algorithm>
#include <iterator>

#include "engine/frame/database_state.h"
#include "engine/frame/index_config.h"

namespace brev::engine {

std::optional<Index_Configuration> Open_Index_Configuration() {
  DatabaseState& db = Database();
  if (!db.store->blocks.PoolExists()) return std::nullopt;
  const TIndexHeader& h = db.store->blocks.Header();
  Index_Configuration in_force;
  in_force.summary_indexing = h.summary_indexing != 0;
  // The header has no field for this one, so it comes from the database state.
  in_force.meta_titles = db.meta_titles;
  in_force.date_recognition = h.date_recognition != 0;
  in_force.number_recognition = h.number_recognition != 0;
  in_force.dot_handling = h.dot_handling != 0;
  in_force.file_name_indexing = h.file_name_indexing != 0;
  in_force.cd_optimised = h.cd_optimised != 0;
  in_force.language = h.language;
  std::copy(std::begin(h.char_class), std::end(h.char_class), in_force.char_class.begin());
  return in_force;
}

Index_Configuration Index_Configuration_In_Force() {
  if (std::optional<Index_Configuration> open = Open_Index_Configuration()) return *open;
  const IndexConfig& config = Config();
  // cd_optimised is not assigned on this path and keeps its default of false.
  Index_Configuration in_force;
  in_force.summary_indexing = config.summary_indexing;
  in_force.meta_titles = config.meta_titles;
  in_force.date_recognition = config.date_recognition;
  in_force.number_recognition = config.number_recognition;
  in_force.dot_handling = config.dot_handling;
  in_force.file_name_indexing = config.file_name_indexing;
  in_force.language = config.language;
  in_force.char_class = config.char_class;
  return in_force;
}

}  // namespace brev::engine
