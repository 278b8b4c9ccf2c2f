#include "engine/query/find/query_evaluation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/frame/audit.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/field_definitions.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/find/term_lookup.h"

namespace brev::engine {
namespace {

constexpr const char* kUpperNumber = "\"#9999999999.999\"";
constexpr const char* kLowerNumber = "\"#-000000000.001\"";
constexpr const char* kUpperDate = "\"2200-12-31\"";
constexpr const char* kLowerDate = "\"1900-01-01\"";

bool List_Has_Content(const Rlist& list) { return list.Live_Count() > 0 || list.common; }

bool Too_Many_Wildcards(const std::string& term) {
  const std::size_t first = term.find('*');
  if (first == std::string::npos || first == term.rfind('*')) return false;
  // *x* whose middle holds no star is allowed.
  const bool substring = term.size() > 2 && term.front() == '*' && term.back() == '*' &&
                         term.find('*', 1) == term.size() - 1;
  return !substring;
}

// The term with its synonyms, when it gets them: a marked term switches
// the sources on when both are off and off when one is on; a ring phrase
// that begins with the term takes the next one or two terms with it (extra
// tells how many).
bool Term_Synonyms(std::string term, const std::string& next, const std::string& after, std::size_t& extra,
                   Rlist& result) {
  FindState& find = Find();
  const char mark = find.synonym_mark;
  const bool marked = term.size() > 1 && term.back() == mark;
  if (marked) term.pop_back();
  const bool ring = find.ring_synonyms, wordnet = find.wordnet_synonyms;
  const bool switched = marked && !ring && !wordnet;
  if (switched) find.ring_synonyms = find.wordnet_synonyms = true;
  struct Restore {
    FindState& find;
    bool ring, wordnet;
    ~Restore() {
      find.ring_synonyms = ring;
      find.wordnet_synonyms = wordnet;
    }
  } restore{find, ring, wordnet};
  const bool on = (find.ring_synonyms && Synonyms().loaded) || find.wordnet_synonyms;
  if (!on) return false;
  std::string first, chosen;
  extra = 0;
  if ((marked && !switched) || Synonym_Expansion_Running()) {
    if (term.size() > 1 && term.back() == mark) {
      term.pop_back();
      if (Find_Synonyms(term, first)) chosen = term;
    }
  } else {
    const bool has = Find_Synonyms(term, first);
    if (has && !Synonym_Multi_Word()) {
      chosen = term;
    } else if (Synonym_Multi_Word()) {
      if (!next.empty()) {
        const std::string two = term + " " + next;
        const bool has_two = Find_Synonyms(two, first);
        if (has_two && !Synonym_Multi_Word()) {
          chosen = two;
          extra = 1;
        } else if (!after.empty() && Find_Synonyms(two + " " + after, first)) {
          chosen = two + " " + after;
          extra = 2;
        } else if (has_two) {
          chosen = two;
          extra = 1;
        }
      }
      if (chosen.empty() && has) chosen = term;
    }
  }
  if (chosen.empty()) return false;
  // The lookup of the phrase used is the one the evaluation continues.
  Find_Synonyms(chosen, first);
  Evaluate_Synonyms(first, chosen.substr(0, 20), result);
  return true;
}

// `wanted` tells which documents the term is wanted in (Term_Narrowing).
void Evaluate_Plain_Term(const std::string& raw, Rlist& result, Term_Narrowing wanted = {});

class Parser {
 public:
  Parser(std::vector<Query_Token> tokens, bool evaluate) : tokens_(std::move(tokens)), evaluate_(evaluate) {
    // The parser asks for a token's class many times; its text never changes.
    for (const Query_Token& token : tokens_) classes_.push_back(Query_Token_Class(token.text));
  }

  void Parse_Expression(Rlist& result) {
    if (Class_At(index_) == kClassOperator || Class_At(index_) == kClassWordNear) {
      Raise_Error(320, Token(index_));
      return;
    }
    Parse_Class3(result);
    Binary_Level(result, kClassOperator, [this](Rlist& r) { Parse_Class3(r); });
  }

  std::size_t Index() const { return index_; }
  std::size_t Count() const { return tokens_.size(); }

 private:
  const std::string& Token(std::size_t i) const {
    static const std::string kNone;
    return i < tokens_.size() ? tokens_[i].text : kNone;
  }
  int Class_At(std::size_t i) const {
    if (i >= tokens_.size()) return -1;
    return Aborted() ? kClassAborted : classes_[i];
  }

