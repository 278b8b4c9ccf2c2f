// The synonyms of one term: the rings that hold it (the matched word, then
// its ring backwards, then the next ring that holds it), then the WordNet
// words; and their evaluation into one reference list.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "engine/frame/case_tables.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/errors.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/query_evaluation.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/stemmer.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/find/term_lookup.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {
namespace {

using Plain_Letter_Table = std::array<std::uint8_t, 256>;

// Where the ring words stand, so that a plain word's scan visits only the
// entries that can match it: entries of ASCII letters alone (plain under the
// character classes it was built with) chained by the hash of their
// upper-cased text, each chain in store order, and every other entry
// (patterns, stems, phrases, other characters) in `others`, in store order.
// Built again when the store's words or the classes change: flat arrays, so
// that the first lookup after an open costs one pass over the store.
struct Ring_Word_Index {
  static constexpr std::uint32_t kEnd = UINT32_MAX;
  bool built = false;
  std::uint64_t revision = 0;
  Character_Class_Table classes{};
  bool double_byte = false;
  std::vector<std::uint32_t> heads;   // first plain entry of each bucket (hash & mask)
  std::vector<std::uint32_t> next;    // the bucket's next plain entry after entry i
  std::vector<std::uint32_t> hashes;  // hash of plain entry i
  std::uint32_t mask = 0;
  Plain_Letter_Table letters{};
  std::vector<std::size_t> others;
};

struct SynonymLookup : StatePart<SynonymLookup> {
  std::size_t matched = 0;  // index of the matched entry
  std::int32_t walk = 0;    // position of the next ring word
  bool ring_active = false;
  std::vector<std::string> wordnet;
  std::size_t wordnet_next = 0;
  bool list_active = false;
  bool multi_word = false;
  std::string term;  // the prepared term of the ring search
  bool expanding = false;
  Ring_Word_Index index;
};

SynonymLookup& Lookup() { return State().Part<SynonymLookup>(); }

struct Pattern {
  std::string head, tail;
  bool star = false;
};

// Trailing "!", "*" and "~" go (a trailing "*" still makes a pattern), and
// so does every character that is neither a word character nor a blank;
// a "*" splits the rest into head and tail.
Pattern Split_Synonym_Pattern(const std::string& text) {
  const Character_Class_Table& classes = Current_Word_Rules().classes;
  const bool double_byte = Is_Double_Byte_Language(State().language);
  Pattern pattern;
  std::string cleaned;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '*') {
      pattern.star = true;
      cleaned += '*';
    } else if (classes[c] == 2 || c == ' ') {
      cleaned += static_cast<char>(c);
    } else if (double_byte && c >= 129 && i + 1 < text.size()) {
      cleaned += static_cast<char>(c);
      cleaned += text[++i];
    }
  }
  while (!cleaned.empty() && (cleaned.back() == '*' || cleaned.back() == '!' || cleaned.back() == '~')) cleaned.pop_back();
  cleaned = Upper_Case_String(cleaned);
  const std::size_t star = cleaned.find('*');
  pattern.head = cleaned.substr(0, star);
  if (star != std::string::npos) pattern.tail = cleaned.substr(star + 1);
  return pattern;
}

bool Ends_With(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Without_Last(const std::string& text, std::size_t n) { return text.substr(0, text.size() - std::min(n, text.size())); }

// The term of a ring search: a trailing "~" makes it its stem.
std::string Prepared_Term(const std::string& term) {
  if (!term.empty() && term.back() == '~') return Stem_Word(Upper_Case_String(Without_Last(term, 1)));
  return term;
}

// The first letter an entry's pattern can begin with, when its first byte is
// a word character of a single-byte language (else 0: no quick answer).
char Leading_Letter(const std::string& text, const Character_Class_Table& classes, bool double_byte) {
  if (text.empty() || double_byte || classes[static_cast<unsigned char>(text[0])] != 2) return 0;
  return static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(text[0])));
}

