#include "engine/query/browse/found_document_list.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/errors.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/posting_cache.h"

namespace brev::engine {
namespace {

// Entries lie four to a page; the store grows by whole pages.
constexpr std::int32_t kEntriesPerPage = 4;
constexpr std::int32_t kBeatEvery = 512;

// Each document's score in list order, the first reference of each (1 for
// the first document), and the range of their bases.
struct Document_Scores {
  std::vector<Scored_Document> documents;
  std::vector<std::int32_t> first_references;
  std::int32_t maximum = -1;
  std::int32_t minimum = INT32_MAX;
};

// The scores of a kept posting chain's references. A find of one word hands
// back its chain's references unchanged, and a frequent word's chain is long:
// scoring it again on every find is a pass over every reference. The chain
// is the one the list holds exactly (compared in full by the cache), so
// another index or a changed chain never gives a list another's scores; an
// entry ends with its chain.
struct Kept_Chain_Scores {
  std::weak_ptr<const Cached_Chain> chain;
  std::shared_ptr<const Document_Scores> scores;
};
// Chains whose scores are kept (the most recently used), and the shortest
// list worth looking a chain up for.
constexpr std::size_t kChainScoresKept = 8;
constexpr std::size_t kFewestReferencesForChainScores = 256;

// Entries ordered by a sort before they were built (a relevance order made
// from the kept scores): entry k + 1 is the document at list position
// order[k], built when first asked from what the list held at the sort, so
// later changes of the result do not reach it, as they do not reach entries
// built at the sort.
struct Pending_Entries {
  std::shared_ptr<const Document_Scores> scores;
  std::int32_t maximum = 0;  // the result's score range at the sort
  std::int32_t minimum = 0;
  std::vector<std::size_t> order;
  std::vector<Found_Document_Entry> earlier;  // entries built before the sort, by list position
};

struct FoundListState : StatePart<FoundListState> {
  std::vector<Found_Document_Entry> entries;  // entry n at index n - 1
  std::int32_t count = 0;                     // documents of the result
  std::int32_t built = 0;
  // Entries 1..ready stand in `entries`; those up to `built` after them are
  // pending (ready == built when nothing is).
  std::int32_t ready = 0;
  std::optional<Pending_Entries> pending;
  // The entries are as building them in list order makes them: no sort or
  // put since the list started.
  bool in_list_order = true;
  std::int32_t next_reference = 1;
  // The scores of the current result's documents in list order, kept from
  // its score range so that building the entries does not score them again.
  // They stand for the result only while its score stamp and count are the
  // ones they were taken with.
  std::shared_ptr<const Document_Scores> scores;
  std::uint64_t scores_stamp = 0;
  std::int32_t scored_references = 0;
  // Kept across finds (a find frees the list of the one before it); at
  // most kChainScoresKept, each gone with its chain at the next look-up.
  std::vector<Kept_Chain_Scores> chain_scores;  // most recently used last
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

// Scores the document whose references start at `at` and returns the first
// reference after them. Scoring takes every reference of a result: one tight
// loop over the list's storage with the previous position in locals, runs
// counted only when asked (the score range needs the basis alone).
// The distance of two hits is their word distance capped at 50 within a
// paragraph, else 100 times their paragraph distance; the first hit's is
// taken from paragraph 0 word 0. A phrase is read from its end, each word one
// before the previous one: a hit that is not is the start of a run.
template <bool kCountRuns>
const Hit_Reference* Score_References(const Hit_Reference* at, const Hit_Reference* end, Scored_Document& scored) {
  const std::int32_t document = at->document;
  int previous_paragraph = 0, previous_word = 0;
  std::int64_t sum = 0;
  std::int32_t runs = 0;
  const Hit_Reference* current = at;
  for (; current != end && current->document == document; ++current) {
    const int paragraph = current->paragraph, word = current->word;
    if (paragraph == previous_paragraph) sum += std::min(50, std::abs(word - previous_word));
    else sum += 100 * std::abs(paragraph - previous_paragraph);
    // No word lies one before word 0, so the first hit always starts a run.
    if constexpr (kCountRuns) runs += (paragraph != previous_paragraph) | (word + 1 != previous_word);
    previous_paragraph = paragraph;
    previous_word = word;
  }
  const auto hits = static_cast<std::int32_t>(current - at);
  scored.document = document;
  scored.hit_count = hits;
  scored.hit_runs = runs;
  scored.basis = static_cast<std::int32_t>(sum / hits);
  return current;
}

// The kept scores when they still stand for the references of result.
const std::vector<Scored_Document>* Kept_Scores(const FoundListState& list, const Rlist& result) {
  const bool current = result.score_stamp != 0 && result.score_stamp == list.scores_stamp &&
                       result.Live_Count() == list.scored_references;
  return current && list.scores ? &list.scores->documents : nullptr;
}

// The document whose references start at the list's next reference, from
// the kept scores of entry i when they name that document, else scored now.
Scored_Document Score_Next_Document(FoundListState& list, const Rlist& result, std::int32_t i,
                                    const std::vector<Scored_Document>* kept) {
  const auto at = static_cast<std::size_t>(i - 1);
  if (kept && at < kept->size() && (*kept)[at].document == result.Get_Rlist_Document(list.next_reference)) {
    list.next_reference += (*kept)[at].hit_count;
    return (*kept)[at];
  }
  return Score_Document_Hits(result, list.next_reference);
}

void Build_Entries_To(FoundListState& list, std::int32_t n) {
  Settle_Score_Range(Find().current_result);
  const Rlist& result = Find().current_result;
  const std::vector<Scored_Document>* kept = Kept_Scores(list, result);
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
    const Scored_Document scored = Score_Next_Document(list, result, i, kept);
    entry.hit_count = scored.hit_count;
    entry.hit_runs = scored.hit_runs;
    entry.last_reference = list.next_reference - 1;
    entry.document_number = scored.document;
    entry.relevance = Relevance(scored.basis, result.score_maximum, result.score_minimum);
    list.built = list.ready = i;
  }
}

// Builds the pending entries up to entry n, in order.
void Make_Ready(FoundListState& list, std::int32_t n) {
  if (n <= list.ready || !list.pending) return;
  Pending_Entries& pending = *list.pending;
  if (static_cast<std::int32_t>(list.entries.size()) < n) list.entries.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = list.ready + 1; i <= n; ++i) {
    Found_Document_Entry& entry = list.entries[static_cast<std::size_t>(i - 1)];
    const std::size_t at = pending.order[static_cast<std::size_t>(i - 1)];
    if (at < pending.earlier.size()) {
      entry = std::move(pending.earlier[at]);
      continue;
    }
    const Scored_Document& scored = pending.scores->documents[at];
    entry = Found_Document_Entry{};
    entry.first_reference = pending.scores->first_references[at];
    entry.hit_count = scored.hit_count;
    entry.hit_runs = scored.hit_runs;
    entry.last_reference = entry.first_reference + scored.hit_count - 1;
    entry.document_number = scored.document;
    entry.relevance = Relevance(scored.basis, pending.maximum, pending.minimum);
  }
  list.ready = n;
}

// Entry n (1..built).
Found_Document_Entry& Ready_Entry(FoundListState& list, std::int32_t n) {
  Make_Ready(list, n);
  return list.entries[static_cast<std::size_t>(n - 1)];
}

// The relevance of each scored document under the score range. Bases lie
// in minimum..maximum: where that range is no wider than the documents are
// many, each basis's relevance is worked out once.
std::vector<std::int64_t> Relevances_Of(std::span<const Scored_Document> scored, std::int32_t maximum,
                                        std::int32_t minimum) {
  std::vector<std::int64_t> relevances(scored.size());
  const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
  if (span >= 0 && static_cast<std::uint64_t>(span) < scored.size()) {
    std::vector<std::int32_t> by_basis(static_cast<std::size_t>(span) + 1);
    for (std::size_t b = 0; b < by_basis.size(); ++b)
      by_basis[b] = Relevance(minimum + static_cast<std::int32_t>(b), maximum, minimum);
    bool inside = true;
    for (std::size_t j = 0; j < scored.size(); ++j) {
      const std::int64_t at = static_cast<std::int64_t>(scored[j].basis) - minimum;
      inside &= at >= 0 && at <= span;
      relevances[j] = by_basis[static_cast<std::size_t>(std::clamp<std::int64_t>(at, 0, span))];
    }
    if (inside) return relevances;
  }
  for (std::size_t j = 0; j < scored.size(); ++j) relevances[j] = Relevance(scored[j].basis, maximum, minimum);
  return relevances;
}

std::vector<std::int64_t> Unbuilt_Relevances() {
  Settle_Score_Range(Find().current_result);
  FoundListState& list = Found_List();
  const Rlist& result = Find().current_result;
  const std::int32_t count = Listed_Documents(list);
  const std::vector<Scored_Document>* kept = Kept_Scores(list, result);
  if (!list.in_list_order || list.pending || kept == nullptr || count < 1 ||
      kept->size() < static_cast<std::size_t>(count) || list.built > count)
    return {};
  const std::vector<std::int32_t>& firsts = list.scores->first_references;
  // A list reading a kept chain's references cannot have been written since
  // they were scored (writing makes its own copy and clears its stamp), nor
  // can a list still holding what its note of patches says;
  // another list is compared with its scores document by document, as
  // building the entries would.
  const bool unchanged = result.Shared_References() != nullptr || result.Patched_From() != nullptr;
  const std::size_t documents = static_cast<std::size_t>(count);
  // The checks first, each a pass without an exit, so that the loops vectorise.
  bool descending = true;
  for (std::size_t j = 1; j < documents; ++j) descending &= (*kept)[j].document < (*kept)[j - 1].document;
  if (!descending) return {};
  if (!unchanged) {
    const std::span<const Hit_Reference> references = result.References();
    for (std::size_t j = 0; j < documents; ++j)
      if (static_cast<std::size_t>(firsts[j]) > references.size() ||
          references[static_cast<std::size_t>(firsts[j] - 1)].document != (*kept)[j].document)
        return {};
  }
  std::vector<std::int64_t> relevances =
      Relevances_Of(std::span(kept->data(), documents), result.score_maximum, result.score_minimum);
  // Entries built already stay as they are; they must be these documents'.
  for (std::int32_t i = 1; i <= list.built; ++i) {
    const Found_Document_Entry& entry = list.entries[static_cast<std::size_t>(i - 1)];
    if (entry.document_number != (*kept)[static_cast<std::size_t>(i - 1)].document ||
        entry.first_reference != firsts[static_cast<std::size_t>(i - 1)])
      return {};
  }
  return relevances;
}

void Order_Unbuilt_Entries(std::vector<std::size_t> order) {
  Settle_Score_Range(Find().current_result);
  FoundListState& list = Found_List();
  const Rlist& result = Find().current_result;
  Pending_Entries pending;
  pending.scores = list.scores;
  pending.maximum = result.score_maximum;
  pending.minimum = result.score_minimum;
  pending.earlier.assign(std::make_move_iterator(list.entries.begin()),
                         std::make_move_iterator(list.entries.begin() + list.built));
  pending.order = std::move(order);
  list.entries.clear();
  list.built = static_cast<std::int32_t>(pending.order.size());
  list.ready = 0;
  list.pending = std::move(pending);
  list.in_list_order = false;
}

std::optional<FoundDocument> Fetch_Found_Document(std::int32_t n) {
  const Found_Document_Entry entry = Get_Found_Document_Entry(n, false);
  // Filled in place and handed back whole (no copy of the record on the way).
  std::optional<FoundDocument> found;
  if (entry.document_number == 0) return found;
  found.emplace();
  found->document_number = entry.document_number;
  Read_Document_Record(found->record, entry.document_number);
  found->hit_count = entry.hit_count;
  found->hit_groups = entry.hit_runs;
  found->relevance = entry.relevance;
  return found;
}

}  // namespace