  // Left-associative operators of one class; the right operand of an AND
  // whose left side found nothing is parsed without being evaluated.
  // A proximity operator is checked where it is read, in every pass.
  static bool Well_Formed(const std::string& op) {
    std::int32_t lower = 0, upper = 0;
    const bool slash = !op.empty() && (op[0] == '/' || op.rfind("W/", 0) == 0);
    const bool backslash = !op.empty() && (op[0] == '\\' || op.rfind("W\\", 0) == 0);
    if (!slash && !backslash) return true;
    return Parse_Proximity_Token(op, slash ? '/' : '\\', lower, upper);
  }

  template <class Operand>
  void Binary_Level(Rlist& result, int level_class, Operand operand) {
    while (Class_At(index_) == level_class && !Aborted()) {
      const std::string op = Upper_Case_String(Token(index_++));
      if (!Well_Formed(op)) return;
      const bool saved = evaluate_;
      if (evaluate_ && op == "AND" && !List_Has_Content(result)) evaluate_ = false;
      if (evaluate_ && op == "AND" && Lone_Term_At(index_)) Only_Documents_Of(result);
      Rlist right;
      operand(right);
      if (evaluate_) Apply_Rlist_Operator(op, result, right);
      Recycle(right);
      evaluate_ = saved;
    }
  }

  void Parse_Class3(Rlist& result) {
    Parse_Class4(result);
    Binary_Level(result, kClassParagraphNear, [this](Rlist& r) { Parse_Class4(r); });
  }

  void Parse_Class4(Rlist& result) {
    Parse_Label(result);
    if (Class_At(index_) == kClassLabel) {
      Raise_Error(320, "LABEL");
      return;
    }
    while (Class_At(index_) == kClassWordNear && !Aborted()) {
      const std::string op = Upper_Case_String(Token(index_++));
      if (!Well_Formed(op)) return;
      if (op == "IN") {
        const std::optional<Field_Definition> field = Find_Field_Definition(Token(index_));
        if (field && (!field->start_label.empty() || !field->end_label.empty())) {
          ++index_;
          if (evaluate_) Evaluate_Field_In(result, *field);
          continue;
        }
      }
      const bool saved = evaluate_;
      if (evaluate_ && !List_Has_Content(result)) evaluate_ = false;
      FindState& find = Find();
      const std::uint16_t saved_position = find.word_position_filter;
      if (op == "IN") find.word_position_filter = 1;
      Rlist right;
      Parse_Label(right);
      find.word_position_filter = saved_position;
      if (evaluate_) Apply_Rlist_Operator(op, result, right);
      Recycle(right);
      evaluate_ = saved;
    }
  }

  // A label text evaluated as an expression whose words open a paragraph.
  static Rlist Evaluate_Label(const std::string& text) {
    Rlist list;
    if (text.empty()) return list;
    FindState& find = Find();
    const std::uint16_t saved = find.word_position_filter;
    find.word_position_filter = 1;
    Parser label(Tokenize_Query_Text(text, true), true);
    label.Parse_Expression(list);
    find.word_position_filter = saved;
    return list;
  }

  // term IN field: the term's references between the field's labels.
  void Evaluate_Field_In(Rlist& result, const Field_Definition& field) {
    Rlist start = Evaluate_Label(field.start_label);
    Rlist end = Evaluate_Label(field.end_label);
    if (Aborted()) return;
    if (!field.start_label.empty() && !field.end_label.empty()) {
      Between_Labels(start, result, end);
      Exchange_Rlists(result, start);
    } else if (!field.start_label.empty()) {
      Apply_Rlist_Operator("..", start, result);
      Exchange_Rlists(result, start);
    } else {
      Apply_Rlist_Operator("..", result, end);
    }
  }

  void Parse_Label(Rlist& result) {
    FindState& find = Find();
    const std::uint16_t saved = find.word_position_filter;
    if (Class_At(index_) == kClassLabel) {
      ++index_;
      find.word_position_filter = 1;
    }
    Parse_Phrase(result);
    find.word_position_filter = saved;
  }

  void Parse_Phrase(Rlist& result) {
    Parse_Primary(result);
    while ((Class_At(index_) == kClassTerm || Class_At(index_) == kClassOpen) && !Aborted()) {
      if (Token(index_) == "*") {
        ++index_;
        continue;
      }
      const bool saved = evaluate_;
      if (evaluate_ && !List_Has_Content(result)) evaluate_ = false;
      FindState& find = Find();
      if (find.word_position_filter != 0) ++find.word_position_filter;
      if (evaluate_) Only_Documents_Of(result, true);
      Rlist right;
      Parse_Primary(right);
      if (evaluate_) Apply_Rlist_Operator("|", result, right);
      Recycle(right);
      evaluate_ = saved;
    }
  }

