// Query tokens and word search: one search line becomes one result vector,
// the AND of its terms' vectors, pushed onto the workspace's stack; the
// line's terms are kept in the query program for the record re-check.
//
// A term's vector is the AND of its three hashed vectors, or the vector of an
// important word, or all ones for "*ALL"; a prefix term ORs the vectors of
// every word of the word file that begins with it; with the synonym option a
// term's vector is widened by its synonyms from the thesaurus.
#include "word_search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "brantel32/brantel32.h"
#include "hashing.h"
#include "noise/noise.h"
#include "result_stack.h"

namespace brev::indexlib {

namespace {

constexpr bool is_letter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_letter(unsigned char c) { return unsigned((c | 0x20) - 'a') < 26; }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_cut_punctuation(unsigned char c) {
  return c == ',' || c == '.' || c == ';' || c == '(' || c == ')' || c == '\'' || c == '"';
}

void upper_ascii(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}

void trim(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  if (lead) std::memmove(text, text + lead, n - lead + 1);
}

void classify(SearchToken& token, int min_word_length) {
  token.cls = kClassOrdinary;
  token.important = 0;
  if (token.kind != kTokenWord) return;
  if (int(std::strlen(token.text)) < min_word_length || is_noise(token.text) != 0) {
    token.cls = kClassIgnorable;
    return;
  }
  token.important = find_important(token.text);
  if (token.important != 0) token.cls = kClassImportant;
}

// A scan of the word file for the words that begin with a prefix.
struct PrefixScan {
  char prefix[kTokenTextMax + 1] = "";
};

int next_file_word(PrefixScan& scan, const char* prefix_text, SearchToken& token, bool first,
                   Workspace& ws) {
  trace_line("NextFileWord start");
  char* record = ws.word.record;
  if (first) {
    std::memset(record, ' ', 500);
    size_t n = 0;
    while (prefix_text[n] != 0 && prefix_text[n] != '*' && n < kTokenTextMax) ++n;
    std::memcpy(scan.prefix, prefix_text, n);
    scan.prefix[n] = 0;
    upper_ascii(scan.prefix);
    std::memcpy(record, scan.prefix, n);
    trace_line("before io_start");
    io_start(&ws.word, 0, 0, 2049);
  }
  const size_t prefix_len = std::strlen(scan.prefix);
  for (;;) {
    if (io_next(&ws.word, 0) != 0) break;
    char word[21] = "";
    size_t n = 0;
    while (n < 20 && record[n] != ' ' && record[n] != 0) ++n;
    std::memcpy(word, record, n);
    upper_ascii(word);
    if (std::strncmp(word, scan.prefix, prefix_len) != 0) break;
    TokenCursor cursor;
    if (next_search_token(word, token, ws.options.min_word_length, true, cursor)) {
      trace_line("NextFileWord end");
      return 1;
    }
  }
  trace_line("NextFileWord end");
  return 0;
}

// The synonyms of one term, read from the thesaurus.
struct SynonymScan {
  char buffer[64] = "";
  TokenCursor cursor;
};

int next_synonym(SynonymScan& scan, const char* term, SearchToken& token, bool first,
                 Workspace& ws) {
  constexpr int kSynonymOffset = 15, kSynonymWidth = 60;
  if (first) {
    char* record = ws.thes.record;
    std::memset(record, ' ', 1500);
    const size_t n = std::min(std::strlen(term), size_t(kTokenTextMax));
    std::memcpy(record, term, n);
    for (size_t k = 0; k < n; ++k)
      if (record[k] >= 'a' && record[k] <= 'z') record[k] = char(record[k] - 'a' + 'A');
    if (io_read(&ws.thes, 0, 0) != 0) return 0;  // no thesaurus entry: no synonyms
    std::memcpy(scan.buffer, record + kSynonymOffset, kSynonymWidth);
    scan.buffer[kSynonymWidth] = 0;
    scan.cursor = TokenCursor{};
  }
  return next_search_token(scan.buffer, token, ws.options.min_word_length, true, scan.cursor);
}

}  // namespace

// Characters that stay in a cleaned text: ASCII letters, digits, white
// space and the query marks.
constexpr auto kKeptCharacters = [] {
  std::array<bool, 256> kept{};
  for (int c = 0; c < 128; ++c)
    kept[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      is_space(static_cast<unsigned char>(c)) ||
                      (c != 0 && std::string_view("*/-,.;()'\"").find(char(c)) != std::string_view::npos);
  return kept;
}();

void clean_query_text(char* text) {
  // Joins digit groups ("1,000", "12-345"), keeps decimal points and
  // fractions between digits, and blanks other punctuation; of what that
  // leaves, only the kept characters are written. The test of the next
  // character reads the text ahead of the writing, still as it was given.
  bool digits = false;
  size_t w = 0;
  auto put = [&](unsigned char c) {
    if (kKeptCharacters[c]) text[w++] = char(c);
  };
  for (size_t r = 0; text[r] != 0; ++r) {
    const auto c = static_cast<unsigned char>(text[r]);
    // Letters and blanks, most of any text, go straight through.
    if (is_ascii_letter(c)) {
      text[w++] = char(c);
      continue;
    }
    if (c == ' ') {
      digits = false;
      text[w++] = ' ';
      continue;
    }
    if (c == '-') continue;
    const bool digit_follows = is_digit(static_cast<unsigned char>(text[r + 1]));
    if (c == '/') {
      if (digits && digit_follows) put(c);
      continue;
    }
    if (is_cut_punctuation(c)) {
      if (digits && digit_follows) {
        if (c == '.') put(c);
      } else {
        put(' ');
        digits = false;
      }
      continue;
    }
    if (is_digit(c)) digits = true;
    if (c == ' ') digits = false;
    put(c);
  }
  text[w] = 0;
}

void prepare_token_text(char* text) {
  upper_ascii(text);
  clean_query_text(text);
}

int next_search_token(char* text, SearchToken& token, int min_word_length, bool prefix,
                      TokenCursor& cursor, bool classify_token) {
  token = SearchToken{};
  if (!cursor.started) {
    prepare_token_text(text);
    cursor = TokenCursor{true, false, 0};
  }
  if (cursor.ended) {
    cursor = TokenCursor{};
    return 0;
  }
  size_t p = cursor.pos;
  while (text[p] != 0 && is_space(static_cast<unsigned char>(text[p]))) ++p;

  int state = 0;
  size_t start = p;
  // Ends the token at p: the ending character (and, after a prefix '*', the
  // one following it) becomes a zero and the next call starts after it.
  auto end_at = [&](size_t at, bool consume_next) {
    text[at] = 0;
    size_t next = at + 1;
    if (consume_next) {
      if (text[next] == 0) {
        cursor.ended = true;
        cursor.pos = next;
        return;
      }
      text[next++] = 0;
    }
    cursor.pos = next;
  };
  for (;;) {
    const auto c = static_cast<unsigned char>(text[p]);
    if (c == 0) {
      cursor.ended = true;
      cursor.pos = p;
      break;
    }
    if (state == 0) {
      if (is_letter(c) || is_digit(c)) {
        state = is_letter(c) ? kTokenWord : kTokenCode;
        start = p++;
      } else if (c == '*' && prefix && std::strncmp(text + p + 1, "ALL", 3) == 0 &&
                 (text[p + 4] == 0 || text[p + 4] == ' ')) {
        state = kTokenAll;
        start = p;
        p += 4;
        if (text[p] == 0) {
          cursor.ended = true;
          cursor.pos = p;
        } else {
          end_at(p, false);
        }
        break;
      } else {
        start = ++p;  // skipped; the token begins after it
      }
      continue;
    }
    if (is_letter(c) || is_digit(c) || (state == kTokenCode && (c == '.' || c == '/'))) {
      if (is_digit(c)) state = kTokenCode;
      ++p;
      continue;
    }
    if (c == '*' && prefix) {
      state = kTokenPrefix;
      end_at(p, true);
      break;
    }
    end_at(p, false);
    break;
  }
  if (state == 0) {  // nothing but skipped characters up to the end
    cursor = TokenCursor{};
    return 0;
  }
  token.kind = state;
  const size_t n = std::min(std::strlen(text + start), size_t(kTokenTextMax));
  std::memcpy(token.text, text + start, n);
  token.text[n] = 0;
  if (classify_token) classify(token, min_word_length);
  return 1;
}

int load_term_vector(TermVector& out, const SearchToken& token, int field_group, Workspace& ws) {
  count_term();
  if (token.kind == kTokenAll) {
    out.fill(0xFF);
    return 0;
  }
  if (token.cls == kClassImportant) {
    const int rc = read_term_vector(out, ws.matr, important_vector_number(field_group, token.important), 0);
    return rc < 0 ? rc : 0;
  }
  int16_t numbers[4];
  token_vector_numbers(token, numbers, field_group, ws.options.conflate != 0, ws.options.sound_alike != 0);
  // A word is the AND of its three vectors. They are read in turn, then
  // decoded at once (decoding is most of a first search's time).
  constexpr int kWordVectors = 3;
  struct Vectors {
    StoredVector stored[kWordVectors];
    TermVector others[kWordVectors - 1];
  };
  std::unique_ptr<Vectors> v;
  try {
    v = std::make_unique_for_overwrite<Vectors>();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const StoredVector* stored[kWordVectors];
  TermVector* decoded[kWordVectors];
  for (int k = 0; k < kWordVectors; ++k) {
    if (const int rc = read_stored_vector(v->stored[k], ws.matr, numbers[k], 0); rc < 0) return rc;
    stored[k] = &v->stored[k];
    decoded[k] = k == 0 ? &out : &v->others[k - 1];
  }
  if (decode_stored_vectors(stored, decoded, kWordVectors) != 0) {
    io_unlock(&ws.matr);
    return -2;
  }
  for (const TermVector& other : v->others) vector_and_bytes(out.data(), other.data(), kVectorBytes);
  return 0;
}

QueryTerm* add_search_term(std::vector<QueryTerm>& terms, const char* text, int32_t kind,
                           int16_t important, bool phrase) {
  try {
    if (!phrase)
      for (QueryTerm& t : terms)
        if (t.text == text) return &t;
    if (text[0] == 0) return terms.empty() ? nullptr : &terms.back();
    terms.push_back(QueryTerm{kind, text, important, {}});
    return &terms.back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace brev::indexlib

using namespace brev::indexlib;

extern "C" short index_option(short sound_alike, short conflate, short min_word_length, short synonyms) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0) return -1;
  workspace(slot).options = Options{sound_alike, conflate, min_word_length, synonyms};
  return 0;
}

extern "C" short index_start(int32_t highest_record) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0) return -1;
  Workspace& ws = workspace(slot);
  reset_term_count();
  ws.highest = highest_record;
  free_search_elems(ws);
  clear_vector_stack(ws);
  return 0;
}

namespace {

// One search line, with its four work vectors.
class LineSearch {
 public:
  LineSearch(Workspace& ws, SearchElem& elem) : ws_(ws), elem_(elem) {}