void Install_Found_Document_List() {
  Found_Document_Operations& found = Found_Documents();
  found.Reset_Found_Document_List = [] { Reset_Found_Document_List(); };
  found.Free_Found_Document_List = [] { Free_Found_Document_List(); };
  found.Found_Document_Count = [] { return Listed_Documents(Found_List()); };
  found.Set_Found_Document_Count = [](std::int32_t count) {
    FoundListState& list = Found_List();
    list.count = std::clamp(count, 0, list.count);
    list.built = std::min(list.built, list.count);
    list.ready = std::min(list.ready, list.built);
  };
  found.Get_Found_Document_Entry = [](std::int32_t n, bool details) { return Get_Found_Document_Entry(n, details); };
  found.Put_Found_Document_Entry = [](std::int32_t n, const Found_Document_Entry& entry) {
    FoundListState& list = Found_List();
    if (n < 1 || n > list.built) return;
    Ready_Entry(list, n) = entry;
    list.in_list_order = false;
  };
  found.Found_Document_Entries = [](std::int32_t n, bool details) { return Found_Document_Entries(n, details); };
  found.Unbuilt_Relevances = Unbuilt_Relevances;
  found.Order_Unbuilt_Entries = [](std::vector<std::size_t> order) { Order_Unbuilt_Entries(std::move(order)); };
  found.Compute_Rlist_Score_Range = [](Rlist& list) { Compute_Rlist_Score_Range(list); };
  found.Find_Document_By_Name = [](const std::string& name) { return Find_Document_By_Name(name); };
  Store_Neighbours().Fetch_Found_Document = Fetch_Found_Document;
}

