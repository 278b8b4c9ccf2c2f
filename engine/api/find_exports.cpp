// Export shells of the find: each runs inside the export frame and calls the
// workers of the find. Rlist handles given to hosts are numbers of the
// instance's table: an unknown or dropped handle does nothing and reads as an
// empty list, so host input never reaches the list's internal errors.
#include "engine/api/find_exports.h"

#include "engine/frame/export_call.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/frame/clock.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/instances.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"
#include "engine/query/find/sound_alike.h"
#include "engine/query/indexing/date_recognition.h"
#include "engine/readers/frame/tokens.h"
#include "engine/api/api_services.h"

namespace brev::engine {
namespace {

// Runs queries for a host and lets it filter, sort, trim and read the outcome, which lives in one
// shared find state as current_result. A find first closes the one before it, then fills that list
// and a summary. While a result filter is in force, unfiltered_result keeps the whole set, so that
// a new filter or a close can go back to it. Host lists sit beside it under numeric handles, and
// kCurrentResultHandle names the find's own list. The word searches keep their place in a record
// that the host passes back on each call.
constexpr int kFindAttempts = 11;
// Waited between two tries of Perform_Find; 11 tries have at most 10 waits, so a busy index costs
// up to 2000 ms of waiting.
constexpr std::uint16_t kRetryDelayMs = 200;
// Any marker other than 0 makes the prefix search resume after last_word; this value is what it
// leaves there once a search has begun.
constexpr std::uint32_t kPrefixMarker = 2147483647;

// The Rlist exports drop their messages into a buffer of their own.
template <class Work>
auto Rlist_Call(Work work) {
  // Rlist exports have no message parameter, so End_Export_Call gets this local area, which is
  // gone when the call returns.
  char dropped[kMessageAreaSize];
  // Held until the return, so the list work and both ends of the frame run under one lock; being
  // recursive, it can be taken again by the same thread.
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Begin_Export_Call();
  if constexpr (std::is_void_v<decltype(work())>) {
    work();
    End_Export_Call(dropped);
  } else {
    // The result is kept while the frame is closed, since End_Export_Call has to run after the
    // work and before the return. A void result cannot be stored, hence the two branches.
    auto result = work();
    End_Export_Call(dropped);
    return result;
  }
}

// Raises the error itself, so a caller only has to return on false.
bool Database_Selected() {
  if (Database().database_open) return true;
  Raise_Error(kErrorInterrupted, "No database is currently selected");
  return false;
}

// The busy window for the length of an export.
struct Busy_Window {
  // The destructor sets 0 rather than the earlier window, so early returns are covered, but two of
  // these must not be nested.
  explicit Busy_Window(std::int32_t window) { State().busy_window = window; }
  ~Busy_Window() { State().busy_window = 0; }
};

// The current result's counts and whether a filter cut it.
void Fill_Result_Counts(QRB_Record& summary) {
  // Copies the counts one by one and leaves sub_find_documents alone, which Fill_Summary decides
  // on.
  const FindState& find = Find();
  const QRB_Record from = Rlist_Summary(find.current_result);
  summary.references = from.references;
  summary.counter = from.counter;
  summary.documents = from.documents;
  summary.hit_runs = from.hit_runs;
  // Minus one stands for true here. It is set when a filter was used in the find or when the
  // result filter has dropped at least one reference.
  summary.filtered = (find.filtered || find.result_filtered) ? -1 : 0;
}

// With no sub-find set, the second argument decides about sub_find_documents: false writes 0, true
// leaves what the host had in the record.
void Fill_Summary(QRB_Record* summary, bool sub_find_only_when_set) {
  if (summary == nullptr) return;
  Fill_Result_Counts(*summary);
  const FindState& find = Find();
  if (find.sub_find_limit != -1) summary->sub_find_documents = find.sub_find_documents;
  else if (!sub_find_only_when_set) summary->sub_find_documents = 0;
}

void Take_Find_Flags(std::uint8_t flags) {
  // Each switch is set or cleared on every call, so nothing carries over from the last find: flags
  // 9 turns on the ring and wordnet synonyms and turns off stemming. Bit 4 is not taken here;
  // Perform_SCT_Find reads it itself.
  FindState& find = Find();
  find.ring_synonyms = (flags & 1) != 0;
  find.auto_stem = (flags & 2) != 0;
  find.wordnet_synonyms = (flags & 8) != 0;
}

void Start_Find() {
  // Closing comes first because it puts a filtered result back and drops the filter state; once
  // find_open is set for the new find, the old one could no longer be told apart.
  Close_Find_Worker();
  Find().find_open = true;
}

// The list a host handle names; null for an unknown or dropped handle.
Rlist* Host_List(std::int32_t handle) {
  // Looks the handle up without creating an entry, so a number that was never given out adds no
  // list. Callers must test for null.
  FindState& find = Find();
  if (handle == kCurrentResultHandle) {
    // A host list operation may change the current result: its score range stays the find's.
    Settle_Score_Range(find.current_result);
    return &find.current_result;
  }
  const auto it = find.host_lists.find(handle);
  return it == find.host_lists.end() ? nullptr : &it->second;
}

// Keeps the references of documents that pass the result filter.
void Filter_Hits_By_Document() {
  FindState& find = Find();
  Rlist kept;
  // Reads the whole set and not the current result, so a second filter can bring back documents
  // that the first one dropped. An abort ends the loop early and leaves the references kept so
  // far.
  const Rlist& source = find.unfiltered_result;
  for (std::int32_t n = 1; n <= source.Live_Count() && !Aborted(); ++n) {
    const Hit_Reference r = source.At(n);
    if (Test_Document_Filter(r.document, find.result_filter)) kept.Push(r);
    else find.result_filtered = true;
  }
  // The counter belongs to the find and not to the references, so it is carried over by hand.
  kept.counter = source.counter;
  kept.Clear_Rlist_Growable();
  find.current_result = std::move(kept);
}

void Rebuild_Found_List() {
  FindState& find = Find();
  Found_Document_Operations& found = Found_Documents();
  // Frees a list only if an earlier find or filter has allocated one. The reset must come after
  // that, and the score range is then worked out from the new current result.
  if (find.found_list_allocated && found.Free_Found_Document_List) found.Free_Found_Document_List();
  if (found.Reset_Found_Document_List) found.Reset_Found_Document_List();
  find.found_list_allocated = true;
  if (found.Compute_Rlist_Score_Range) found.Compute_Rlist_Score_Range(find.current_result);
}

// Gives one word per call: the first call looks up the pattern itself, later ones go on from the
// word stored in state. The word stays empty, as Word_Search left it, when no further key begins
// with the pattern.
void Word_Search_Prefix(const std::string& pattern, char* word, std::int32_t* count, TWordSearchState& state) {
  DatabaseState& db = Database();
  if (!db.database_open || !db.store->blocks.PoolExists()) return;
  IndexStore& store = *db.store;
  std::string key = pattern;
  Normalise_Word(key, kMaxIndexedWordLength);
  std::optional<TreeNextResult> item;
  if (state.marker == 0) {
    item = store.trees.Tree_Find_Or_Next(store.vocabulary, key);
  } else {
    const std::size_t length = std::min<std::size_t>(state.last_word[0], kMaxIndexedWordLength);
    const std::string last(reinterpret_cast<const char*>(state.last_word + 1), length);
    item = store.trees.Tree_Find_Or_Next(store.vocabulary, last);
    // The lookup lands on the stored word itself if it is still in the vocabulary, and it must be
    // stepped over or it would be given twice. If it has gone, the lookup is already at the next
    // one.
    if (item && item->key == last) item = store.trees.Tree_Next(store.vocabulary);
  }
  state.marker = kPrefixMarker;
  if (!item) return;
  const std::size_t length = std::min<std::size_t>(item->key.size(), kMaxIndexedWordLength);
  // Stored as a length byte followed by the letters, without a zero, even when the key turns out
  // not to match.
  state.last_word[0] = static_cast<std::uint8_t>(length);
  std::memcpy(state.last_word + 1, item->key.data(), length);
  // Keys come in order, so the first one without the prefix ends the search.
  if (item->key.compare(0, key.size(), key) != 0) return;
  std::memcpy(word, item->key.data(), length);
  word[length] = '\0';
  // A data_ref other than -1 counts as one more: field 4 gives 5 with it and 4 without.
  if (count) *count = item->field + (item->data_ref != -1 ? 1 : 0);
}

}  // namespace

void Close_Find_Worker() {
  FindState& find = Find();
  if (!find.find_open) return;
  // The whole result goes back into current_result before the close, and the filtered one, now on
  // the other side of the exchange, is freed. Without this the close would work on the filtered
  // list only.
  if (find.filter_in_force) {
    Exchange_Rlists(find.current_result, find.unfiltered_result);
    find.unfiltered_result.Free_Rlist();
  }
  find.filter_in_force = false;
  Close_Find_Results();
  find.find_open = false;
}

// Ties the find to the rest of the engine in two ways: numbered codes whose parameters are cells
// that may be null, and hooks that the store calls without knowing the find.
void Install_Find_Services() {
  auto get = [](const intptr_t* cell) { return cell ? static_cast<std::int32_t>(*cell) : 0; };
  Register_Multiplex_Code(1, [get](intptr_t* p1, intptr_t*) { Find().common_word_threshold = get(p1); });
  Register_Multiplex_Code(12, [get](intptr_t* p1, intptr_t*) {
    const std::int32_t value = get(p1);
    // Only 0 and 2 keep their value; all others become 1, so 5 gives 1.
    Find().stem_mode = static_cast<std::uint8_t>(value == 0 ? 0 : (value == 2 ? 2 : 1));
  });
  Register_Multiplex_Code(17, [get](intptr_t* p1, intptr_t* p2) {
    const Rlist& result = Find().current_result;
    const std::int32_t document = get(p1);
    // Positions count from 1, so 0 tells the caller that the document has no reference in the
    // result.
    std::int32_t position = 0;
    for (std::int32_t n = 1; n <= result.Live_Count(); ++n) {
      if (result.At(n).document == document) {
        position = n;
        break;
      }
    }
    if (p2) *p2 = position;
  });
  Register_Multiplex_Code(21, [](intptr_t* p1, intptr_t*) {
    // The cell holds the address of a text, of which only the first character is taken.
    if (p1 && *p1) Find().synonym_mark = *reinterpret_cast<const char*>(*p1);
  });
  Register_Multiplex_Code(116, [](intptr_t* p1, intptr_t* p2) {
    // Zero is written before anything can fail, so a text without a recognised date answers 0.
    if (p2) *p2 = 0;
    if (!p1 || !*p1) return;
    const std::string text(Cut_Short(reinterpret_cast<const char*>(*p1)));
    Query_Options options = Current_Query_Options();
    // The tokenizer's own date and number recognition is switched off, because the recogniser
    // below is to judge each token.
    options.date_recognition = false;
    options.number_recognition = false;
    Date_Recogniser recogniser(State().date_order);
    for (const Query_Token& token : Tokenize_Query_Text(text, true, options)) {
      if (!recogniser.Recognise_Date_Word(token.text)) continue;
      const std::string& key = recogniser.Date_Key();
      DateTimeRecord record;
      // The key has the year at 0 to 3, the month at 5 and 6 and the day at 8 and 9, with one
      // character between them that is skipped.
      record.year = static_cast<std::uint16_t>(std::stoi(key.substr(0, 4)));
      record.month = static_cast<std::uint16_t>(std::stoi(key.substr(5, 2)));
      record.day = static_cast<std::uint16_t>(std::stoi(key.substr(8, 2)));
      std::int32_t dos = 0;
      // The DOS format counts years from 1980, so an earlier date cannot be packed. A year outside
      // the range leaves 0, and the search still ends at this first date.
      if (record.year >= 1980 && record.year <= 2099) Pack_Time(record, dos);
      if (p2) *p2 = dos;
      return;
    }
  });
  Register_Multiplex_Code(121, [](intptr_t* p1, intptr_t*) { Find().sub_find_from_all_references = p1 && *p1 != 0; });
  Store_Neighbours().Close_Find = [] { Close_Find_Worker(); };
  Store_Neighbours().Clear_Sub_Find = [] {
    // Clears the set and the limit together, since a limit of -1 is what marks the sub-find as
    // off.
    FindState& find = Find();
    find.sub_find_set.Free_Document_Bit_Set();
    find.sub_find_limit = -1;
  };
  Store_Neighbours().Find_Being_Evaluated = [] { return Find().messages_started && Find().find_open; };
}

}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Prepare_For_Find(char* message_buffer) {
  Export_Call(message_buffer, [] { Prepare_Find(); });
}

