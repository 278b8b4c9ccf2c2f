// What the word search forms of documents, file folders and boxes share on
// top of the restriction stage: two search lines joined by "Or", "And" or
// "But not", the question whether the synonym dictionary is used, and the
// search run itself. While a run works the program tells the launcher it is
// busy; however the run ends, it is ready again afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
  // The synonym question, its "Yes" and "No" options ("Yes" selected), in a
  // borderless box of their own: option buttons in one container are one group.
  void AddSynonymQuestion(int left, int top, const char* label, const char* caption, const char* yes,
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
  // Runs `read` with CONF open in the standard database; CONF is open in the
  // current database again afterwards.
  void InStandardConf(const std::function<void()>& read);
  // The standard database selected on the connection (files opened next open there).
  static void SelectStandardDatabase(int16_t connection);

  // A search run after the lines were checked, the hourglass shown.
  struct WordRun {
    std::function<int16_t(SearchOptions&)> read_options;  // "C00" of the database searched
    std::vector<LinePair> pairs;                           // joined by AND when more than one
    forms::TextBox* stop_focus;                            // after the user stopped the library
    forms::TextBox* message_focus;                         // after "No significant words" or nothing found
    std::function<void()> close_form;                      // "C00" unreadable
    std::function<void(int32_t count)> show_estimate;      // records found: the restriction stage
    std::vector<const char*> other_forms;                  // unloaded after a success, in order
  };
  // The program is busy from the reading of "C00" to the end, however it ends.
  void RunWordSearch(const WordRun& run);

  // The launcher finds the program busy while a run works.
  static void SetBusy(bool busy);

  // The controls a search of one pair of lines swaps between its two
  // stages: OK runs the search, then the list button takes its place and
  // the restriction frame and the sort frame show.
  struct PairStages {
    forms::Label* status;  // the search stage's heading, then the estimate
    forms::Frame* restrictions;
    forms::TextBox *first, *second;
    JoinOptions join;
    forms::CommandButton *ok, *cancel, *list;
    int search_height, restriction_height;
    std::optional<int> search_width;
  };
  void ShowPairSearchStage(const PairStages& stages, const std::string& heading);
  // The estimate shown, `opened` (the frame the restrictions are entered
  // in) enabled and the lines closed.
  void ShowPairRestrictionStage(const PairStages& stages, int32_t estimate, forms::Frame& opened);
  // OK of the search stage: the first line must hold words; `close_form`
  // runs when "C00" cannot be read, `show_estimate` after a success.
  void RunPairSearch(const PairStages& stages, int16_t field_group,
                     std::function<int16_t(SearchOptions&)> read_options, std::function<void()> close_form,
                     std::function<void(int32_t count)> show_estimate, std::vector<const char*> other_forms);
  // Cancel: from the restriction stage back to the search stage, from the
  // search stage the form closes.
  void CancelPairStage(const PairStages& stages, const std::function<void()>& return_to_search);
  // The lines and options as the result list echoes them.
  std::vector<app::ResultLabel> PairEcho(const PairStages& stages) const;

  forms::PictureBox* synonym_box_ = nullptr;
  forms::Label* synonym_question_ = nullptr;
  forms::OptionButton *synonyms_yes_ = nullptr, *synonyms_no_ = nullptr;

 private:
  // The pairs over a new query: the estimate, or 0 after the message.
  int32_t SearchPairs(const SearchOptions& options, const WordRun& run);
  // Searches one pair; false after its failure message (none when stopped).
  bool SearchPair(const LinePair& pair, forms::TextBox& stop_focus);
  void EndRun(const std::string& message);
};

}  // namespace brev::wordsearch