  // 0 done (result() holds the line's vector); -1 failure; -2 stopped; -4 a
  // vector could not be read (failed_term() names the term).
  int run(char* query);
  const TermVector& result() const { return work_[0]; }
  const std::string& failed_term() const { return failed_term_; }

 private:
  int prefix_term(const SearchToken& token);
  int plain_term(const SearchToken& token, QueryTerm& term);

  Workspace& ws_;
  SearchElem& elem_;
  std::unique_ptr<TermVector[]> work_;  // result, term, word, scratch
  std::string failed_term_;
};

constexpr int kUnreadable = -4;

// A read group of the record library on one connection, for a scope.
class ReadGroup {
 public:
  explicit ReadGroup(short connection) : connection_(connection) { io_readGroup(connection_, 1); }
  ~ReadGroup() { io_readGroup(connection_, 0); }
  ReadGroup(const ReadGroup&) = delete;
  ReadGroup& operator=(const ReadGroup&) = delete;

 private:
  short connection_;
};

int LineSearch::run(char* query) {
  work_.reset(new (std::nothrow) TermVector[4]);
  if (!work_) return -1;
  TermVector& result = work_[0];
  result.fill(0xFF);
  TokenCursor cursor;
  SearchToken token;
  const bool phrase = elem_.phrase != 0;
  while (next_search_token(query, token, ws_.options.min_word_length, true, cursor)) {
    if (!phrase && token.cls == kClassIgnorable) continue;
    trim(token.text);
    QueryTerm* term = add_search_term(elem_.terms, token.text, token.kind, token.important, phrase);
    if (term == nullptr) return -1;
    const int rc = token.kind == kTokenPrefix ? prefix_term(token) : plain_term(token, *term);
    if (rc == kUnreadable) failed_term_ = token.text;
    if (rc != 0) return rc;
  }
  return 0;
}

int LineSearch::prefix_term(const SearchToken& token) {
  TermVector& term = work_[1];
  TermVector& word = work_[2];
  count_term();
  stop_requested = 0;
  term.fill(0);
  PrefixScan scan;
  SearchToken found;
  int rc = 0;
  for (bool first = true; stop_requested != 1 && next_file_word(scan, token.text, found, first, ws_);
       first = false) {
    if (found.cls == kClassIgnorable) continue;
    if (load_term_vector(word, found, elem_.field, ws_) != 0) {
      rc = kUnreadable;
      break;
    }
    // term is rebuilt from members alone, so adding the word's members gives
    // what rebuilding both would, without listing term's members again.
    vector_add_members(word, term, ws_.highest);
  }
  io_endstart(&ws_.word);
  if (rc != 0) return rc;
  if (stop_requested == 1) return -2;
  vector_and_bytes(work_[0].data(), term.data(), kVectorBytes);
  return 0;
}

int LineSearch::plain_term(const SearchToken& token, QueryTerm& entry) {
  if (token.cls == kClassIgnorable) return 0;  // a phrase keeps it as a term only
  TermVector& term = work_[1];
  TermVector& word = work_[2];
  if (load_term_vector(term, token, elem_.field, ws_) != 0) return kUnreadable;
  if (ws_.options.synonyms != 0 && &entry == &elem_.terms.back()) {
    entry.synonyms.clear();
    SynonymScan scan;
    SearchToken synonym;
    for (bool first = true; next_synonym(scan, token.text, synonym, first, ws_); first = false) {
      if (synonym.cls == kClassIgnorable) continue;
      if (load_term_vector(word, synonym, elem_.field, ws_) != 0) return kUnreadable;
      vector_or(term, word, work_[3], ws_.highest);
      trim(synonym.text);
      try {
        entry.synonyms.emplace_back(synonym.text);
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
  }
  vector_and_bytes(work_[0].data(), term.data(), kVectorBytes);
  return 0;
}

}  // namespace

extern "C" short index_search(char* query, short field_group, short phrase) {
  std::lock_guard guard(library_lock());
  const int slot = caller_slot();
  if (slot == 0) return -3;
  Workspace& ws = workspace(slot);
  if (!has_free_element(ws) || query == nullptr) return -1;
  try {
    SearchElem& elem = ws.elems[ws.nb_elems];
    elem.op = kOpSearch;
    elem.terms.clear();
    elem.field = field_group;
    elem.phrase = phrase;
    elem.state = kStatePending;

    LineSearch line(ws, elem);
    int rc;
    {
      // The line's reads (a prefix term reads many words' vectors) share one
      // snapshot of the database, ended with the line.
      ReadGroup group(ws.matr.connection);
      rc = line.run(query);
    }
    if (rc == -1 || rc == -2) return short(rc);
    if (next_search_elem(ws) != 0) return -1;
    if (rc == kUnreadable) {
      show_error("Decompression failure on search item", line.failed_term().c_str(), kMbOkCancel);
      clear_vector_stack(ws);
      return -1;
    }
    push_vector(ws, line.result());
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