// Per byte: its ASCII upper case when it is a letter a-z or A-Z and a word
// character under the classes, else 0. A word of such letters alone compares
// with another by its ASCII upper case whatever the language.
Plain_Letter_Table Plain_Letters(const Character_Class_Table& classes) {
  Plain_Letter_Table letters{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    if (classes[static_cast<std::size_t>(c)] == 2) letters[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    if (classes[static_cast<std::size_t>(c + 32)] == 2) letters[static_cast<std::size_t>(c + 32)] = static_cast<std::uint8_t>(c);
  }
  return letters;
}

// True for a word of plain letters alone, with the hash of its upper case.
bool Plain_Letter_Hash(const std::string& text, const Plain_Letter_Table& letters, std::uint32_t& hash) {
  if (text.empty()) return false;
  std::uint32_t h = 2166136261u;
  for (const char c : text) {
    const std::uint8_t upper = letters[static_cast<std::uint8_t>(c)];
    if (upper == 0) return false;
    h = (h ^ upper) * 16777619u;
  }
  hash = h;
  return true;
}

const Ring_Word_Index& Current_Ring_Word_Index(const Character_Class_Table& classes, bool double_byte) {
  const Synonym_Store& store = Synonyms();
  Ring_Word_Index& index = Lookup().index;
  if (index.built && index.revision == store.revision && index.classes == classes && index.double_byte == double_byte)
    return index;
  const std::size_t count = store.items.size();
  std::size_t buckets = 16;
  while (buckets < 2 * count) buckets *= 2;
  index.built = true;
  index.revision = store.revision;
  index.classes = classes;
  index.double_byte = double_byte;
  index.mask = static_cast<std::uint32_t>(buckets - 1);
  index.letters = Plain_Letters(classes);
  index.heads.assign(buckets, Ring_Word_Index::kEnd);
  index.next.assign(count, Ring_Word_Index::kEnd);
  index.hashes.assign(count, 0);
  index.others.clear();
  // From the last entry back, each plain entry put in front of its chain:
  // the chains run in store order.
  for (std::size_t i = count; i-- > 0;) {
    std::uint32_t hash = 0;
    if (!Plain_Letter_Hash(store.items[i].word, index.letters, hash)) {
      index.others.push_back(i);
      continue;
    }
    std::uint32_t& head = index.heads[hash & index.mask];
    index.hashes[i] = hash;
    index.next[i] = head;
    head = static_cast<std::uint32_t>(i);
  }
  std::reverse(index.others.begin(), index.others.end());
  return index;
}

bool Scan_Rings(std::size_t from, const std::string& term, std::size_t& found) {
  const Synonym_Store& store = Synonyms();
  SynonymLookup& lookup = Lookup();
  const Character_Class_Table& classes = Current_Word_Rules().classes;
  const bool double_byte = Is_Double_Byte_Language(State().language);
  // Entries whose first letter differs from the term's cannot match it
  // (unless they match by stem): most of a large store is passed over
  // without taking its patterns apart.
  const char term_letter = Leading_Letter(term, classes, double_byte);
  // A plain word (word characters only) matches a plain entry exactly when
  // both are equal but for case: no pattern needs taking apart.
  const auto plain = [&](const std::string& text) {
    return !double_byte && !text.empty() &&
           std::all_of(text.begin(), text.end(), [&](char c) { return classes[static_cast<unsigned char>(c)] == 2; });
  };
  const bool plain_term = plain(term);
  const auto matches = [&](std::size_t i) {
    const std::string& entry = store.items[i].word;
    if (term_letter != 0 && !entry.empty() && entry.back() != '~') {
      const char entry_letter = Leading_Letter(entry, classes, double_byte);
      if (entry_letter != 0 && entry_letter != term_letter) return false;
    }
    if (plain_term && plain(entry))
      return entry.size() == term.size() &&
             std::equal(entry.begin(), entry.end(), term.begin(), [](char a, char b) {
               return Upper_Case_Char(static_cast<std::uint8_t>(a)) == Upper_Case_Char(static_cast<std::uint8_t>(b));
             });
    return Synonym_Entry_Matches(entry, term, lookup.multi_word);
  };
  const Ring_Word_Index* index = double_byte ? nullptr : &Current_Ring_Word_Index(classes, double_byte);
  std::uint32_t hash = 0;
  if (index != nullptr && Plain_Letter_Hash(term, index->letters, hash)) {
    // Only the entries of the same word and those that are no plain word
    // can match: the term's chain (its word's entries, and any other word
    // of the same hash, which the match turns down) and the others, merged
    // in store order. same_word: the next entry of the chain from `at` on
    // that lies at or after `from` and has the term's hash.
    const auto same_word = [&](std::uint32_t at) {
      while (at != Ring_Word_Index::kEnd && (at < from || index->hashes[at] != hash)) at = index->next[at];
      return at;
    };
    std::uint32_t w = same_word(index->heads[hash & index->mask]);
    auto o = std::lower_bound(index->others.begin(), index->others.end(), from);
    while (w != Ring_Word_Index::kEnd || o != index->others.end()) {
      const bool take_word = o == index->others.end() || (w != Ring_Word_Index::kEnd && w < *o);
      const std::size_t i = take_word ? w : *o++;
      if (take_word) w = same_word(index->next[w]);
      if (matches(i)) {
        found = i;
        return true;
      }
    }
    return false;
  }
  for (std::size_t i = from; i < store.items.size(); ++i) {
    if (matches(i)) {
      found = i;
      return true;
    }
  }
  return false;
}

bool Find_Ring_Synonyms(const std::string& term, std::string& first) {
  SynonymLookup& lookup = Lookup();
  lookup.multi_word = false;
  lookup.ring_active = false;
  const Synonym_Store& store = Synonyms();
  if (store.items.empty()) return false;
  for (const std::string& wanted : {Prepared_Term(term), term.empty() || term.back() != '~' ? std::string() : Without_Last(term, 1)}) {
    if (wanted.empty()) continue;
    std::size_t found = 0;
    if (!Scan_Rings(0, wanted, found)) continue;
    lookup.term = wanted;
    lookup.matched = found;
    lookup.walk = store.items[found].previous;
    lookup.ring_active = true;
    first = store.items[found].word;
    return true;
  }
  return false;
}

bool Next_Ring_Synonym(std::string& synonym) {
  SynonymLookup& lookup = Lookup();
  const Synonym_Store& store = Synonyms();
  for (std::size_t steps = 0; lookup.ring_active && steps <= store.items.size() + 1; ++steps) {
    const Synonym_Item* item = Get_Synonym_Entry(lookup.walk);
    if (item == nullptr || lookup.walk == Synonym_Position(lookup.matched)) {
      std::size_t found = 0;
      if (!Scan_Rings(lookup.matched + 1, lookup.term, found)) break;
      lookup.matched = found;
      lookup.walk = store.items[found].previous;
      continue;
    }
    synonym = item->word;
    lookup.walk = item->previous;
    return true;
  }
  lookup.ring_active = false;
  return false;
}

// The words of one synonym as a term each, joined as a phrase.
void Evaluate_Synonym_Phrase(const std::vector<Query_Token>& tokens, const std::string& synonym, Rlist& result) {
  FindState& find = Find();
  const std::uint16_t saved = find.word_position_filter;
  Rlist phrase;
  for (std::size_t k = 0; k < tokens.size() && !Aborted(); ++k) {
    Rlist word;
    Evaluate_Term_Text(tokens[k].text, word);
    if (k == 0) {
      Exchange_Rlists(phrase, word);
    } else {
      Apply_Rlist_Operator("|", phrase, word);
    }
    if (find.word_position_filter != 0) ++find.word_position_filter;
  }
  find.word_position_filter = saved;
  if (phrase.Live_Count() > 0) {
    const bool suppressed = find.suppress_messages;
    find.suppress_messages = false;
    Add_Find_Message(Upper_Case_String(synonym));
    Set_Find_Message_Count(phrase);
    find.suppress_messages = suppressed;
  }
  Or_Rlists(result, phrase);
}

}  // namespace