Scored_Document Score_Document_Hits(const Rlist& list, std::int32_t& index) {
  Scored_Document scored;
  const std::int32_t count = list.Live_Count();
  if (index < 1 || index > count) return scored;
  const Hit_Reference* first = list.References().data();
  index = static_cast<std::int32_t>(Score_References<true>(first + (index - 1), first + count, scored) - first) + 1;
  return scored;
}

namespace {

// Every document of the references scored, in order.
Document_Scores Score_Every_Document(std::span<const Hit_Reference> references, std::int32_t documents_hint) {
  Document_Scores scores;
  scores.documents.reserve(static_cast<std::size_t>(std::max(0, documents_hint)));
  scores.first_references.reserve(scores.documents.capacity());
  Scored_Document scored;
  for (const Hit_Reference* at = references.data(), *end = at + references.size(); at != end;) {
    scores.first_references.push_back(static_cast<std::int32_t>(at - references.data()) + 1);
    at = Score_References<true>(at, end, scored);
    scores.documents.push_back(scored);
    scores.maximum = std::max(scores.maximum, scored.basis);
    scores.minimum = std::min(scores.minimum, scored.basis);
  }
  return scores;
}

// The kept scores of chain, made now when not kept yet.
std::shared_ptr<const Document_Scores> Chain_Scores(FoundListState& found, const std::shared_ptr<const Cached_Chain>& chain,
                                                    std::span<const Hit_Reference> references, std::int32_t documents_hint) {
  auto& kept = found.chain_scores;
  std::erase_if(kept, [](const Kept_Chain_Scores& entry) { return entry.chain.expired(); });
  const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept_Chain_Scores& entry) {
    return entry.chain.lock() == chain;
  });
  Kept_Chain_Scores entry;
  if (it != kept.end()) {
    entry = std::move(*it);
    kept.erase(it);
  } else {
    entry = {chain, std::make_shared<const Document_Scores>(Score_Every_Document(references, documents_hint))};
    if (kept.size() >= kChainScoresKept) kept.erase(kept.begin());
  }
  kept.push_back(std::move(entry));
  return kept.back().scores;
}

