// The find entry points behind the find exports: a query into the current
// result list with its explanation lines, the plain-English find, the
// saved-criteria find and the closing of a find.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/query/find/document_filter.h"

namespace brev::engine {

void Prepare_Find();
void Perform_Find_Query(const std::string& text);
void Perform_English_Query(const std::string& text);
void Perform_SCT_Find_Entry(std::int32_t entry, const std::string& extra, bool and_flag);
void Close_Find_Results();
// The current result, filled from a store rather than a query, as a find's
// result: its "Final Result:" line, score range and found-document list.
void Present_Stored_Result();
// The English query of a free text (at most 80 characters), kept as the
// instance's English query text.
std::string Make_Query_From_Text(const std::string& text);

// One entry of the saved-criteria tree as the find reads it.
struct Saved_Criteria_Entry {
  std::string query;  // at most 128 characters
  std::int16_t level = 0;
  bool include_children = false;
  bool has_constraints = false;
  Document_Filter constraints;
};

// What the saved-criteria find uses of the tree, which its own unit installs;
// with nothing installed the tree is empty.
struct Saved_Criteria_Operations {
  std::function<void()> Ensure_Loaded;
  std::function<std::int32_t()> Entry_Count;
  std::function<Saved_Criteria_Entry(std::int32_t n)> Entry;
};
Saved_Criteria_Operations& Saved_Criteria();

// The name and title of the pseudo-document of the hidden word.
std::string Engine_Version_Text();

}  // namespace brev::engine