bool Synonym_Entry_Matches(const std::string& entry, const std::string& term, bool& multi_word) {
  if (!entry.empty() && entry.back() == '-') return false;
  const Pattern e = Split_Synonym_Pattern(entry);
  const Pattern t = Split_Synonym_Pattern(term);
  if (!entry.empty() && entry.back() == '~') return !t.head.empty() && Stem_Word(t.head) == Stem_Word(e.head);
  if (e.head.rfind(t.head + " ", 0) == 0) multi_word = true;
  if (t.head.size() < e.head.size()) return false;
  if (!e.star && !t.star) return t.head == e.head;
  if (e.star && !t.star) {
    const std::string whole = t.head;
    return Without_Last(whole, e.tail.size()).rfind(e.head, 0) == 0 && Ends_With(whole, e.tail);
  }
  return t.head.rfind(e.head, 0) == 0 && Ends_With(t.tail, e.tail);
}

bool Find_Synonyms(const std::string& term, std::string& first) {
  const FindState& find = Find();
  SynonymLookup& lookup = Lookup();
  lookup.list_active = false;
  lookup.ring_active = false;
  lookup.multi_word = false;
  bool ring_found = false;
  if (find.ring_synonyms) ring_found = Find_Ring_Synonyms(term.substr(0, kSynonymWordMax), first);
  if (find.wordnet_synonyms) {
    std::string word = term;
    if (!word.empty() && word.back() == '~') word = Stem_Word(Upper_Case_String(Without_Last(word, 1)));
    lookup.wordnet = WordNet_Synonyms(word);
    if (lookup.wordnet.size() > 1) {
      lookup.list_active = true;
      lookup.wordnet_next = 0;
      if (!ring_found) {
        first = lookup.wordnet[0];
        lookup.wordnet_next = 1;
      }
      lookup.multi_word = true;
    }
  }
  return ring_found || lookup.list_active;
}