  bool Quoted_At(std::size_t i) const { return i < tokens_.size() && !tokens_[i].text.empty() && tokens_[i].text[0] == '"'; }

  void Range(const std::string& lower, const std::string& upper, Rlist& result) {
    if (evaluate_) Evaluate_Range(lower, upper, result);
  }

  // Gives an operand's storage to the next lists of the find: a large
  // operand's room would otherwise be faulted in again by the next find.
  static void Recycle(Rlist& operand) { operand.Init_Rlist(); }

  // The next primary, when it is a plain term, is wanted only in the
  // documents of `list` (an AND or a phrase join with it follows, both of
  // which keep only common documents). A list that is common or empty keeps
  // the term whole (the operators then give the term's list).
  // `searched`: the join searches the term's list (Term_Narrowing).
  void Only_Documents_Of(const Rlist& list, bool searched = false) {
    if (!list.common && list.Live_Count() > 0) wanted_documents_ = Term_Narrowing{&list, -1, searched};
  }

  // Whether the token at i is a term that is by itself a whole operand of
  // the operator before it: no form of several tokens, and nothing after it
  // that binds tighter than AND.
  bool Lone_Term_At(std::size_t i) const {
    if (Class_At(i) != kClassTerm) return false;
    const std::string upper = Upper_Case_String(Token(i));
    if (upper == "AFTER" || upper == "GE" || upper == "BEFORE" || upper == "LE" || upper == "FIELD") return false;
    const int next = Class_At(i + 1);
    return next == -1 || next == kClassClose || next == kClassOperator;
  }

  void Parse_Primary(Rlist& result) {
    // Only this primary may use it, and only when it is a term by itself.
    const Term_Narrowing wanted_documents = std::exchange(wanted_documents_, Term_Narrowing{});
    if (Aborted()) return;
    const std::string token = Token(index_);
    const std::string upper = Upper_Case_String(token);
    const int token_class = Class_At(index_);
    if (token_class == kClassOpen) {
      ++index_;
      Parse_Expression(result);
      if (Aborted()) return;
      if (Token(index_) != ")") {
        Raise_Error(304, Token(index_));
        return;
      }
      ++index_;
      return;
    }
    if ((upper == "AFTER" || upper == "GE") && Quoted_At(index_ + 1)) {
      const std::string bound = Token(index_ + 1);
      index_ += 2;
      Range(bound, bound.size() > 1 && bound[1] == '#' ? kUpperNumber : kUpperDate, result);
      return;
    }
    if ((upper == "BEFORE" || upper == "LE") && Quoted_At(index_ + 1)) {
      const std::string bound = Token(index_ + 1);
      index_ += 2;
      Range(bound.size() > 1 && bound[1] == '#' ? kLowerNumber : kLowerDate, bound, result);
      return;
    }
    if (index_ + 2 < tokens_.size() && Upper_Case_String(Token(index_ + 1)) == "TO") {
      const std::string lower = Token(index_), high = Token(index_ + 2);
      std::int32_t a = 0, b = 0;
      if (!(Str_To_Long(lower, a) && Str_To_Long(high, b)) && lower.size() != high.size()) {
        Raise_Error(317, "\"TO\"");
        return;
      }
      index_ += 3;
      Range(lower, high, result);
      return;
    }
    if (upper == "FIELD" && index_ + 1 < tokens_.size()) {
      std::int32_t n = 0;
      if (Str_To_Long(Token(index_ + 1), n) && n > 0 && n <= 65535) {
        index_ += 2;
        FindState& find = Find();
        const std::uint16_t saved = find.paragraph_filter;
        find.paragraph_filter = static_cast<std::uint16_t>(n);
        Parse_Primary(result);
        find.paragraph_filter = saved;
        return;
      }
    }
    if (token_class == kClassTerm) {
      ++index_;
      if (!evaluate_) {
        if (Too_Many_Wildcards(upper)) Raise_Error(kErrorInterrupted, "Too many wild cards in " + upper);
        return;
      }
      if (token.empty() || token[0] != '~') {
        const char mark = Find().synonym_mark;
        std::size_t extra = 0;
        if (Term_Synonyms(token, Following_Term(0, mark), Following_Term(1, mark), extra, result)) {
          index_ += extra;
          return;
        }
      }
      Evaluate_Plain_Term(token, result, wanted_documents);
      return;
    }
    Raise_Error(320, token);
  }

