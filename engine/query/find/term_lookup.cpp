// Term lookup: a term's vocabulary entry and chain, and the vocabulary walks
// of the expansions (the chains are read by posting_chain_reader).
#include "engine/query/find/term_lookup.h"

#include <cmath>
#include <cstdio>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_header.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/expansion_merge.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/find/posting_chain_reader.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"
#include "engine/query/find/stemmer.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {
namespace {

// The empty string comes first so that the bare word is looked up along with its prefixed forms.
constexpr const char* kPrefixes[] = {"",    "ANTI", "BE",  "CONTRA", "DE",    "DIS",   "EN",    "EX",
                                     "EXTRA", "HYPER", "IL", "IM",    "IN",    "INTER", "IR",    "MAL",
                                     "META", "MIS",  "NON", "OUT",    "POST",  "PRE",   "PRO",   "RE",
                                     "SUB",  "SUPER", "TRANS", "UN",  "UNDER", "UNI"};

void Add_Term_Message(const std::string& term) {
  if (!Find().suppress_messages) Add_Find_Message(term.rfind("\"#", 0) == 0 ? Format_Number_For_Message(term) : term);
}

void Set_Term_Message_Count(const Rlist& list) {
  if (!Find().suppress_messages) Set_Find_Message_Count(list);
}

bool Key_Has_Digit(const std::string& key) {
  for (char c : key)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// Accepts an optional minus sign and digits, 18 characters at most, so std::stoll cannot overflow.
// "-" alone, "+5" and "12A" are refused, and value is then left as it was.
bool Reads_As_Integer(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  value = std::stoll(text);
  return true;
}

// Tests the length and the two hyphens only, as in 2024-05-17; the other characters are not
// checked.
bool Is_Date_Key(const std::string& key) { return key.size() >= 8 && key[4] == '-' && key[7] == '-'; }

// The expansion's gathering of one key's chain into batch or overflow.
struct Expansion {
  // The caller owns the three lists, which must outlive this object. Chains collect in batch; when
  // it would grow past kExpansionBatchLimit it goes to into_result, which ORs into result. One
  // scope serves all the chains of the expansion.
  Expansion(Rlist& result, Rlist& batch, Rlist& overflow, bool remove_duplicates)
      : result(result), batch(batch), overflow(overflow), remove_duplicates(remove_duplicates), into_result(result) {}

  Rlist& result;
  Rlist& batch;
  Rlist& overflow;
  bool remove_duplicates;
  bool matched = false;
  Deferred_Or into_result;
  Chain_Read_Scope scope;

  void Merge_Batch() {
    into_result.Or_Batch(batch, remove_duplicates);
    batch.Init_Rlist();
  }

  // Reads straight into batch when the stated frequency fits, else into overflow to learn the real
  // size. If the limit were 1000 and batch held 900, a frequency of 99 would go straight in (900 +
  // 99 + 1). A frequency of 200 goes through overflow: 80 live references still join batch (980),
  // while 150 make batch merge first and then start the next one.
  void Gather(const std::string& key, std::int32_t block, std::int32_t frequency) {
    // Set for a matching key even if its chain adds no reference, so the "no match" lines in
    // Expand depend on keys, not on documents.
    matched = true;
    // The identity before the first chain of the expansion is read, whichever chains are kept.
    if (IndexStore* store = Open_Store(); store != nullptr && Posting_Chains().Limit() != 0) scope.Take_Identity(*store);
    const bool suppressed = Find().suppress_messages;
    if (!(suppressed && block == -1)) Add_Term_Message(key);
    const std::int32_t before = batch.hit_runs;
    if (batch.Live_Count() + frequency + 1 <= kExpansionBatchLimit) {
      Read_Chain(block, frequency, batch, key, nullptr, scope);
      // The line counts this key's hit runs only.
      if (!Find().suppress_messages) Set_Find_Message_Count(batch.common ? -1 : (batch.Freed() ? 0 : batch.hit_runs - before));
      return;
    }
    overflow.Init_Rlist();
    Read_Chain(block, frequency, overflow, key, nullptr, scope);
    Set_Term_Message_Count(overflow);
    if (batch.Live_Count() + overflow.Live_Count() <= kExpansionBatchLimit) {
      Append_Rlist(overflow, batch);
      batch.Set_Rlist_Growable();
      return;
    }
    Merge_Batch();
    if (overflow.Live_Count() < kExpansionBatchLimit) {
      Append_Rlist(overflow, batch);
      batch.Set_Rlist_Growable();
    } else {
      // A chain that fills a batch by itself is ORed on its own instead of being copied into
      // batch.
      into_result.Or(overflow);
    }
    overflow.Init_Rlist();
  }
};

}  // namespace

std::string Format_Number_For_Message(const std::string& key) {
  std::string text = key;
  Strip_Token_Quotes(text);
  if (text.rfind('#', 0) == 0) text.erase(0, 1);
  char* end = nullptr;
  long double value = std::strtold(text.c_str(), &end);
  // Text left over after the number, or no text at all, cannot be shown as a value.
  if (text.empty() || end != text.c_str() + text.size()) return "#?";
  // Negative keys hold the value plus 1e9 behind the minus sign: "#-999999995" becomes
  // -(1000000000 - 999999995) and shows as "#-5". The limits below are tested on the value after
  // this step, so "#-1" turns into -999999999 and shows as "#-Max".
  if (text[0] == '-') value = -(1000000000.0L - (-value));  // "#-" + (value + 1e9)
  if (value >= 9999999999.0L) return "#Max";
  if (value <= -999999999.0L) return "#-Max";
  char shown[64];
  std::snprintf(shown, sizeof shown, "#%.17Lg", value);
  return shown;
}

// A common word is in the vocabulary with block -1 in place of a chain. The term is normalised
// first, as in Lookup_Term, so that both search for the same key; without an open store the answer
// is false.
bool Term_Is_Common(const std::string& term) {
  IndexStore* store = Open_Store();
  if (store == nullptr) return false;
  std::string key = term;
  Normalise_Word(key, kMaxIndexedWordLength);
  std::int32_t block = 0, field = 0;
  store->trees.Tree_Find(store->vocabulary, key, block, field);
  return store->trees.tree_found && block == -1;
}

void Read_Term_Chain(std::int32_t first_block, std::int32_t frequency, Rlist& result, const std::string& term,
                     Term_Narrowing* narrowing) {
  Chain_Read_Scope scope;
  Read_Chain(first_block, frequency, result, term, narrowing, scope);
}

// The message line is added before the search, so a term that is not found still shows, with the
// count of whatever result holds. Number terms are shown from raw, since Add_Term_Message knows
// them by their leading quote and #.
void Lookup_Term(const std::string& raw, Rlist& result, Term_Narrowing* narrowing) {
  std::string term = raw;
  Normalise_Word(term, kMaxIndexedWordLength);
  Add_Term_Message(raw.rfind("\"#", 0) == 0 ? raw : term);
  const bool all_digits = !term.empty() && Is_All_Digits(term);
  IndexStore* store = Open_Store();
  // With numbers_common set, a term of digits alone counts as common without a search of the
  // vocabulary.
  if (all_digits && Config().numbers_common) {
    result.common = true;
  } else if (store != nullptr && !term.empty()) {
    std::int32_t block = 0, field = 0;
    store->trees.Tree_Find(store->vocabulary, term, block, field);
    if (store->trees.tree_found) Read_Term_Chain(block, field, result, term, narrowing);
  }
  // A narrowed read may leave only part of the chain in result; when the count of the whole chain
  // is known, the message shows that one.
  if (narrowing != nullptr && narrowing->whole_hit_runs >= 0) {
    if (!Find().suppress_messages) Set_Find_Message_Count(narrowing->whole_hit_runs);
  } else {
    Set_Term_Message_Count(result);
  }
  if (result.Live_Count() > 0) result.common = false;
}

namespace {

std::string Common_Prefix(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return a.substr(0, n);
}

// A key shorter than the prefix does not match, because compare clamps the length; an empty prefix
// matches every key.
bool Starts_With(const std::string& key, const std::string& prefix) { return key.compare(0, prefix.size(), prefix) == 0; }

// Visits the vocabulary from the first key at or after `start`; `visit`
// returns false to end the walk.
template <class Visit>
void Walk_Keys(const std::string& start, Visit visit) {
  IndexStore* store = Open_Store();
  if (store == nullptr) return;
  std::optional<TreeNextResult> item = store->trees.Tree_Find_Or_Next(store->vocabulary, start);
  while (item && !Aborted()) {
    Send_Busy_Beat();
    if (!visit(*item)) break;
    // Tree_Next is given no key and goes on from the tree's own position, so a visitor must not
    // search the vocabulary itself.
    item = store->trees.Tree_Next(store->vocabulary);
  }
}

void Walk_Range(const std::string& lower, const std::string& upper, Expansion& expansion) {
  std::int64_t low = 0, high = 0;
  // Integers are compared by value because key order is no help: "10" sorts before "9". For 9 TO
  // 12 the walk therefore passes through all keys that begin with a digit. One such as "12A" is
  // skipped without ending the walk.
  if (Reads_As_Integer(lower, low) && Reads_As_Integer(upper, high)) {
    Walk_Keys("0", [&](const TreeNextResult& item) {
      if (item.key.empty() || item.key[0] < '0' || item.key[0] > '9') return false;
      std::int64_t value = 0;
      if (Reads_As_Integer(item.key, value) && value >= low && value <= high)
        expansion.Gather(item.key, item.data_ref, item.field);
      return true;
    });
    return;
  }
  const bool dates = lower.size() == 10 && Is_Date_Key(lower) && Is_Date_Key(upper);
  // For number keys the walk starts at the shared beginning, "#1" for "#125" and "#130"; keys
  // below the lower bound are dropped by the inside test.
  const std::string start = lower.rfind('#', 0) == 0 ? Common_Prefix(lower, upper) : lower;
  Walk_Keys(start, [&](const TreeNextResult& item) {
    // A key that extends the upper bound sorts after it but does not end the walk; the inside test
    // still keeps it out.
    if (Compare_Keys(item.key, upper) > 0 && !Starts_With(item.key, upper)) return false;
    const bool inside = Compare_Keys(lower, item.key) <= 0 && Compare_Keys(item.key, upper) <= 0;
    // Bounds of equal length take only keys of that length: A10 TO A20 leaves out A150, although
    // it sorts between them.
    const bool same_length = lower.size() != upper.size() || item.key.size() == lower.size();
    if (inside && same_length && Key_Has_Digit(item.key) && (!dates || Is_Date_Key(item.key)))
      expansion.Gather(item.key, item.data_ref, item.field);
    return true;
  });
}

void Walk_Substring(const std::string& inner, Expansion& expansion) {
  // A substring can occur in any key, so no key ends this walk early and its cost grows with the
  // vocabulary.
  Walk_Keys("$", [&](const TreeNextResult& item) {
    if (item.key.find(inner) != std::string::npos) expansion.Gather(item.key, item.data_ref, item.field);
    return true;
  });
}

}  // namespace

namespace {

// Expand_Term; when `finishing`, the last batch joins the merges that wait
// where Finish_Expansion would OR it into the result after them.
void Expand(const std::string& raw, char mode, Rlist& result, const std::string& upper, const std::string& lower,
            bool remove_duplicates, Rlist& batch, Rlist& overflow, bool finishing) {
  Expansion expansion{result, batch, overflow, remove_duplicates};
  batch.Set_Rlist_Growable();
  result.expanded = true;
  // A lower bound selects the range walk, and raw and mode then play no part. This branch reports
  // nothing when no key matches; Evaluate_Range does that for its own calls.
  if (!lower.empty()) {
    Walk_Range(lower, upper, expansion);
  } else if (raw.size() > 2 && raw.front() == '*' && raw.back() == '*' &&
             raw.find('*', 1) == raw.size() - 1) {
    std::string inner = raw.substr(1, raw.size() - 2);
    Normalise_Word(inner, kMaxIndexedWordLength);
    Walk_Substring(inner, expansion);
    if (!expansion.matched) {
      Add_Term_Message(raw);
      Set_Find_Message_Count(0);
    }
  } else {
    std::string prefix, suffix;
    // A star overrides the given mode: COM*TION gives the prefix COM and the suffix TION. Without
    // a star the last character is taken as the operator and dropped, so "RUN!" in mode '*' finds
    // the keys that begin with RUN.
    const std::size_t star = raw.find('*');
    if (star != std::string::npos) {
      prefix = raw.substr(0, star);
      suffix = raw.substr(raw.rfind('*') + 1);
      mode = '*';
    } else {
      prefix = raw.substr(0, raw.empty() ? 0 : raw.size() - 1);
    }
    Normalise_Word(prefix, kMaxIndexedWordLength);
    Normalise_Word(suffix, kMaxIndexedWordLength);
    std::string stem;
    if (mode == '~') {
      stem = Stem_Word(prefix);
      // The walk starts at the stem, not at the word, so that shorter forms sorting before the
      // word are met too.
      prefix = stem;
    }
    const std::string start = prefix.empty() ? std::string(1, '\x03') : prefix;
    Walk_Keys(start, [&](const TreeNextResult& item) {
      // Keys come in order, so the first one without the prefix ends the walk.
      if (!Starts_With(item.key, prefix)) return false;
      bool match = false;
      if (mode == '~') match = Stem_Word(item.key) == stem;
      else if (mode == '*') match = suffix.empty() || (item.key.size() >= suffix.size() &&
                                                         item.key.compare(item.key.size() - suffix.size(), suffix.size(), suffix) == 0);
      else match = item.key == prefix;
      if (match) expansion.Gather(item.key, item.data_ref, item.field);
      // In the other modes one key at most can be equal to the prefix, so the walk stops after its
      // first visit.
      return mode == '~' || mode == '*';
    });
    if (!expansion.matched && !Find().suppress_messages) {
      Add_Term_Message(raw);
      Set_Find_Message_Count(0);
    }
  }
  if (finishing) expansion.into_result.Take_Last_Batch(batch, remove_duplicates);
  // The waiting merges must be carried out before result is counted below or used by the caller.
  expansion.into_result.Resolve();
  // The common mark passes to result only when neither list holds a reference.
  if (batch.Live_Count() == 0 && result.Live_Count() == 0) result.common = batch.common;
}

}  // namespace

// Leaves the last batch unmerged in batch, so the caller must end with Finish_Expansion, or
// references are missing from result.
void Expand_Term(const std::string& raw, char mode, Rlist& result, const std::string& upper, const std::string& lower,
                 bool remove_duplicates, Rlist& batch, Rlist& overflow) {
  Expand(raw, mode, result, upper, lower, remove_duplicates, batch, overflow, false);
}

void Evaluate_Expansion(const std::string& term, char mode, Rlist& result, const std::string& upper,
                        const std::string& lower, bool remove_duplicates) {
  Rlist batch, overflow;
  Expand(term, mode, result, upper, lower, remove_duplicates, batch, overflow, true);
  Finish_Expansion(result, batch, overflow, remove_duplicates);
}

void Finish_Expansion(Rlist& result, Rlist& batch, Rlist& overflow, bool remove_duplicates) {
  if (batch.Live_Count() > 0) {
    // The batch holds one chain after another, so its references are out of order where keys share
    // documents; sorting has to come before duplicates are removed and the lists are merged.
    Sort_Rlist(batch);
    if (remove_duplicates) Remove_Duplicate_References(batch);
    if (result.Live_Count() == 0) {
      // The exchange swaps the flags along with the references, so result's own expanded mark is
      // saved and put back.
      const bool expanded = result.expanded;
      Exchange_Rlists(result, batch);
      result.expanded = expanded;
    } else {
      Or_Rlists(result, batch);
    }
  }
  batch.Free_Rlist();
  overflow.Free_Rlist();
  if (result.Live_Count() > 0) result.common = false;
  result.Clear_Rlist_Growable();
}

void Evaluate_Range(const std::string& raw_lower, const std::string& raw_upper, Rlist& result) {
  FindState& find = Find();
  const bool numbers = raw_lower.rfind("\"#", 0) == 0;
  // The bounds still carry their opening quote here, so the hyphens of "2024-05-17 stand at 5 and
  // 8, one further than in Is_Date_Key.
  const auto date_bound = [](const std::string& b) { return b.size() >= 9 && b[5] == '-' && b[8] == '-'; };
  std::string lower = raw_lower, upper = raw_upper;
  if (numbers || (date_bound(lower) && date_bound(upper))) {
    Strip_Token_Quotes(lower);
    Strip_Token_Quotes(upper);
  } else {
    Normalise_Word(lower, kMaxIndexedWordLength);
    Normalise_Word(upper, kMaxIndexedWordLength);
  }
  const std::string line =
      numbers ? Format_Number_For_Message(lower) + " TO " + Format_Number_For_Message(upper) : lower + " TO " + upper;
  // The old setting is kept and restored, not just cleared, because a caller may have suppressed
  // messages already. The keys of the range thus add no lines of their own.
  const bool suppressed = find.suppress_messages;
  find.suppress_messages = true;
  Evaluate_Expansion(lower, '*', result, upper, lower, false);
  find.suppress_messages = suppressed;
  if (numbers || result.Live_Count() == 0) {
    Add_Term_Message(line);
    Set_Term_Message_Count(result);
  }
}

// The first character of term is the operator and is dropped; term must not be empty, since
// substr(1) would throw. For the rest LOCK the words tried are LOCK, ANTILOCK, BELOCK and so on,
// each ORed into result. An abort keeps what was found so far and still restores the message
// setting.
void Evaluate_Prefixed_Term(const std::string& term, Rlist& result) {
  FindState& find = Find();
  const std::string rest = term.substr(1);
  const bool suppressed = find.suppress_messages;
  find.suppress_messages = true;
  for (const char* prefix : kPrefixes) {
    if (Aborted()) break;
    Rlist one;
    const std::string word = prefix + rest;
    // The rest may carry an operator of its own, in which case each prefixed word is expanded
    // instead of looked up.
    if (word.find('*') != std::string::npos || (!word.empty() && (word.back() == '~' || word.back() == '!'))) {
      Evaluate_Expansion(word, word.back() == '~' ? '~' : '*', one, "", "", false);
    } else {
      Lookup_Term(word, one);
    }
    Or_Rlists(result, one);
  }
  find.suppress_messages = suppressed;
  if (result.Live_Count() == 0) {
    Add_Term_Message(term);
    Set_Find_Message_Count(0);
  }
}

void All_Documents(Rlist& result) {
  Add_Term_Message("*");
  IndexStore* store = Open_Store();
  result.Set_Rlist_Growable();
  if (store != nullptr) {
    result.counter = 1;
    FindState& find = Find();
    Document_Filter settings_filter = Filter_From_Settings(Settings().filter);
    const Link_Range link = Current_Link(*store);
    // When the header counts as many documents as the link has record numbers, none is unused and
    // the catalogue need not be read for each one.
    const bool every_record_used = store->blocks.Header().document_count == link.documents;
    // Runs from the highest record down, so the references are appended in descending document
    // order and no sort follows.
    for (std::int32_t n = link.documents; n >= 1 && !Aborted(); --n) {
      if (!every_record_used) {
        TDocumentRecord record{};
        if (!store->catalogue.Read(n, record) || record.name[0] == 0) continue;
      }
      // Record numbers count from 1 within the link; with a base of 1000, record 5 is document
      // 1005.
      const std::int32_t document = n + link.base;
      const Hit_Reference reference{document, 1, 1};
      if (!Passes_Restrictions(document, reference, find, settings_filter)) continue;
      if (!Append_Reference(result, reference)) break;
    }
  }
  result.Clear_Rlist_Growable();
  Set_Term_Message_Count(result);
}

}  // namespace brev::engine