bool Next_Synonym(std::string& synonym) {
  if (Next_Ring_Synonym(synonym)) return true;
  SynonymLookup& lookup = Lookup();
  if (lookup.list_active && lookup.wordnet_next < lookup.wordnet.size()) {
    synonym = lookup.wordnet[lookup.wordnet_next++];
    return true;
  }
  return false;
}

bool Synonym_Multi_Word() { return Lookup().multi_word; }
bool Synonym_Expansion_Running() { return Lookup().expanding; }

void Evaluate_Synonyms(const std::string& first, const std::string& /*term*/, Rlist& result) {
  FindState& find = Find();
  SynonymLookup& lookup = Lookup();
  result.Init_Rlist();
  const bool suppressed = find.suppress_messages;
  lookup.expanding = true;
  find.suppress_messages = true;
  Rlist batch, overflow;
  // A word in several rings of the term comes once from each: its
  // documents are added once.
  std::unordered_set<std::string> added;
  std::vector<Rlist> exact;  // the words looked up as they stand
  std::string synonym = first;
  for (bool more = true; more && !Aborted(); more = Next_Synonym(synonym)) {
    const std::vector<Query_Token> tokens = Tokenize_Query_Text(synonym, false);
    if (tokens.empty()) continue;
    if (tokens.size() > 1) {
      Evaluate_Synonym_Phrase(tokens, synonym, result);
      continue;
    }
    std::string word = Trim_Blanks(tokens[0].text);
    if (find.auto_stem) {
      if (!word.empty() && word.back() == '~') word.pop_back();
      else if (!word.empty() && word.back() != '*' && word.back() != '!' && !Term_Is_Common(word)) word += '~';
    }
    if (!added.insert(word).second) continue;
    const char mode = word.find('*') != std::string::npos || (!word.empty() && word.back() == '!') ? '*'
                      : (!word.empty() && word.back() == '~') ? '~' : ' ';
    if (mode == ' ') {
      exact.emplace_back();
      Lookup_Term(word, exact.back());
    } else {
      Expand_Term(word, mode, result, "", "", true, batch, overflow);
    }
  }
  Or_Many_Rlists(exact);
  if (!exact.empty()) Or_Rlists(result, exact.front());
  Finish_Expansion(result, batch, overflow, true);
  find.suppress_messages = suppressed;
  lookup.expanding = false;
}

}  // namespace brev::engine
