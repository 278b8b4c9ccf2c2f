// The query of a word or phrase search form, run over the index library in
// the workspace of the program's one user-interface thread: the options and
// important words of the database's "C00" record, the noise words, a new
// query (through the program's one start that advances the search
// generation), one index search per line, the joins and the estimate. The
// result stays in the index library for the result list that walks it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/data_dictionary.h"

namespace brev::forms {
class Form;
}

namespace brev::wordsearch {

struct SearchOptions {
  int32_t highest_record = 0;
  int16_t term_coding = 0;  // 1 when the switch is "Y" in any case
  int16_t conflation = 0;
  int16_t minimum_length = 0;  // 0 when not a digit
  std::vector<std::string> important_words;  // up to the first empty entry
};

// Reads "C00" of CONF; the record layer's status (0: read, `options` set).
// `highest_record` is the field of "C00" that keeps the highest internal
// number of the kind searched (CONF_doc_index_size, CONF_file_index_size or
// CONF_box_index_size).
int16_t ReadSearchOptions(const core::FieldDescriptor& highest_record, SearchOptions& options);
// What the user is told when that read failed with `erc`: the records
// server named when it cannot be reached.
std::string SearchOptionsNotRead(int16_t erc);

// Loads the noise and important words, sets the options (thesaurus
// expansion only when asked) and starts a new query up to the highest record.
void StartQuery(const SearchOptions& options, bool use_synonyms = false);

// One line searched in a field group as a phrase (the form's window is noted
// in the session first). The library works on a copy: the line stays as typed.
int16_t SearchPhraseLine(const forms::Form& form, const std::string& line, int16_t field_group);
// One line searched in a field group as words: ignorable words drop out.
int16_t SearchWordLine(const forms::Form& form, const std::string& line, int16_t field_group);

// How the sets of two lines are joined: the records of either, of both, or
// of the first line without those of the second.
enum class LineJoin { Or = 1, And = 2, ButNot = 3 };
// Joins the two sets on top of the library's stack.
int16_t JoinLines(LineJoin join = LineJoin::And);
// 0 with the number of records found; -1 when every word was ignorable.
int16_t EstimateMatches(int32_t& count);

// The library calls the query makes besides the start; tests put a recording
// double in place, a default-constructed value restores the library.
struct PhraseIndexCalls {
  std::function<int16_t()> clear_important;
  std::function<int16_t(char* word)> important;
  std::function<int16_t(int16_t coding, int16_t conflation, int16_t minimum, int16_t expansion)> option;
  std::function<int16_t(char* text, int16_t group, int16_t phrase)> search;
  std::function<int16_t()> and_sets;
  std::function<int16_t()> or_sets;
  std::function<int16_t()> not_sets;
  std::function<int16_t(int32_t* count)> estimate;
};
void SetPhraseIndexCalls(PhraseIndexCalls calls);

}  // namespace brev::wordsearch