extern "C" void Perform_Find(const char* query, uint8_t flags, int32_t window, QRB_Record* summary,
                             char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const Busy_Window busy(window);
    if (!Database_Selected()) return;
    const std::string text(Cut_Short(query ? query : ""));
    for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
      // Cleared before each try, so that the flag read after the query speaks of this try alone.
      Database().store->blocks.index_busy = false;
      Take_Find_Flags(flags);
      Start_Find();
      Perform_Find_Query(text);
      // The last try leaves here even if the index is still busy, so its outcome is what the host
      // gets. Otherwise the loop waits, opens the export call anew and starts the find from the
      // beginning.
      if (!Database().store->blocks.index_busy || attempt == kFindAttempts - 1) break;
      Delay(kRetryDelayMs);
      Begin_Export_Call();
    }
    Fill_Summary(summary, false);
  });
}

extern "C" void Perform_English_Find(const char* text, int32_t window, QRB_Record* summary, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    State().busy_window = 0;
    if (!Database_Selected()) return;
    FindState& find = Find();
    // This export has no flags byte, so the switches are set by hand; otherwise those of the last
    // find would still hold.
    find.ring_synonyms = true;
    find.wordnet_synonyms = false;
    find.auto_stem = false;
    Start_Find();
    Perform_English_Query(std::string(Cut_Short(text ? text : "")));
    const Busy_Window busy(window);
    // The closing message with the result's count is added only for a query that ran to its end.
    if (!Aborted()) {
      Add_Find_Message("Result");
      Set_Find_Message_Count(find.current_result);
    }
    Fill_Summary(summary, false);
  });
}

