// What the word search forms of documents, file folders and boxes share on
// top of the restriction stage: two search lines joined by "Or", "And" or
// "But not", the question whether the synonym dictionary is used, and the
// search run itself. While a run works the program tells the launcher it is
// busy; however the run ends, it is ready again afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wordsearch/phrase_query.h"
#include "wordsearch/phrase_search_form.h"

namespace brev::wordsearch {

class WordSearchForm : public PhraseSearchForm {
 public:
  using PhraseSearchForm::PhraseSearchForm;

 protected:
  using JoinOptions = std::array<forms::OptionButton*, 3>;  // "Or", "And", "But not"

  // One pair of search lines of a field group: the second line, when not
  // blank, is joined to the first by the selected option.
  struct LinePair {
    forms::TextBox* first;
    forms::TextBox* second;
    JoinOptions join;
    int16_t field_group;
  };

  // Three options in a row inside `in`, "Or" selected.
  JoinOptions AddJoinOptions(forms::Container& in, int left, int top, std::array<const char*, 3> names);
  // The synonym question, its "Yes" and "No" options ("Yes" selected).
  void AddSynonymQuestion(forms::Container& in, int top, const char* label, const char* caption, const char* yes,
                          const char* no);
  // "Yes", then "No" when "C00" of the database whose CONF is open is read
  // and its synonym switch is not exactly "Y".
  void ApplySynonymDefault();
  // The number of the selected option ("1" ...), none when none is selected.
  static std::optional<std::string> SelectedNumber(std::initializer_list<forms::OptionButton*> options);
  std::optional<std::string> SynonymNumber() const { return SelectedNumber({synonyms_yes_, synonyms_no_}); }

  // Reads "C00" of the standard database into `options`: CONF is moved there
  // for the read and always left open in the current database again.
  int16_t ReadStandardSearchOptions(SearchOptions& options);

  // The run after the lines were checked: the pairs (joined by AND when more
  // than one) over a new query. Returns the estimate when records were found
  // (the form unlocked, the pointer still the hourglass); otherwise 0 after
  // the message, focus on `stop_focus` when the user stopped the library and
  // on `message_focus` after "No significant words" or "nothing found".
  int32_t RunWordSearch(const SearchOptions& options, const std::vector<LinePair>& pairs,
                        forms::TextBox& stop_focus, forms::TextBox& message_focus);

  // The launcher finds the program busy while a run works.
  static void SetBusy(bool busy);

  forms::Label* synonym_question_ = nullptr;
  forms::OptionButton *synonyms_yes_ = nullptr, *synonyms_no_ = nullptr;

 private:
  // Searches one pair; false after its failure message (none when stopped).
  bool SearchPair(const LinePair& pair, forms::TextBox& stop_focus);
  void EndRun(const std::string& message);
};

}  // namespace brev::wordsearch
