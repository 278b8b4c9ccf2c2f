/*
 * Runs the finds: a typed query, a plain-English one and a walk over saved criteria. They share
 * FindState: a find refreshes the vocabulary, builds reference lists, leaves its answer in
 * current_result, adds a final line with the count and starts the found-document list when there
 * is something to show. Plain text is first turned into a query of its useful words, whose lists
 * are then joined in several modes, with fewer and fewer words, until something is found.
 * Close_Find_Results releases what a find has started.
 */
#include "engine/query/find/find.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "engine/query/find/posting_chain_reader.h"
#include "engine/query/find/query_evaluation.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"
#include "engine/query/find/stemmer.h"
#include "engine/query/find/term_lookup.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {
namespace {

constexpr const char* kHiddenWord = "BRAFTOME";
constexpr std::size_t kMaxEnglishWords = 10;
constexpr std::size_t kEnglishQueryLimit = 56;
constexpr const char* kEnglishSeparator = " \\\\ ";

// Runs at the start of a find, before terms are looked up. The tree root is read anew only when
// the database is marked concurrent, whereas Prepare_Find does so whenever a store is open.
void Refresh_Shared_Vocabulary() {
  DatabaseState& db = Database();
  IndexStore* store = Open_Store();
  if (store == nullptr) return;
  if (db.concurrent) store->trees.Refresh_Tree_Root(store->vocabulary);
  // Lets the posting reader trust kept chains once the index files have settled.
  store->blocks.Settle_Pool_Identity();
}

void Start_Found_List() {
  FindState& find = Find();
  Found_Document_Operations& found = Found_Documents();
  if (found.Reset_Found_Document_List) found.Reset_Found_Document_List();
  // Set even when no Reset is installed; Close_Find_Results goes by this flag.
  find.found_list_allocated = true;
}

// The hidden word: no evaluation, one pseudo reference.
bool Hidden_Word(const std::string& text) {
  if (Trim_Blanks(Upper_Case_String(text)) != kHiddenWord) return false;
  FindState& find = Find();
  find.current_result.Init_Rlist();
  find.current_result.Push(Hit_Reference{1, 1, 1});
  find.current_result.Clear_Rlist_Growable();
  Start_Find_Messages();
  Add_Find_Message("Final Result:");
  // Given the number 0 and not the list, so that the line reads None although the list holds one
  // reference.
  Set_Find_Message_Count(0);
  Start_Found_List();
  return true;
}

void Final_Line(const char* text) {
  Rlist& result = Find().current_result;
  Add_Find_Message(text);
  Set_Find_Message_Count(result);
}

// Cuts at the 4-character separator. For two 4-letter terms the first ends at 4 and the second
// starts at 8; no further separator is found, so its end is clamped to the size, 12, and the next
// start, 16, ends the loop. Empty pieces do not count towards the limit of words.
std::vector<std::string> Split_English_Words(const std::string& query) {
  std::vector<std::string> words;
  std::size_t start = 0;
  const std::string separator = kEnglishSeparator;
  while (start < query.size() && words.size() < kMaxEnglishWords) {
    const std::size_t end = std::min(query.find(separator, start), query.size());
    const std::string word = Trim_Blanks(query.substr(start, end - start)).substr(0, 30);
    if (!word.empty()) words.push_back(word);
    start = end + separator.size();
  }
  return words;
}

// Takes off one closing tilde, so that stems compare equal whether or not they carry it, and a
// stem can serve as the start of a key.
std::string Without_Tilde(std::string word) {
  if (!word.empty() && word.back() == '~') word.pop_back();
  return word;
}

// Words of TARQ.NLI (stemmed) that an English find leaves out.
std::vector<std::string> Ignored_English_Words() {
  std::vector<std::string> words;
  std::string path;
  // Without the file the list is empty and no word is left out.
  if (!Search_File("TARQ.NLI", path)) return words;
  Input_File in(Host_Path(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string word = Upper_Case_String(Trim_Blanks(line.substr(0, 20)));
    if (!word.empty()) words.push_back(Without_Tilde(Stem_Word(word)));
  }
  return words;
}

// Joins the active words' lists in one proximity mode; an empty join ends it.
Rlist Combine_English_Words(const std::vector<Rlist>& lists, const std::vector<bool>& active, int mode) {
  Rlist result;
  bool first = true;
  for (std::size_t i = 0; i < lists.size() && !Aborted(); ++i) {
    if (!active[i]) continue;
    // A copy, because the same lists are joined again in other modes and with other words left
    // out.
    Rlist next = lists[i];
    if (first) {
      result = std::move(next);
      first = false;
      continue;
    }
    // Mode 0 joins by words with limits of 65535 either way, mode 1 by paragraphs with limits of
    // 3, mode 2 by paragraphs with limits of 12.
    if (mode == 0) Word_Proximity(result, next, -65535, false, 65535);
    else Paragraph_Proximity(result, next, mode == 1 ? -3 : -12, mode == 1 ? 3 : 12);
    if (result.Live_Count() == 0) break;
  }
  return result;
}

// The first mode that leaves a live reference wins, so the order of the modes is an order of
// preference. After an abort the list may be a partial join; Perform_English_Query checks for that
// before it uses the result.
Rlist Try_Modes(const std::vector<Rlist>& lists, const std::vector<bool>& active) {
  for (int mode = 0; mode < 3; ++mode) {
    Rlist result = Combine_English_Words(lists, active, mode);
    if (result.Live_Count() > 0) return result;
  }
  return Rlist{};
}

}  // namespace

Saved_Criteria_Operations& Saved_Criteria() {
  static Saved_Criteria_Operations operations;
  return operations;
}

Found_Document_Operations& Found_Documents() {
  static Found_Document_Operations operations;
  return operations;
}

std::int32_t Found_Document_Count() {
  const Found_Document_Operations& found = Found_Documents();
  return found.Found_Document_Count ? found.Found_Document_Count() : 0;
}

void Settle_Score_Range(Rlist& list) {
  if (!list.score_range_pending) return;
  // Lowered before the computation, so that a call made from within it returns at once and the
  // range is not computed twice.
  list.score_range_pending = false;
  const Found_Document_Operations& found = Found_Documents();
  if (found.Compute_Rlist_Score_Range) found.Compute_Rlist_Score_Range(list);
}

std::string Engine_Version_Text() { return "Ombrel 6.03 retrieval engine, index format 1364"; }

void Prepare_Find() {
  Clear_Document_Filter(Find().result_filter);
  if (IndexStore* store = Open_Store()) store->trees.Refresh_Tree_Root(store->vocabulary);
}

// Goes by the two flags and lowers both, so a second call passes over the found list and the
// messages.
void Close_Find_Results() {
  FindState& find = Find();
  if (find.found_list_allocated) {
    Found_Document_Operations& found = Found_Documents();
    if (found.Free_Found_Document_List) found.Free_Found_Document_List();
    find.found_list_allocated = false;
  }
  if (find.messages_started) Free_Find_Messages();
  find.current_result.Free_Rlist();
}

void Perform_Find_Query(const std::string& raw) {
  Refresh_Shared_Vocabulary();
  FindState& find = Find();
  Set_Abort_Flag(0);
  const std::string text = raw.substr(0, 255);
  find.last_query = text;
  find.current_result.Init_Rlist();
  find.english_query.clear();
  find.filtered = false;
  if (Hidden_Word(text)) return;
  // The text is evaluated twice, as pass 0 and then pass 1. The old message lines are cleared only
  // between the two, so this function leaves them alone when pass 0 fails.
  if (!Evaluate_Query(0, text)) return;
  Start_Find_Messages();
  if (!Evaluate_Query(1, text)) return;
  Final_Line("Final Result:");
  if (find.current_result.Live_Count() > 0) {
    Start_Found_List();
  } else {
    Raise_Error(313, "");
  }
}

namespace {

// Calls `test` in each index of the chain (or the one open index) until it
// answers true.
template <class Test>
bool In_Any_Link(Test test) {
  DatabaseState& db = Database();
  // With one index or none there is nothing to switch, and the test runs on what is open.
  if (db.links.size() <= 1) return test();
  const int first_link = db.current_link;
  bool found = false;
  for (int link = 1; link <= static_cast<int>(db.links.size()) && !found && !Aborted(); ++link) {
    Switch_Chain_Link(link);
    found = test();
  }
  // Also reached after a hit or an abort, so the caller gets its own link back.
  Switch_Chain_Link(first_link);
  return found;
}

// True when the vocabulary holds a key that begins with the text.
bool Begins_A_Key(const std::string& start) {
  IndexStore* store = Open_Store();
  if (store == nullptr || start.empty()) return false;
  // The tree answers with the text itself or the next key in order, so looking at this one key is
  // enough: for WALK it may give WALKER, which begins with it, and if it gives WALL no key does.
  const std::optional<TreeNextResult> item = store->trees.Tree_Find_Or_Next(store->vocabulary, start);
  return item && item->key.compare(0, start.size(), start) == 0;
}

}  // namespace

std::string Make_Query_From_Text(const std::string& text) {
  FindState& find = Find();
  const std::vector<Query_Token> tokens = Tokenize_Query_Text(text, false);
  std::vector<std::string> kept, stems;
  for (const Query_Token& token : tokens) {
    std::string word = token.text;
    Normalise_Word(word, kMaxIndexedWordLength);
    // A word stays in if at least one link does not hold it as common.
    if (word.empty() || !In_Any_Link([&] { return !Term_Is_Common(word); })) continue;
    const std::string stem = Stem_Word(word);
    if (std::find(stems.begin(), stems.end(), stem) != stems.end()) continue;
    // Noted before the key is looked for, so a later word with the same stem is passed over
    // whether or not this one is kept.
    stems.push_back(stem);
    const std::string start = Without_Tilde(stem);
    if (In_Any_Link([&] { return Begins_A_Key(start); })) kept.push_back(word);
  }
  std::string query;
  for (const std::string& word : kept) {
    // The separator and the tilde are not counted: 49 characters and a word of 6 make 55 and pass,
    // giving 49 + 4 + 7 = 60, the longest query possible. A word that does not fit is skipped, and
    // a shorter one after it may still go in.
    if (query.size() + word.size() >= kEnglishQueryLimit) continue;
    const std::string term = word.back() == '*' ? word : word + "~";
    query = query.empty() ? term : query + kEnglishSeparator + term;
  }
  find.english_query = query.substr(0, 80);
  return find.english_query;
}

void Perform_English_Query(const std::string& raw) {
  FindState& find = Find();
  const std::uint8_t saved_mode = find.stem_mode;
  // Holds for the whole find, so each way out has to put the saved mode back.
  find.stem_mode = kStemLight;
  Refresh_Shared_Vocabulary();
  find.current_result.Init_Rlist();
  const std::string text = raw.substr(0, 255);
  if (Hidden_Word(text)) {
    find.stem_mode = saved_mode;
    return;
  }
  Start_Find_Messages();
  const std::vector<std::string> words = Split_English_Words(Make_Query_From_Text(text));
  std::vector<bool> active(words.size(), true);
  const std::vector<std::string> ignored = Ignored_English_Words();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string stem = Without_Tilde(Stem_Word(Without_Tilde(words[i])));
    if (std::find(ignored.begin(), ignored.end(), stem) != ignored.end()) active[i] = false;
  }
  find.last_query = text;
  find.filtered = false;
  // Each word's list is fetched once; the rounds below only join these lists anew. An ignored word
  // keeps an empty list and its place, so that the index means the same word in words, active and
  // lists.
  std::vector<Rlist> lists(words.size());
  DatabaseState& db = Database();
  for (std::size_t i = 0; i < words.size() && !Aborted(); ++i) {
    if (!active[i]) continue;
    if (db.links.size() > 1) {
      const int first_link = db.current_link;
      for (int link = 1; link <= static_cast<int>(db.links.size()) && !Aborted(); ++link) {
        Switch_Chain_Link(link);
        Rlist one;
        Evaluate_Term_Text(words[i], one);
        Or_Rlists(lists[i], one);
      }
      Switch_Chain_Link(first_link);
    } else {
      Evaluate_Term_Text(words[i], lists[i]);
    }
  }
  Rlist result;
  // Each round tries all active words, then all but one, and then drops one for good, so the loop
  // ends at the latest with a single word. Words A, B and C are tried as ABC, AB, AC and BC before
  // one of them goes.
  while (!Aborted()) {
    result = Try_Modes(lists, active);
    const auto active_count = std::count(active.begin(), active.end(), true);
    if (result.Live_Count() > 0 || active_count <= 1) break;
    // Leave out each active word in turn, from the last.
    for (std::size_t k = words.size(); k-- > 0 && result.Live_Count() == 0;) {
      if (!active[k]) continue;
      active[k] = false;
      result = Try_Modes(lists, active);
      active[k] = true;
    }
    if (result.Live_Count() > 0 || active_count < 2) break;
    // Drop for good the word whose count lies furthest from the mean.
    double mean = 0;
    for (std::size_t k = 0; k < words.size(); ++k)
      if (active[k]) mean += lists[k].Live_Count();
    // Counts of 10, 20 and 300 have a mean of 110 and lie 100, 90 and 190 from it, so the third
    // word goes.
    mean /= static_cast<double>(active_count);
    std::size_t worst = words.size();
    double distance = -1;
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (!active[k]) continue;
      const double d = std::fabs(lists[k].Live_Count() - mean);
      // Of equal distances the earlier word is taken. With two words left this is always so:
      // counts of 4 and 10 both lie 3 from their mean of 7, and the first word goes.
      if (d > distance) {
        distance = d;
        worst = k;
      }
    }
    if (worst == words.size()) break;
    active[worst] = false;
  }
  // An aborted find may hold a partial join, which must not become the current result.
  if (!Aborted()) {
    Exchange_Rlists(find.current_result, result);
    if (find.current_result.Live_Count() > 0) {
      Found_Document_Operations& found = Found_Documents();
      // Comes before the score range and the final line, so that both describe the references that
      // are left.
      if (found.Restrict_Result) found.Restrict_Result(find.current_result);
      if (found.Compute_Rlist_Score_Range) found.Compute_Rlist_Score_Range(find.current_result);
      Final_Line("Result:");
      Start_Found_List();
      Sort_Found_Documents(8);
    } else {
      Raise_Error(kErrorInterrupted, "Cannot interpret ... please re-word.");
    }
  }
  find.stem_mode = saved_mode;
}