extern "C" void Perform_SCT_Find(int32_t entry, const char* query, uint8_t flags, int32_t window, QRB_Record* summary,
                                 char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const Busy_Window busy(window);
    if (!Database_Selected()) return;
    Take_Find_Flags(flags);
    Start_Find();
    // Bit 4 goes straight to the entry's query. The summary call below passes true, so with no
    // sub-find the host's sub_find_documents stays as it was.
    Perform_SCT_Find_Entry(entry, std::string(Cut_Short(query ? query : "")), (flags & 4) != 0);
    Fill_Summary(summary, true);
  });
}

extern "C" void Close_Find(char* message_buffer) {
  Export_Call(message_buffer, [] { Close_Find_Worker(); });
}

extern "C" void Set_Sub_Find(int16_t on, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    FindState& find = Find();
    // The old set goes first in both cases, so turning the sub-find on again takes the current
    // result and not a mixture of two.
    find.sub_find_set.Free_Document_Bit_Set();
    find.sub_find_limit = -1;
    if (on == 0) return;
    const Rlist& result = find.current_result;
    std::int32_t bound = result.Get_Rlist_Document(1);
    // Without this switch the limit is the document of the first reference; with it, the highest
    // document. References in documents 9, 4 and 12 give 9 or 12.
    if (find.sub_find_from_all_references)
      for (std::int32_t n = 1; n <= result.Live_Count(); ++n) bound = std::max(bound, result.At(n).document);
    find.sub_find_limit = bound;
    find.sub_find_documents = result.Freed() ? 0 : result.distinct_documents;
    find.sub_find_set.Create_Document_Bit_Set(0, bound);
    for (std::int32_t n = 1; n <= result.Live_Count(); ++n) find.sub_find_set.Set_Document_Bit(result.At(n).document);
  });
}

