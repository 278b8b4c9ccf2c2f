#include "engine/query/found_document_list.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/database_open.h"
#include "engine/database_state.h"
#include "engine/doc_catalogue.h"
#include "engine/errors.h"
#include "engine/query/find_state.h"

namespace brev::engine {
namespace {

// Entries lie four to a page; the store grows by whole pages.
constexpr std::int32_t kEntriesPerPage = 4;
constexpr std::int32_t kBeatEvery = 512;

struct FoundListState : StatePart<FoundListState> {
  std::vector<Found_Document_Entry> entries;  // entry n at index n - 1
  std::int32_t count = 0;                     // documents of the result
  std::int32_t built = 0;
  std::int32_t next_reference = 1;
};

FoundListState& Found_List() { return State().Part<FoundListState>(); }

// A find that failed leaves an empty result: the list of an earlier find
// no longer stands for it.
std::int32_t Listed_Documents(const FoundListState& list) {
  return Find().current_result.Live_Count() > 0 ? list.count : 0;
}

void Load_Found_Document_Details(Found_Document_Entry& entry) {
  TDocumentRecord record{};
  Read_Document_Record(record, entry.document_number);
  entry.name = Record_Name(record);
  entry.title = Record_Title(record).substr(0, 150);
  entry.time_stamp = static_cast<std::uint32_t>(record.file_time);
  entry.word_count = record.word_count;
  entry.format = record.format;
  entry.size = record.length;
  entry.file_date = record.indexed_on;
  entry.text_date = record.document_date;
  entry.details_loaded = true;
}

void Build_Entries_To(FoundListState& list, std::int32_t n) {
  const Rlist& result = Find().current_result;
  const std::int32_t pages = (n - 1) / kEntriesPerPage + 1;
  if (static_cast<std::int32_t>(list.entries.size()) < pages * kEntriesPerPage)
    list.entries.resize(static_cast<std::size_t>(pages * kEntriesPerPage));
  for (std::int32_t i = list.built + 1; i <= n; ++i) {
    if (list.next_reference > result.Live_Count()) {
      // The list promised more documents than its references hold.
      Raise_Internal_Error("HrBrowse-702. Attempt to access doc " + std::to_string(i) + " from doclist of " +
                           std::to_string(list.count));
      list.count = i - 1;
      return;
    }
    Found_Document_Entry& entry = list.entries[static_cast<std::size_t>(i - 1)];
    entry = Found_Document_Entry{};
    entry.first_reference = list.next_reference;
    const Scored_Document scored = Score_Document_Hits(result, list.next_reference);
    entry.hit_count = scored.hit_count;
    entry.hit_runs = scored.hit_runs;
    entry.last_reference = list.next_reference - 1;
    entry.document_number = scored.document;
    entry.relevance = Relevance(scored.basis, result.score_maximum, result.score_minimum);
    list.built = i;
  }
}

std::optional<FoundDocument> Fetch_Found_Document(std::int32_t n) {
  const Found_Document_Entry entry = Get_Found_Document_Entry(n, false);
  if (entry.document_number == 0) return std::nullopt;
  FoundDocument found;
  found.document_number = entry.document_number;
  Read_Document_Record(found.record, entry.document_number);
  found.hit_count = entry.hit_count;
  found.hit_groups = entry.hit_runs;
  found.relevance = entry.relevance;
  return found;
}

const bool kInstalled = [] {
  Found_Document_Operations& found = Found_Documents();
  found.Reset_Found_Document_List = [] { Reset_Found_Document_List(); };
  found.Free_Found_Document_List = [] { Free_Found_Document_List(); };
  found.Found_Document_Count = [] { return Listed_Documents(Found_List()); };
  found.Set_Found_Document_Count = [](std::int32_t count) {
    FoundListState& list = Found_List();
    list.count = std::clamp(count, 0, list.count);
    list.built = std::min(list.built, list.count);
  };
  found.Get_Found_Document_Entry = [](std::int32_t n, bool details) { return Get_Found_Document_Entry(n, details); };
  found.Put_Found_Document_Entry = [](std::int32_t n, const Found_Document_Entry& entry) {
    FoundListState& list = Found_List();
    if (n >= 1 && n <= list.built) list.entries[static_cast<std::size_t>(n - 1)] = entry;
  };
  found.Compute_Rlist_Score_Range = [](Rlist& list) { Compute_Rlist_Score_Range(list); };
  found.Find_Document_By_Name = [](const std::string& name) { return Find_Document_By_Name(name); };
  Store_Neighbours().Fetch_Found_Document = Fetch_Found_Document;
  return true;
}();

}  // namespace

Scored_Document Score_Document_Hits(const Rlist& list, std::int32_t& index) {
  Scored_Document scored;
  const std::int32_t count = list.Live_Count();
  if (index < 1 || index > count) return scored;
  scored.document = list.At(index).document;
  Hit_Reference previous{scored.document, 0, 0};
  std::int64_t sum = 0;
  while (index <= count && list.At(index).document == scored.document) {
    const Hit_Reference& current = list.At(index);
    ++scored.hit_count;
    sum += Reference_Distance(previous, current);
    // A phrase is read from its end: each word one before the previous one.
    const bool continues_run = scored.hit_count > 1 && current.paragraph == previous.paragraph &&
                               static_cast<int>(current.word) + 1 == static_cast<int>(previous.word);
    if (!continues_run) ++scored.hit_runs;
    previous = current;
    ++index;
  }
  scored.basis = static_cast<std::int32_t>(sum / scored.hit_count);
  return scored;
}

void Compute_Rlist_Score_Range(Rlist& list) {
  std::int32_t maximum = -1, minimum = INT32_MAX;
  for (std::int32_t index = 1; index <= list.Live_Count();) {
    const Scored_Document scored = Score_Document_Hits(list, index);
    maximum = std::max(maximum, scored.basis);
    minimum = std::min(minimum, scored.basis);
  }
  list.score_maximum = maximum;
  list.score_minimum = minimum;
}

std::int32_t Relevance(std::int32_t basis, std::int32_t maximum, std::int32_t minimum) {
  const double spread = std::max<std::int64_t>(1, static_cast<std::int64_t>(maximum) - minimum);
  const std::int32_t relevance = 20 + static_cast<std::int32_t>(80.0 * (static_cast<double>(maximum) - basis) / spread);
  return std::clamp(relevance, 20, 100);
}

void Reset_Found_Document_List() {
  FoundListState& list = Found_List();
  list.entries.clear();
  list.built = 0;
  list.next_reference = 1;
  const Rlist& result = Find().current_result;
  list.count = result.Live_Count() > 0 ? result.distinct_documents : 0;
}

void Free_Found_Document_List() {
  FoundListState& list = Found_List();
  list.entries = {};
  list.count = 0;
  list.built = 0;
  list.next_reference = 1;
}

Found_Document_Entry Get_Found_Document_Entry(std::int32_t n, bool load_details) {
  FoundListState& list = Found_List();
  if (n < 1 || n > Listed_Documents(list)) return Found_Document_Entry{};
  const std::int32_t old_built = list.built;
  if (n > list.built) Build_Entries_To(list, n);
  if (n > list.built) return Found_Document_Entry{};
  if (load_details) {
    // The newly built entries load their records, last first, beating the
    // busy indicator; an abort leaves the rest for their next access.
    for (std::int32_t i = n; i > old_built; --i) {
      Found_Document_Entry& entry = list.entries[static_cast<std::size_t>(i - 1)];
      if (!entry.details_loaded) Load_Found_Document_Details(entry);
      if (i % kBeatEvery == 0) {
        Send_Busy_Beat();
        if (Aborted()) break;
      }
    }
    Found_Document_Entry& entry = list.entries[static_cast<std::size_t>(n - 1)];
    if (!entry.details_loaded) Load_Found_Document_Details(entry);
  }
  return list.entries[static_cast<std::size_t>(n - 1)];
}

std::int32_t Built_Found_Document_Count() { return Found_List().built; }

std::int32_t Find_Document_By_Name(const std::string& name) {
  DatabaseState& db = Database();
  if (!db.database_open || name.empty()) return 0;
  const int links = std::max<int>(1, static_cast<int>(db.links.size()));
  for (int link = 1; link <= links; ++link) {
    if (!db.links.empty()) Switch_Chain_Link(link);
    if (!db.store->blocks.PoolExists()) continue;
    IndexStore& store = *db.store;
    std::int32_t data = 0, field = 0;
    store.trees.Tree_Find(store.names, name, data, field);
    if (!store.trees.tree_found) continue;
    return db.links.empty() ? data : data + db.links[static_cast<std::size_t>(link - 1)].base;
  }
  return 0;
}

}  // namespace brev::engine