// Expects current_result to be filled already. An empty one still gets its line but, unlike in a
// query, raises no error.
void Present_Stored_Result() {
  FindState& find = Find();
  find.find_open = true;
  Start_Find_Messages();
  Final_Line("Final Result:");
  if (find.current_result.Live_Count() > 0) {
    Found_Document_Operations& found = Found_Documents();
    if (found.Compute_Rlist_Score_Range) found.Compute_Rlist_Score_Range(find.current_result);
    Start_Found_List();
  }
}

void Perform_SCT_Find_Entry(std::int32_t entry, const std::string& extra, bool and_flag) {
  Saved_Criteria_Operations& tree = Saved_Criteria();
  FindState& find = Find();
  Refresh_Shared_Vocabulary();
  if (tree.Ensure_Loaded) tree.Ensure_Loaded();
  const std::int32_t count = tree.Entry_Count ? tree.Entry_Count() : 0;
  if (entry < 1 || entry > count || !tree.Entry) return;
  // The walk puts each entry's constraints in find_filter, so the caller's filter is kept here and
  // put back on both ways out below.
  const Document_Filter saved_filter = find.find_filter;
  const Saved_Criteria_Entry head = tree.Entry(entry);
  auto load_constraints = [&](const Saved_Criteria_Entry& e) {
    // An entry without constraints runs with an empty filter, not with the caller's or the
    // previous entry's.
    find.find_filter = e.has_constraints ? e.constraints : Document_Filter{};
    Reset_Document_Filter_Cache(find.find_filter);
  };
  load_constraints(head);
  if (head.query.empty() && !head.include_children) {
    find.find_filter = saved_filter;
    return;
  }
  Set_Abort_Flag(0);
  find.current_result.Init_Rlist();
  find.english_query.clear();
  find.filtered = false;
  Clear_Document_Filter(find.result_filter);
  Start_Find_Messages();
  Rlist side;
  bool stop = false;
  if (!extra.empty()) {
    // The extra query runs under the head entry's constraints, loaded above. Its result is moved
    // to side, because the entries' queries use current_result too.
    if (Evaluate_Query(0, extra) && Evaluate_Query(1, extra)) Exchange_Rlists(side, find.current_result);
    // An AND with an empty side can only be empty, so the walk is not made.
    if (and_flag && side.Live_Count() == 0) stop = true;
  }
  Rlist accumulator;
  std::int16_t skip_below = -1;  // level under an entry whose children are left out
  for (std::int32_t n = entry; n <= count && !stop && !Aborted(); ++n) {
    const Saved_Criteria_Entry e = n == entry ? head : tree.Entry(n);
    // The entries lie in tree order with the children after their parent, so the first one no
    // deeper than the head ends its subtree.
    if (n > entry && (e.level <= head.level || !head.include_children)) break;
    if (skip_below != -1 && e.level > skip_below) continue;
    // Set before the test for an empty query, so an entry without one still decides about its
    // children. With levels 1, 2, 3, 2 where the first 2 leaves its children out, the 3 is skipped
    // and the second 2 is taken and decides anew.
    skip_below = e.include_children ? -1 : e.level;
    if (e.query.empty()) continue;
    load_constraints(e);
    if (Evaluate_Query(0, e.query) && Evaluate_Query(1, e.query)) {
      Rlist one;
      Exchange_Rlists(one, find.current_result);
      Or_Rlists(accumulator, one);
    }
  }
  Exchange_Rlists(find.current_result, accumulator);
  // The entries' union is the left operand and the extra query the right one, which matters for
  // NOT: the extra query is what is taken away.
  if (!extra.empty() && !stop) Apply_Rlist_Operator(and_flag ? "AND" : "NOT", find.current_result, side);
  if (!Aborted() && !stop) {
    Found_Document_Operations& found = Found_Documents();
    if (found.Compute_Rlist_Score_Range) found.Compute_Rlist_Score_Range(find.current_result);
    Final_Line("Final Result:");
    if (find.current_result.Live_Count() == 0) Raise_Error(313, "");
    else Start_Found_List();
  }
  find.find_filter = saved_filter;
}

}  // namespace brev::engine