extern "C" void FileName_Filter(uint8_t flags, TFilterRecord* record, QRB_Record* summary, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (record == nullptr) return;
    FindState& find = Find();
    // The low four bits choose the filter and the high four the direction: 17 sets the result
    // filter and applies it, 16 sets the filter for finds, 1 reads the result filter back into the
    // record.
    const bool apply = (flags & 15) != 0;
    Document_Filter& filter = apply ? find.result_filter : find.find_filter;
    if (flags > 15) {
      Filter_From_Record(*record, filter);
      if (apply) {
        find.result_filtered = false;
        if (filter.active) {
          // The exchange is made only for the first filter. Doing it again would put the already
          // filtered list in the place of the whole set, and the dropped references would be lost.
          if (!find.filter_in_force) Exchange_Rlists(find.unfiltered_result, find.current_result);
          Filter_Hits_By_Document();
          find.filter_in_force = true;
        } else if (find.filter_in_force) {
          // A filter that is no longer active brings the whole set back and frees the filtered
          // list.
          Exchange_Rlists(find.current_result, find.unfiltered_result);
          find.unfiltered_result.Free_Rlist();
          find.filter_in_force = false;
        }
        // The found documents were built from the list before the change, so they are rebuilt
        // before the counts are read.
        Rebuild_Found_List();
        if (summary) Fill_Result_Counts(*summary);
      }
      return;
    }
    Record_From_Filter(filter, *record);
  });
}