// The scores of a list made from a chain's references with a few documents
// changed (Rlist_Patches): the chain's scores, but for those documents,
// scored again, and the first references after them moved.
Document_Scores Patched_Scores(const Document_Scores& chain, const Rlist_Patches& patched) {
  Document_Scores scores;
  const std::size_t size = chain.documents.size() + patched.patches.size();
  scores.documents.reserve(size);
  scores.first_references.reserve(size);
  std::int32_t moved = 0;  // how much later a chain document's first reference lies in the list
  std::size_t next = 0;    // the chain document next taken
  // The chain's documents whose references start before `end` (counted from 0).
  const auto take_chain_documents = [&](std::int32_t end) {
    const auto firsts_end = std::lower_bound(chain.first_references.begin() + static_cast<std::ptrdiff_t>(next),
                                             chain.first_references.end(), end + 1);
    const auto last = static_cast<std::size_t>(firsts_end - chain.first_references.begin());
    scores.documents.insert(scores.documents.end(), chain.documents.begin() + static_cast<std::ptrdiff_t>(next),
                            chain.documents.begin() + static_cast<std::ptrdiff_t>(last));
    const std::size_t from = scores.first_references.size();
    scores.first_references.insert(scores.first_references.end(),
                                   chain.first_references.begin() + static_cast<std::ptrdiff_t>(next), firsts_end);
    const std::int32_t by = moved;  // a local: the loop then need not reload it from memory it writes
    std::int32_t* const firsts = scores.first_references.data();
    for (std::size_t k = from; k < last - next + from; ++k) firsts[k] += by;
    next = last;
  };
  // The range is the chain's and the new scores', unless a document
  // replaced held one of the chain's ends.
  bool end_replaced = false;
  scores.maximum = chain.maximum;
  scores.minimum = chain.minimum;
  for (const Rlist_Patches::Patch& patch : patched.patches) {
    take_chain_documents(patch.base_from);
    // The chain's run of the document (if any) is replaced.
    for (; next < chain.first_references.size() && chain.first_references[next] <= patch.base_to; ++next)
      end_replaced |= chain.documents[next].basis == chain.maximum || chain.documents[next].basis == chain.minimum;
    Scored_Document scored;
    const Hit_Reference* run = patched.references.data() + patch.from;
    Score_References<true>(run, run + (patch.to - patch.from), scored);
    scores.documents.push_back(scored);
    scores.first_references.push_back(patch.base_from + moved + 1);
    scores.maximum = std::max(scores.maximum, scored.basis);
    scores.minimum = std::min(scores.minimum, scored.basis);
    moved += (patch.to - patch.from) - (patch.base_to - patch.base_from);
  }
  take_chain_documents(INT32_MAX - 1);
  if (end_replaced) {
    scores.maximum = -1;
    scores.minimum = INT32_MAX;
    for (const Scored_Document& scored : scores.documents) {
      scores.maximum = std::max(scores.maximum, scored.basis);
      scores.minimum = std::min(scores.minimum, scored.basis);
    }
  }
  return scores;
}

