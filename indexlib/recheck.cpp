// Record re-check: replays the calling thread's query program against one
// record's searchable text, so that false hits of the vectors are dropped.
//
// The record text holds, per field group g, the character g + 1 followed by
// that field's text up to the next character 1 to 4. Search lines are tested
// lazily, and the and/or/not elements combine outcomes in recorded order.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "brantel32/brantel32.h"
#include "frame.h"
#include "hashing.h"
#include "word_search.h"

namespace brev::indexlib {

namespace {

constexpr int kNoTerms = 4;
constexpr int kOutOfMemory = -1;

bool is_field_marker(char c) { return c >= 1 && c <= 4; }

// `trace`: tracing() as the caller found it, asked once per record rather
// than once per comparison.
bool cmp_tokens(const QueryTerm& term, std::string_view word, const Options& options, bool trace) {
  if (trace) {
    trace_line("CmpTokens");
    trace_line(("CmpTokens: SrchToken->Term=" + term.text + " BaseToken->Term=" + std::string(word)).c_str());
  }
  if (term.kind == kTokenPrefix) return word.compare(0, term.text.size(), term.text) == 0;
  if (term.kind == kTokenAll) return true;
  if (term.text == word) return true;
  if (options.conflate != 0) {
    std::string a = term.text, b(word);
    conflate_word(a);
    conflate_word(b);
    if (a == b) return true;
  }
  if (options.synonyms != 0)
    for (const std::string& synonym : term.synonyms) {
      if (trace) trace_line(("CmpTokens: synList->Term=" + synonym).c_str());
      if (synonym == word) return true;
    }
  return false;
}

bool phrase_matches(const std::vector<QueryTerm>& terms, const std::vector<std::string>& words,
                    const Options& options, bool trace) {
  for (size_t start = 0; start < words.size(); ++start) {
    if (!cmp_tokens(terms[0], words[start], options, trace)) continue;
    size_t k = 1;
    for (; k < terms.size(); ++k) {
      if (start + k >= words.size()) return false;  // the record ran out of words
      if (!cmp_tokens(terms[k], words[start + k], options, trace)) break;
    }
    if (k == terms.size()) return true;
  }
  return false;
}

bool words_match(const std::vector<QueryTerm>& terms, const std::vector<std::string>& words,
                 const Options& options, bool trace) {
  for (const QueryTerm& term : terms) {
    bool found = false;
    for (const std::string& word : words)
      if ((found = cmp_tokens(term, word, options, trace))) break;
    if (!found) return false;
  }
  return true;
}

// The cheap first test, before any word is read: every word of the field is
// a piece of its cleaned text, so a term that matches only its own spelling
// (or, as a prefix, the words it begins) and is not found in that text
// matches no word. Conflation and synonyms match other spellings: with
// either on, every term may occur.
bool terms_may_occur(std::string_view cleaned, const std::vector<QueryTerm>& terms, const Options& options) {
  if (options.conflate != 0 || options.synonyms != 0) return true;
  for (const QueryTerm& term : terms)
    if (term.kind != kTokenAll && cleaned.find(term.text) == std::string_view::npos) return false;
  return true;
}

bool is_word_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Terms that match only their own spelling: the plain tests below may
// answer. Conflation and synonyms match other spellings.
bool spelling_only(const Options& options) { return options.conflate == 0 && options.synonyms == 0; }

// A prepared field is plain when no '*', '.' or '/' is left in it: every
// word is then a whole run of letters and digits (cut to its first 60
// characters), and a line's terms are found among the runs without reading
// the words.
bool is_plain_field(std::string_view cleaned) { return cleaned.find_first_of("*./") == std::string_view::npos; }

// Upper-case letters, digits and blanks: what the cleaner leaves as it is.
constexpr auto kLeftByCleaning = [] {
  std::array<bool, 256> left{};
  for (int c = 0; c < 256; ++c) left[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
  return left;
}();

// A field of an upper-cased record made only of those is already as the
// cleaner would leave it, and plain: it is tested where it stands, without
// a cleaned copy made for each record.
bool is_already_clean(std::string_view raw) {
  for (const char c : raw)
    if (!kLeftByCleaning[static_cast<unsigned char>(c)]) return false;
  return true;
}

// words_match in a plain field: a term matches where its text stands at the
// start of a run and, unless it is a prefix, reaches the run's end or the cut.
int words_in_plain_field(std::string_view field, const std::vector<QueryTerm>& terms) {
  for (const QueryTerm& term : terms) {
    if (term.kind == kTokenAll) continue;
    const size_t length = term.text.size();
    bool found = false;
    for (size_t at = field.find(term.text); at != std::string_view::npos && !found; at = field.find(term.text, at + 1)) {
      const bool starts_run = at == 0 || !is_word_character(field[at - 1]);
      const bool ends_run =
          at + length == field.size() || !is_word_character(field[at + length]) || length >= size_t(kTokenTextMax);
      found = starts_run && (term.kind == kTokenPrefix || ends_run);
    }
    if (!found) return 0;
  }
  return 1;
}

// phrase_matches in a plain field: its runs are the words in order, and the
// phrase's terms must match runs that follow each other.
int phrase_in_plain_field(std::string_view field, const std::vector<QueryTerm>& terms) {
  const size_t end = field.size();
  auto next_run = [&](size_t at) {
    while (at < end && !is_word_character(field[at])) ++at;
    return at;
  };
  auto after_run = [&](size_t at) {
    while (at < end && is_word_character(field[at])) ++at;
    return at;
  };
  // Whether the run at `at` matches the term, as the run cut to 60 characters.
  auto run_matches = [&](size_t at, const QueryTerm& term) {
    const size_t word = std::min(after_run(at) - at, size_t(kTokenTextMax)), length = term.text.size();
    if (term.kind == kTokenAll) return true;
    if (term.kind == kTokenPrefix ? word < length : word != length) return false;
    return field.compare(at, length, term.text) == 0;
  };
  for (size_t start = next_run(0); start < end; start = next_run(after_run(start))) {
    if (!run_matches(start, terms[0])) continue;
    size_t at = start;
    size_t k = 1;
    for (; k < terms.size(); ++k) {
      at = next_run(after_run(at));
      if (at == end) return 0;  // the record ran out of words
      if (!run_matches(at, terms[k])) break;
    }
    if (k == terms.size()) return 1;
  }
  return 0;
}

// One search line against a plain field.
int line_in_plain_field(std::string_view field, const SearchElem& elem, const Options& options) {
  if (elem.phrase == 0) return words_in_plain_field(field, elem.terms);
  if (!terms_may_occur(field, elem.terms, options)) return 0;
  return phrase_in_plain_field(field, elem.terms);
}

// words_match while the words of a prepared field are read: the reading
// stops once every term was found, and no word is kept. The answers are the
// same; the trace, which lists each comparison term by term, takes the
// gathering way.
int words_found(char* field, const std::vector<QueryTerm>& terms, const Options& options) {
  std::vector<char> found(terms.size(), 0);
  size_t missing = terms.size();
  bool any_word = false;
  TokenCursor cursor{.started = true};
  SearchToken token;
  while (next_search_token(field, token, options.min_word_length, false, cursor, false)) {
    if (token.text[0] == 0) {
      if (!any_word) return kOutOfMemory;  // as the gathering way answers it
      continue;
    }
    any_word = true;
    for (size_t t = 0; t < terms.size(); ++t)
      if (!found[t] && cmp_tokens(terms[t], token.text, options, false)) {
        found[t] = 1;
        if (--missing == 0) return 1;
      }
  }
  return 0;
}

// The fields of one record as prepare_token_text leaves them, each made
// once for all the search lines of its field group.
class PreparedFields {
 public:
  // Whether the field is already as the cleaner would leave it (asked once
  // a field group).
  bool already_clean(int group, std::string_view text) {
    if (group < 0 || group >= kGroups) return is_already_clean(text);
    if (clean_[group] == Unknown) clean_[group] = is_already_clean(text) ? Clean : NotClean;
    return clean_[group] == Clean;
  }
  const std::string& field(int group, std::string_view text) {
    if (group < 0 || group >= kGroups) {
      spare_.assign(text);
      prepare_token_text(spare_.data());
      return spare_;
    }
    if (!ready_[group]) {
      fields_[group].assign(text);
      prepare_token_text(fields_[group].data());
      ready_[group] = true;
    }
    return fields_[group];
  }

 private:
  static constexpr int kGroups = 4;
  enum Cleanness : char { Unknown, Clean, NotClean };
  std::string fields_[kGroups], spare_;
  bool ready_[kGroups] = {};
  Cleanness clean_[kGroups] = {};
};

// 1, 0, kNoTerms, or kOutOfMemory for one search line against `text`.
int check_record(std::string_view text, const SearchElem& elem, const Options& options, PreparedFields& prepared) {
  trace_line("CheckRecord Start");
  const size_t marker = text.find(char(elem.field + 1));
  if (marker == std::string_view::npos) return 0;
  size_t end = marker + 1;
  while (end < text.size() && !is_field_marker(text[end])) ++end;
  if (elem.terms.empty()) return kNoTerms;
  if (elem.terms[0].text == "*ALL") return 1;

  const std::string_view raw = text.substr(marker + 1, end - marker - 1);
  const bool trace = tracing();
  std::string field;
  TokenCursor cursor;
  if (trace) {
    field.assign(raw);
  } else {
    if (spelling_only(options) && prepared.already_clean(elem.field, raw)) return line_in_plain_field(raw, elem, options);
    const std::string& cleaned = prepared.field(elem.field, raw);
    if (spelling_only(options) && is_plain_field(cleaned)) return line_in_plain_field(cleaned, elem, options);
    if (!terms_may_occur(cleaned, elem.terms, options)) return 0;
    field = cleaned;  // the words are read in a copy: reading ends them with zero bytes
    cursor.started = true;
    if (elem.phrase == 0) return words_found(field.data(), elem.terms, options);
  }
  // Every token in record order, repeats kept (a phrase needs them). An
  // empty token adds nothing, but before any word the term list's add
  // answers it as a failure, and the re-check has always reported that.
  std::vector<std::string> words;
  SearchToken token;
  while (next_search_token(field.data(), token, options.min_word_length, false, cursor, false)) {
    if (token.text[0] != 0)
      words.emplace_back(token.text);
    else if (words.empty())
      return kOutOfMemory;
  }
  const bool match = elem.phrase != 0 ? phrase_matches(elem.terms, words, options, trace)
                                      : words_match(elem.terms, words, options, trace);
  trace_line("CheckRecord End");
  return match ? 1 : 0;
}

int evaluate(Workspace& ws, std::string_view text) {
  const int count = ws.nb_elems;
  std::vector<SearchElem>& elems = ws.elems;
  for (int e = 0; e < count; ++e) elems[e].state = kStatePending;

  PreparedFields prepared;
  auto value_of = [&](int e) {
    if (elems[e].state != kStatePending) return int(elems[e].state);
    return check_record(text, elems[e], ws.options, prepared);
  };
  if (count == 1) {
    const int v = value_of(0);
    if (v == kOutOfMemory) return -1;
    return v == 1 || v == kNoTerms ? 1 : 0;
  }

  int outcome = 0;
  for (int pass = 0;; ++pass) {
    if (tracing()) {
      char line[48];
      std::snprintf(line, sizeof line, "do loop: cnt=%d", pass);
      trace_line(line);
    }
    int op = 0;
    while (op < count && !(elems[op].op != kOpSearch && elems[op].state == kStatePending)) ++op;
    if (op == count) break;
    int right = op - 1;
    while (right >= 0 && elems[right].state == kStateConsumed) --right;
    int left = right - 1;
    while (left >= 0 && elems[left].state == kStateConsumed) --left;
    if (right < 0 || left < 0) return -1;

    const int l = value_of(left);
    if (l == kOutOfMemory) return -1;
    auto r = [&] {
      const int v = value_of(right);
      return v == kNoTerms ? 1 : v;
    };
    int result = 0;
    switch (elems[op].op) {
      case kOpAnd: result = (l == 1 || l == kNoTerms) ? r() : 0; break;
      case kOpOr: result = (l == 0 || l == kNoTerms) ? r() : 1; break;
      default:
        if (l == 1 || l == kNoTerms) {
          const int v = r();
          result = v == kOutOfMemory ? v : v == 0 ? 1 : 0;
        }
        break;
    }
    if (result == kOutOfMemory) return -1;
    elems[op].state = int16_t(result);
    elems[left].state = elems[right].state = kStateConsumed;
    outcome = result;
  }
  int left_over = 0;
  for (int e = 0; e < count; ++e) left_over += elems[e].state != kStateConsumed;
  if (left_over == 1) return outcome;
  char message[48];
  std::snprintf(message, sizeof message, "index_check error: nbLeft=%d", left_over);
  trace_line(message);
  show_error(message, "", kMbOk);
  return -2;
}

}  // namespace

}  // namespace brev::indexlib

using namespace brev::indexlib;

extern "C" short index_check(char* record_text) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0) return -3;
  Workspace& ws = workspace(slot);
  const size_t length = record_text ? std::strlen(record_text) : 0;
  if (tracing()) {
    char line[80];
    std::snprintf(line, sizeof line, "index_check Start: NbIndexSearchElem[nWS]=%d len=%zu", ws.nb_elems, length);
    trace_line(line);
  }
  if (ws.options.sound_alike != 0) return 1;
  if (record_text == nullptr) return 0;
  for (char* p = record_text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
  try {
    return short(evaluate(ws, std::string_view(record_text, length)));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
