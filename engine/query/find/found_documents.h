// What the find uses of the found-document list, which the results side
// owns and installs here (operations in the neighbours.h style). An operation
// nobody installed does nothing: the list then stays empty.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/query/find/rlist.h"

namespace brev::engine {

// The fields of a found document that the find's sorts and exports read.
struct Found_Document_Entry {
  std::int32_t document_number = 0;
  std::int32_t hit_count = 0;
  std::int32_t first_reference = 0;
  std::int32_t last_reference = 0;
  std::int32_t hit_runs = 0;
  std::int32_t relevance = 0;
  std::int32_t word_count = 0;
  std::string name;
  std::string title;
  std::uint32_t time_stamp = 0;
  std::int32_t text_date = 0;
  std::int32_t size = 0;
  std::int32_t file_date = 0;
  std::uint8_t format = 0;
  bool details_loaded = false;  // the catalogue fields above are filled
};

struct Found_Document_Operations {
  // Starts an empty list over the current result (and its RESULT audit line).
  std::function<void()> Reset_Found_Document_List;
  std::function<void()> Free_Found_Document_List;
  std::function<std::int32_t()> Found_Document_Count;
  std::function<void(std::int32_t count)> Set_Found_Document_Count;
  // Entry n (1..count) built on first access; details loads its catalogue fields.
  std::function<Found_Document_Entry(std::int32_t n, bool details)> Get_Found_Document_Entry;
  std::function<void(std::int32_t n, const Found_Document_Entry& entry)> Put_Found_Document_Entry;
  // Entries 1..n built, as asking for each in turn would leave them, for the
  // sorts to read and reorder in place (empty when the list is).
  std::function<std::span<Found_Document_Entry>(std::int32_t n, bool details)> Found_Document_Entries;
  // The relevance of every listed document in list order, read without
  // building the entries, when the entries stand as building them in list
  // order makes them, the documents descend strictly and each document's
  // score is kept; empty otherwise.
  std::function<std::vector<std::int64_t>()> Unbuilt_Relevances;
  // Puts the entries of the documents Unbuilt_Relevances read in a new order
  // (entry k + 1 is the document at list position order[k]), as building
  // them all and moving them there would; each is built when first asked.
  std::function<void(std::vector<std::size_t> order)> Order_Unbuilt_Entries;
  // The result's restrictions (document limit, authorisation), before its score range.
  std::function<void(Rlist& list)> Restrict_Result;
  std::function<void(Rlist& list)> Compute_Rlist_Score_Range;
  std::function<std::int32_t(const std::string& name)> Find_Document_By_Name;
};

Found_Document_Operations& Found_Documents();

std::int32_t Found_Document_Count();

// Works out the list's score range where its find left it for later; every
// reader of the range, and every change of the current result other than a
// new find, settles it first, so the range is the one the find's references
// give.
void Settle_Score_Range(Rlist& list);

}  // namespace brev::engine
