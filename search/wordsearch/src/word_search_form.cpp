/*
 * Carries out a word search from reading the options to showing the estimate. RunWordSearch
 * fetches the options and calls SearchPairs, which searches and joins the lines pair by pair and
 * then asks for the count. A result of 0 means that the run has ended and the user has already had
 * a message or been sent back to a text box. Search and join failures leave through EndRun, which
 * unlocks the form and restores the pointer.
 */
#include "wordsearch/word_search_form.h"

#include "app/child_forms.h"
#include "app/program_state.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "layouts/record_file.h"

namespace brev::wordsearch {

namespace {

const char* JoinName(LineJoin join) {
  switch (join) {
    case LineJoin::Or:
      return "OR";
    case LineJoin::ButNot:
      return "NOT";
    case LineJoin::And:
      break;
  }
  return "AND";
}

}  // namespace

WordSearchForm::JoinOptions WordSearchForm::AddJoinOptions(forms::Container& in, int left, int top,
                                                           std::array<const char*, 3> names) {
  // The order matters beyond the captions: SearchPair reads the second button as And and the third
  // as But not, and the echoed option number follows the same order.
  const char* captions[] = {"Or", "And", "But not"};
  JoinOptions options{};
  for (size_t i = 0; i < 3; ++i) {
    options[i] = Add<forms::OptionButton>(names[i], forms::In(in));
    options[i]->SetCaption(captions[i]);
    options[i]->Move(left + static_cast<int>(i) * 900, top, i == 2 ? 1000 : 880, 255);
  }
  options[0]->SetValue(true);
  return options;
}

void WordSearchForm::AddSynonymQuestion(int left, int top, const char* label, const char* caption,
                                        const char* yes, const char* no) {
  synonym_box_ = Add<forms::PictureBox>("picSynonyms");
  synonym_box_->SetBorderStyle(0);
  synonym_question_ = Add<forms::Label>(label, forms::In(*synonym_box_));
  synonym_question_->SetCaption(caption);
  // The question is measured so that the buttons start right behind it. A text 2000 wide puts Yes
  // at 2120 and No at 2900, in a box 3620 wide.
  const int question = TextWidth(caption) + 120;
  synonym_question_->Move(0, 20, question, 255);
  synonyms_yes_ = Add<forms::OptionButton>(yes, forms::In(*synonym_box_));
  synonyms_yes_->SetCaption("Yes");
  synonyms_yes_->Move(question, 0, 750, 255);
  synonyms_no_ = Add<forms::OptionButton>(no, forms::In(*synonym_box_));
  synonyms_no_->SetCaption("No");
  synonyms_no_->Move(question + 780, 0, 700, 255);
  synonym_box_->Move(left, top, question + 1500, 300);
  synonyms_yes_->SetValue(true);
}

void WordSearchForm::ApplySynonymDefault() {
  // Yes stands if the record cannot be read. No needs a successful read and a field that is not
  // exactly "Y".
  synonyms_yes_->SetValue(true);
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  if (core::db_io_erc == 0 && core::FieldText(core::CONF_synonyms) != "Y") synonyms_no_->SetValue(true);
}

std::optional<std::string> WordSearchForm::SelectedNumber(std::initializer_list<forms::OptionButton*> options) {
  int number = 1;
  for (forms::OptionButton* option : options) {
    if (option->Value()) return std::to_string(number);
    ++number;
  }
  return std::nullopt;
}

void WordSearchForm::SelectStandardDatabase(int16_t connection) {
  std::string directory = "data";
  core::CheckDovranePath(directory);
  core::db_io_setDirectory(connection, directory, "std");
}

void WordSearchForm::InStandardConf(const std::function<void()>& read) {
  // The file is closed before each change of directory and opened after it, so that each open uses
  // the directory just set. The callback has to return normally, since the way back to the form's
  // own database comes after it.
  core::db_io_close(kConf);
  SelectStandardDatabase(OwnConnection());
  core::db_io_open(kConf, "");
  read();
  core::db_io_close(kConf);
  core::db_io_setDirectory(OwnConnection(), core::DatabaseDir, core::DbPrefix);
  core::db_io_open(kConf, "");
}

int16_t WordSearchForm::ReadStandardSearchOptions(SearchOptions& options) {
  int16_t status = 0;
  // The box index size takes the place of the highest record number here; the other options are
  // read as usual, but from the standard database.
  InStandardConf([&] { status = ReadSearchOptions(core::CONF_box_index_size, options); });
  return status;
}

void WordSearchForm::SetBusy(bool busy) { core::StartupComplete = busy ? 0 : -1; }

void WordSearchForm::EndRun(const std::string& message) {
  app::LockFormDuringSearch(*this, 0);
  core::ShowDefaultPointer(*this);
  // An empty message still unlocks the form and restores the pointer, which is all that SearchPair
  // needs for a result of -2.
  if (!message.empty()) core::ShowMessage(message, forms::vbOKOnly, "");
}

bool WordSearchForm::SearchPair(const LinePair& pair, forms::TextBox& stop_focus) {
  auto search = [&](const std::string& line, const std::string& failure) {
    const int16_t r = SearchWordLine(*this, line, pair.field_group);
    if (r == 0) return true;
    // This result shows no message and only returns the focus to the text box. Other codes are
    // appended to the text, so -5 on the second line reads "Search failure #-5".
    if (r == -2) {
      EndRun("");
      stop_focus.SetFocus();
    } else {
      EndRun(r == -3 ? std::string("Indexing engine is not open") : failure + std::to_string(r));
    }
    return false;
  };
  if (!search(pair.first->Text(), "Index search failure on 1st search line. Erc ")) return false;
  // With a blank second line there is nothing to join, and the first line's result stands for the
  // pair.
  if (core::Trim(pair.second->Text()).empty()) return true;
  if (!search(pair.second->Text(), "Search failure #")) return false;
  // Or also applies when no button is selected.
  const LineJoin join = pair.join[1]->Value() ? LineJoin::And : pair.join[2]->Value() ? LineJoin::ButNot : LineJoin::Or;
  if (const int16_t r = JoinLines(join); r != 0) {
    EndRun(std::string("Index '") + JoinName(join) + "' failure #" + std::to_string(r));
    return false;
  }
  return true;
}

int32_t WordSearchForm::SearchPairs(const SearchOptions& options, const WordRun& run) {
  StartQuery(options, synonyms_yes_->Value());
  app::LockFormDuringSearch(*this, -1);
  for (size_t i = 0; i < run.pairs.size(); ++i) {
    if (!SearchPair(run.pairs[i], *run.stop_focus)) return 0;
    // Each pair after the first is joined as soon as it has been searched, so three pairs give (1
    // and 2) and 3.
    if (i > 0) {
      if (const int16_t r = JoinLines(LineJoin::And); r != 0) {
        EndRun("Index 'AND' failure #" + std::to_string(r));
        return 0;
      }
    }
  }
  int32_t count = 0;
  const int16_t r = EstimateMatches(count);
  // The form is unlocked for both outcomes. On success the pointer is left alone until
  // RunWordSearch has shown the estimate.
  app::LockFormDuringSearch(*this, 0);
  if (r == -1 || count == 0) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage(r == -1 ? "No significant words in request" : "No record was found to match the search criteria",
                      forms::vbOKOnly, "");
    run.message_focus->SetFocus();
    return 0;
  }
  return count;
}

void WordSearchForm::RunWordSearch(const WordRun& run) {
  SetBusy(true);
  SearchOptions options;
  if (const int16_t erc = run.read_options(options); erc != 0) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage(SearchOptionsNotRead(erc), forms::vbOKOnly, "");
    run.close_form();
  } else if (const int32_t count = SearchPairs(options, run); count > 0) {
    run.show_estimate(count);
    for (const char* name : run.other_forms) UnloadForms({name});
    core::ShowDefaultPointer(*this);
  }
  // Reached after a failure as well as after a success, so the busy mark does not outlast the run.
  SetBusy(false);
}

}  // namespace brev::wordsearch