extern "C" void Sort_Documents(int32_t key, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // An empty list is left alone, without an error.
    if (Found_Document_Count() > 0) Sort_Found_Documents(key);
  });
}

extern "C" void Sort_Documents_Ex(int32_t key, int32_t window, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const Busy_Window busy(window);
    if (Found_Document_Count() > 0) Sort_Found_Documents(key);
  });
}

extern "C" void Get_Hit_Pointer(int32_t n, int32_t* reference, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const Rlist& result = Find().current_result;
    // A number outside the list raises an error and still writes zeros, so the host never reads an
    // old reference.
    Hit_Reference hit{0, 0, 0};
    if (n >= 1 && n <= result.Live_Count()) hit = result.At(n);
    else Raise_Error(kErrorDetailOnly, "Invalid hit number");
    if (reference) {
      reference[0] = hit.document;
      // Paragraph in the low 16 bits, word in the high 16: paragraph 3 and word 5 give 327683. The
      // host's reference must have room for two numbers.
      reference[1] = static_cast<int32_t>(static_cast<std::uint32_t>(hit.paragraph) | (static_cast<std::uint32_t>(hit.word) << 16));
    }
  });
}

extern "C" void Remove_Document_Record(int32_t n, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Found_Document_Operations& found = Found_Documents();
    const std::int32_t count = Found_Document_Count();
    // The last remaining document cannot be removed, as a count of 1 returns here.
    if (count <= 1 || n < 1 || n > count || !found.Get_Found_Document_Entry || !found.Put_Found_Document_Entry ||
        !found.Set_Found_Document_Count)
      return;
    // Read before the loop below, which writes the next entry over this place.
    const Found_Document_Entry removed = found.Get_Found_Document_Entry(n, false);
    const std::int32_t h = removed.hit_count, f = removed.first_reference;
    for (std::int32_t k = n; k < count; ++k) found.Put_Found_Document_Entry(k, found.Get_Found_Document_Entry(k + 1, false));
    // All entries are checked, not just those after n, because the list may be sorted in another
    // order than the references. With A at 1 to 3, B at 4 to 5 and C at 6 to 9, removing B moves C
    // to 4 to 7.
    for (std::int32_t k = 1; k < count; ++k) {
      Found_Document_Entry entry = found.Get_Found_Document_Entry(k, false);
      if (entry.first_reference >= f) {
        entry.first_reference -= h;
        entry.last_reference -= h;
        found.Put_Found_Document_Entry(k, entry);
      }
    }
    found.Set_Found_Document_Count(count - 1);
    Rlist& result = Find().current_result;
    if (f < 1 || h < 0 || f + h - 1 > result.Live_Count()) return;
    // Closes the gap in the references to match the shifted entries: in that example 6 to 9 move
    // to 4 to 7, and the list is cut from 9 to 7.
    for (std::int32_t k = f; k + h <= result.Live_Count(); ++k) result.At(k) = result.At(k + h);
    result.Truncate(result.Live_Count() - h);
  });
}

