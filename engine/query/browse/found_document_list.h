// The found-document list of a find: one entry per document of the current
// result, built in result order only as far as a host asks, each with its hit
// count, hit runs, the span of its references and a relevance of 20..100.
// The unit installs itself as the find's Found_Document_Operations and as the
// frame's Fetch_Found_Document.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "engine/query/find/found_documents.h"
#include "engine/query/find/rlist.h"

namespace brev::engine {

// One document's references, scanned from the reference at an index.
struct Scored_Document {
  std::int32_t document = 0;
  std::int32_t hit_count = 0;
  std::int32_t hit_runs = 0;
  std::int32_t basis = 0;  // mean distance between its hits, from paragraph 0 word 0
};

// Scores the document whose references start at index and moves index past them.
Scored_Document Score_Document_Hits(const Rlist& list, std::int32_t& index);

// Highest and lowest basis over the documents of list, kept in its header.
// The current result's document scores are kept too: its entries take them
// while its references stay as they were scored (see Rlist::score_stamp).
void Compute_Rlist_Score_Range(Rlist& list);

// 20 for the highest basis (the most scattered hits) up to 100 for the
// lowest; inline so that loops over every document vectorise it.
inline std::int32_t Relevance(std::int32_t basis, std::int32_t maximum, std::int32_t minimum) {
  const double spread = static_cast<double>(std::max<std::int64_t>(1, static_cast<std::int64_t>(maximum) - minimum));
  const std::int32_t relevance = 20 + static_cast<std::int32_t>(80.0 * (static_cast<double>(maximum) - basis) / spread);
  return std::clamp(relevance, 20, 100);
}

void Reset_Found_Document_List();
void Free_Found_Document_List();

// Entry n, building the entries before it; outside 1..count an all-zero entry.
Found_Document_Entry Get_Found_Document_Entry(std::int32_t n, bool load_details);

// Entries 1..n built, each with its catalogue fields when details (those
// built before too), in place; fewer when the result holds fewer.
std::span<Found_Document_Entry> Found_Document_Entries(std::int32_t n, bool load_details);

// Entries built so far (the rest are built on demand).
std::int32_t Built_Found_Document_Count();
// Of those, the entries a relevance sort ordered that are not made yet.
std::int32_t Pending_Found_Document_Count();

// Document number of a name in the document-name tree of each chained index,
// 0 when none holds it.
std::int32_t Find_Document_By_Name(const std::string& name);

// Called once at engine start-up. Gives the finds their reach into the found-document list.
void Install_Found_Document_List();

}  // namespace brev::engine