// The scores of a list noted as a kept chain's references patched, from the
// chain's kept scores; null when the chain is not kept.
std::shared_ptr<const Document_Scores> Patched_Chain_Scores(FoundListState& found, const Rlist_Patches& patched) {
  const std::span<const Hit_Reference> base(*patched.base);
  if (base.size() < kFewestReferencesForChainScores) return nullptr;
  const std::shared_ptr<const Cached_Chain> chain = Posting_Chains().Find_Holding(base);
  if (!chain) return nullptr;
  const std::shared_ptr<const Document_Scores> kept = Chain_Scores(found, chain, base, chain->documents);
  return std::make_shared<const Document_Scores>(Patched_Scores(*kept, patched));
}

}  // namespace

void Compute_Rlist_Score_Range(Rlist& list) {
  list.score_range_pending = false;
  FoundListState& found = Found_List();
  const bool keep = &list == &Find().current_result;
  const std::int32_t count = list.Live_Count();
  std::shared_ptr<const Document_Scores> scores;
  if (const Rlist_Patches* patched = list.Patched_From(); patched != nullptr && keep)
    scores = Patched_Chain_Scores(found, *patched);
  if (!scores) {
    // Read only here: reading a patched list writes it out.
    const std::span<const Hit_Reference> references = std::as_const(list).References();
    const std::shared_ptr<const Cached_Chain> chain = references.size() >= kFewestReferencesForChainScores
                                                          ? Posting_Chains().Find_Holding(references)
                                                          : nullptr;
    if (chain) {
      scores = Chain_Scores(found, chain, references, list.distinct_documents);
    } else if (keep) {
      scores = std::make_shared<const Document_Scores>(Score_Every_Document(references, list.distinct_documents));
    } else {
      // The range alone: no runs counted, nothing kept.
      std::int32_t maximum = -1, minimum = INT32_MAX;
      Scored_Document scored;
      for (const Hit_Reference* at = references.data(), *end = at + references.size(); at != end;) {
        at = Score_References<false>(at, end, scored);
        maximum = std::max(maximum, scored.basis);
        minimum = std::min(minimum, scored.basis);
      }
      list.score_maximum = maximum;
      list.score_minimum = minimum;
    }
  }
  if (scores) {
    list.score_maximum = scores->maximum;
    list.score_minimum = scores->minimum;
  }
  if (keep) {
    // The current result's scores are kept for its entries, under a stamp no
    // other scoring shares.
    static std::atomic<std::uint64_t> last_stamp{0};
    found.scores = std::move(scores);
    list.score_stamp = found.scores_stamp = ++last_stamp;
    found.scored_references = count;
  }
}