extern "C" void Translate_HyperString(char* text, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (text == nullptr) return;
    // The same buffer takes the answer, so it must have room for the whole query and its zero. At
    // most 128 characters are translated, counted after the blanks are trimmed.
    std::string query = Make_Query_From_Text(Trim_Blanks(std::string(Cut_Short(text))).substr(0, 128));
    // A first byte of 0, 1 or 2 is dropped before the query goes to the host.
    if (!query.empty() && static_cast<unsigned char>(query[0]) < 3) query.erase(0, 1);
    std::memcpy(text, query.data(), query.size());
    text[query.size()] = '\0';
  });
}

extern "C" int32_t Lookup_Document_By_Name(const char* name, char* message_buffer) {
  // Declared outside the export frame so that it survives it; 0 is returned for a null name or
  // when the lookup hook is not set.
  std::int32_t number = 0;
  Export_Call(message_buffer, [&] {
    const Found_Document_Operations& found = Found_Documents();
    if (found.Find_Document_By_Name && name) number = found.Find_Document_By_Name(std::string(Cut_Short(name)));
  });
  return number;
}

extern "C" void Set_Rlist_Curfew(int32_t limit, char* message_buffer) {
  // A negative limit counts as 0.
  Export_Call(message_buffer, [&] { Find().curfew = std::max(0, limit); });
}

extern "C" int32_t Rlist_Create() {
  return Rlist_Call([] {
    FindState& find = Find();
    // Handles only go up and are not given out again, so a dropped one cannot come to name a newer
    // list.
    const std::int32_t handle = find.next_handle++;
    find.host_lists[handle].Init_Rlist();
    return handle;
  });
}

extern "C" void Rlist_Empty(int32_t list) {
  Rlist_Call([&] {
    if (list == kCurrentResultHandle) {
      // The find has to be closed first, as that ends a filter and frees the set it kept; only
      // then does the result start anew. Host lists have no such state and are just reset.
      Close_Find_Worker();
      Find().current_result.Init_Rlist();
      return;
    }
    if (Rlist* target = Host_List(list)) target->Reset_Rlist();
  });
}

extern "C" void Rlist_Drop(int32_t list) {
  Rlist_Call([&] {
    // The find's own list is not in the table and cannot be dropped. Erasing an unknown handle has
    // no effect.
    if (list == kCurrentResultHandle) return;
    Find().host_lists.erase(list);
  });
}

extern "C" void Rlist_Get_Entry(int32_t list, int32_t n, Hit_Reference* reference) {
  Rlist_Call([&] {
    const Rlist* source = Host_List(list);
    if (reference) *reference = source ? source->Get(n) : Hit_Reference{0, 0, 0};
  });
}