  // The term at index + k when it is a term, its synonym mark dropped.
  std::string Following_Term(std::size_t k, char mark) const {
    if (Class_At(index_ + k) != kClassTerm) return {};
    std::string term = Token(index_ + k);
    if (term.size() > 1 && term.back() == mark) term.pop_back();
    return term;
  }

  std::vector<Query_Token> tokens_;
  std::vector<int> classes_;  // of tokens_, as Query_Token_Class gives them
  bool evaluate_;
  std::size_t index_ = 0;
  Term_Narrowing wanted_documents_;  // for the next primary (Only_Documents_Of)
};

}  // namespace

void Evaluate_Term_Text(const std::string& raw, Rlist& result) {
  std::size_t extra = 0;
  if (!raw.empty() && raw[0] != '~' && Term_Synonyms(raw, "", "", extra, result)) return;
  Evaluate_Plain_Term(raw, result);
}

namespace {

// A term without its synonyms: prefixed, all documents, expanded or exact.
void Evaluate_Plain_Term(const std::string& raw, Rlist& result, Term_Narrowing wanted) {
  FindState& find = Find();
  std::string term = raw;
  if (!term.empty() && term[0] == '~') {
    Evaluate_Prefixed_Term(term, result);
    return;
  }
  // A synonym mark left here asks for no synonyms.
  if (term.size() > 1 && term.back() == find.synonym_mark) term.pop_back();
  if (find.auto_stem) {
    if (!term.empty() && term.back() == '~') {
      term.pop_back();
    } else if (!term.empty() && term.back() != '*' && term.back() != '!' && !Term_Is_Common(term)) {
      term += '~';
    }
  }
  if (term == "*") {
    All_Documents(result);
    return;
  }
  const bool star = term.find('*') != std::string::npos;
  const char mode = (star || (!term.empty() && (term.back() == '!' || term.front() == '!'))) ? '*'
                                                                                           : (term.empty() ? ' ' : term.back());
  if (mode == '*' || mode == '~') {
    Evaluate_Expansion(term, mode, result, "", "", false);
  } else {
    Lookup_Term(term, result, &wanted);
  }
}

}  // namespace

bool Evaluate_Query(int pass, const std::string& text) {
  FindState& find = Find();
  if (pass == 0 && Settings().audit.queries) Write_Audit("QUERY\",\"" + text + "\"");
  std::vector<Query_Token> tokens = Tokenize_Query_Text(text, true);
  if (Aborted()) return false;
  find.ordered_chain.Init_Rlist();
  if (tokens.empty()) {
    Raise_Error(321, "");
    return false;
  }
  const auto opens = std::count_if(tokens.begin(), tokens.end(), [](const Query_Token& t) { return t.text == "("; });
  const auto closes = std::count_if(tokens.begin(), tokens.end(), [](const Query_Token& t) { return t.text == ")"; });
  if (opens > closes) {
    Raise_Error(306, "");
    return false;
  }
  if (closes > opens) {
    Raise_Error(307, "");
    return false;
  }
  Rlist& result = find.current_result;
  result.Init_Rlist();
  std::size_t stopped = 0;
  DatabaseState& db = Database();
  if (pass == 1 && db.links.size() > 1) {
    const int first_link = db.current_link;
    for (int link = 1; link <= static_cast<int>(db.links.size()) && !Aborted(); ++link) {
      Switch_Chain_Link(link);
      Parser parser(tokens, true);
      Rlist one;
      parser.Parse_Expression(one);
      stopped = parser.Index();
      Or_Rlists(result, one);
    }
    Switch_Chain_Link(first_link);
  } else {
    Parser parser(tokens, pass == 1);
    parser.Parse_Expression(result);
    stopped = parser.Index();
  }
  if (stopped < tokens.size() && !Aborted()) Raise_Error(319, "");
  find.ordered_chain.Free_Rlist();
  const bool ok = !Aborted();
  if (pass == 1 && ok) {
    const Found_Document_Operations& found = Found_Documents();
    if (found.Restrict_Result) found.Restrict_Result(result);
    // Scored when first read (the found documents' relevance), not for a caller that reads only the counts.
    result.score_range_pending = true;
  }
  return !Aborted();
}

}  // namespace brev::engine