void Reset_Found_Document_List() {
  FoundListState& list = Found_List();
  list.entries.clear();
  list.built = list.ready = 0;
  list.pending.reset();
  list.in_list_order = true;
  list.next_reference = 1;
  const Rlist& result = Find().current_result;
  list.count = result.Live_Count() > 0 ? result.distinct_documents : 0;
}

void Free_Found_Document_List() {
  FoundListState& list = Found_List();
  list.entries = {};
  list.scores = {};
  list.scores_stamp = 0;
  list.count = 0;
  list.built = list.ready = 0;
  list.pending.reset();
  list.in_list_order = true;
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
    Found_Document_Entry& entry = Ready_Entry(list, n);
    if (!entry.details_loaded) Load_Found_Document_Details(entry);
  }
  return Ready_Entry(list, n);
}

std::span<Found_Document_Entry> Found_Document_Entries(std::int32_t n, bool load_details) {
  FoundListState& list = Found_List();
  n = std::min(n, Listed_Documents(list));
  if (n < 1) return {};
  const std::int32_t old_built = list.built;
  // Builds the new entries (their records loaded last first, as asked one by
  // one), then loads the records of those built before without them.
  Get_Found_Document_Entry(n, load_details);
  const std::int32_t built = std::min(n, list.built);
  Make_Ready(list, built);
  // The caller may reorder or change them.
  list.in_list_order = false;
  for (std::int32_t i = 1; load_details && i <= std::min(old_built, built) && !Aborted(); ++i) {
    Found_Document_Entry& entry = list.entries[static_cast<std::size_t>(i - 1)];
    if (!entry.details_loaded) Load_Found_Document_Details(entry);
  }
  return {list.entries.data(), static_cast<std::size_t>(built)};
}

std::int32_t Built_Found_Document_Count() { return Found_List().built; }

std::int32_t Pending_Found_Document_Count() {
  const FoundListState& list = Found_List();
  return list.pending ? list.built - list.ready : 0;
}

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