extern "C" void Rlist_Append_Entry(int32_t list, const Hit_Reference* reference) {
  Rlist_Call([&] {
    Rlist* target = Host_List(list);
    if (target == nullptr || reference == nullptr) return;
    // Growing may have been switched off, as Filter_Hits_By_Document does for its list, so it is
    // switched on before each push.
    target->Set_Rlist_Growable();
    target->Push(*reference);
  });
}

extern "C" int32_t Rlist_Current_Rlist() {
  return Rlist_Call([] {
    FindState& find = Find();
    // Makes sure that the host gets a list it can use: a freed result is set up anew, and the
    // found documents are reset with it so that the two agree.
    if (find.current_result.Freed()) {
      find.current_result.Init_Rlist();
      const Found_Document_Operations& found = Found_Documents();
      if (found.Reset_Found_Document_List) found.Reset_Found_Document_List();
    }
    return kCurrentResultHandle;
  });
}

extern "C" void Rlist_Get_QRB(int32_t list, QRB_Record* summary) {
  Rlist_Call([&] {
    if (summary == nullptr) return;
    Rlist* source = Host_List(list);
    const Found_Document_Operations& found = Found_Documents();
    // The score range is worked out on the list itself, so it comes before the summary is read.
    if (source && found.Compute_Rlist_Score_Range) found.Compute_Rlist_Score_Range(*source);
    // An unknown handle gives the counts of an empty record. Only the fields below are written;
    // the others in the host's record stay.
    const QRB_Record from = source ? Rlist_Summary(*source) : QRB_Record{};
    summary->references = from.references;
    summary->counter = from.counter;
    summary->documents = from.documents;
    summary->hit_runs = from.hit_runs;
    summary->filtered = 0;
    summary->sub_find_documents = 0;
  });
}

extern "C" void Rlist_Oper(const uint8_t* operator_text, int32_t a, int32_t b) {
  Rlist_Call([&] {
    Rlist* left = Host_List(a);
    Rlist* right = Host_List(b);
    // A list cannot be combined with itself, since the operator works on two separate lists.
    if (operator_text == nullptr || left == nullptr || right == nullptr || left == right) return;
    // The operator starts with its length byte, so 3, A, N, D reads as AND; the length is capped
    // for a byte that is too large.
    const std::size_t length = std::min<std::size_t>(operator_text[0], kMaxQueryTokenLength);
    const std::string token(reinterpret_cast<const char*>(operator_text + 1), length);
    Apply_Rlist_Operator(token, *left, *right, true);
  });
}

extern "C" void Rlist_Copy_From_To(int32_t a, int32_t b) {
  Rlist_Call([&] {
    const Rlist* source = Host_List(a);
    Rlist* target = Host_List(b);
    // Appends to the target, whose own references stay. Copying a list to itself is refused, as it
    // would grow while being read.
    if (source && target && source != target) Append_Rlist(*source, *target);
  });
}

extern "C" void Rlist_Exchange(int32_t a, int32_t b) {
  Rlist_Call([&] {
    Rlist* first = Host_List(a);
    Rlist* second = Host_List(b);
    // The handles stay and the contents change places, so each handle then reads what the other
    // one held.
    if (first && second) Exchange_Rlists(*first, *second);
  });
}

// To start a search the host sets the marker to 0, then passes the same state again for each
// further word. The word is emptied first, so an empty word means the end or that nothing could be
// searched.
extern "C" void Word_Search(const char* pattern, int16_t mode, char* word, int32_t* count, TWordSearchState* state,
                            char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (word == nullptr || state == nullptr) return;
    word[0] = '\0';
    if (count) *count = 0;
    const std::string text(Cut_Short(pattern ? pattern : ""));
    if (mode == 0) {
      Word_Search_Prefix(text, word, count, *state);
      return;
    }
    // Sound-alike mode walks the vocabulary by initials and sound-alike keys.
    DatabaseState& db = Database();
    if (!db.database_open || !db.store->blocks.PoolExists()) return;
    IndexStore& store = *db.store;
    if (state->marker == 0) {
      // 64 is the code just before A, so the first step forward lands on A.
      state->letter = 64;
      state->advance = 1;
      state->marker = 1;
      const std::string key = Make_Sound_Alike_Key(text).substr(0, 20);
      // The last_word area is shared: byte 0 and the 20 after it hold the last word given, byte 21
      // and those after it the key of the pattern, which later calls read from here.
      state->last_word[21] = static_cast<std::uint8_t>(key.size());
      std::memcpy(state->last_word + 22, key.data(), key.size());
      state->last_word[0] = 0;
    }
    const std::string pattern_key(reinterpret_cast<const char*>(state->last_word + 22),
                                  std::min<std::size_t>(state->last_word[21], 20));
    // The initials follow the word's spelling; a host that gives no word on
    // later calls has them follow its key.
    const std::string& initials_of = text.empty() ? pattern_key : text;
    while (!Aborted()) {
      if (state->advance) {
        do {
          // Moves to the next letter that a word sounding like the pattern could begin with; past
          // Z, code 90, the search is over.
          ++state->letter;
        } while (state->letter <= 90 && !Sound_Alike_Initials_Match(initials_of, static_cast<char>(state->letter)));
        if (state->letter > 90) return;
        state->first_lookup = 1;
        state->advance = 0;
      }
      const std::string initial(1, static_cast<char>(state->letter));
      std::optional<TreeNextResult> item;
      if (state->first_lookup) {
        item = store.trees.Tree_Find_Or_Next(store.vocabulary, initial);
        state->first_lookup = 0;
      } else {
        const std::string last(reinterpret_cast<const char*>(state->last_word + 1),
                               std::min<std::size_t>(state->last_word[0], 20));
        item = store.trees.Tree_Find_Or_Next(store.vocabulary, last);
        // Steps over the word given by the last call, as in the prefix search.
        if (item && item->key == last) item = store.trees.Tree_Next(store.vocabulary);
      }
      // Walks the words of this letter until one has the pattern's key. Leaving the letter ends
      // the walk too, and the test after it tells the two cases apart.
      while (item && !Aborted() && item->key.rfind(initial, 0) == 0 && Make_Sound_Alike_Key(item->key) != pattern_key)
        item = store.trees.Tree_Next(store.vocabulary);
      if (item && item->key.rfind(initial, 0) == 0) {
        const std::size_t length = std::min<std::size_t>(item->key.size(), 20);
        state->last_word[0] = static_cast<std::uint8_t>(length);
        std::memcpy(state->last_word + 1, item->key.data(), length);
        std::memcpy(word, item->key.data(), length);
        word[length] = '\0';
        if (count) *count = item->field + (item->data_ref != -1 ? 1 : 0);
        return;
      }
      // The letter is used up, so the next round moves to another one.
      state->advance = 1;
    }
  });
}

extern "C" void Get_Chained_Database_List(TChainedDatabase* table, int16_t* count, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const DatabaseState& db = Database();
    if (table) {
      // The host's table must have kMaxChainLinks rows; all are cleared, so unused ones read as
      // zero.
      std::memset(table, 0, sizeof(TChainedDatabase) * kMaxChainLinks);
      for (std::size_t i = 0; i < db.links.size() && i < kMaxChainLinks; ++i) {
        const Chain_Link& link = db.links[i];
        TChainedDatabase& entry = table[i];
        const std::size_t length = std::min<std::size_t>(link.folder.size(), 255);
        // The folder is a length byte and up to 255 characters, without a zero at the end.
        entry.folder[0] = static_cast<std::uint8_t>(length);
        std::memcpy(entry.folder + 1, link.folder.data(), length);
        entry.document_count = link.document_count;
        entry.base = link.base;
        entry.first = link.first;
        entry.last = link.last;
      }
    }
    // Given even when the table is null, so a host can ask for the number of links alone.
    if (count) *count = static_cast<int16_t>(db.links.size());
  });
}
