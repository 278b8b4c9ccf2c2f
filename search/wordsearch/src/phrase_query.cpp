/*
 * Runs text queries against the word index library through a replaceable table of calls.
 * ReadSearchOptions fetches the settings from the configuration record, and StartQuery passes them
 * to the library and begins a new query. The line searches follow, JoinLines combines their
 * results, and EstimateMatches gives the count. The table is a single static object, so a change
 * made by SetPhraseIndexCalls applies to the queries that come after it.
 */
#include "wordsearch/phrase_query.h"

#include "brantel32/brantel32.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/index_query.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/form.h"
#include "ipcstore/ipcstore.h"
#include "layouts/record_file.h"

namespace brev::wordsearch {

namespace {

PhraseIndexCalls LibraryCalls() {
  return {[] { return static_cast<int16_t>(clear_important()); },
          [](char* word) { return static_cast<int16_t>(index_important(word)); },
          [](int16_t coding, int16_t conflation, int16_t minimum, int16_t expansion) {
            return static_cast<int16_t>(index_option(coding, conflation, minimum, expansion));
          },
          [](char* text, int16_t group, int16_t phrase) {
            return static_cast<int16_t>(index_search(text, group, phrase));
          },
          [] { return static_cast<int16_t>(index_and()); },
          [] { return static_cast<int16_t>(index_or()); },
          [] { return static_cast<int16_t>(index_not()); },
          [](int32_t* count) { return static_cast<int16_t>(index_estimate(count)); }};
}

// The table is filled from the library on first use. SetPhraseIndexCalls assigns into the same
// object, so a reference to it stays valid.
PhraseIndexCalls& Calls() {
  static PhraseIndexCalls calls = LibraryCalls();
  return calls;
}

int16_t SwitchOn(const core::FieldDescriptor& field) { return core::SameText(core::FieldText(field), "Y") ? 1 : 0; }

int16_t SearchLine(const forms::Form& form, const std::string& line, int16_t field_group, int16_t phrase) {
  const int32_t window = form.hWnd();
  ipc_write("CURRENT_HWND", &window, static_cast<short>(sizeof window));
  // The library upper-cases and cleans the text in place, and may lengthen
  // a term by its end mark.
  std::vector<char> text(line.begin(), line.end());
  // The 256 zero bytes end the string and give the library room to grow it: a line of 10
  // characters gets a buffer of 266.
  text.resize(line.size() + 256, '\0');
  return Calls().search(text.data(), field_group, phrase);
}

}  // namespace

void SetPhraseIndexCalls(PhraseIndexCalls calls) {
  const PhraseIndexCalls library = LibraryCalls();
  // Without a search call the whole table is replaced by the library's, whatever else it held, so
  // passing an empty table restores the library.
  if (!calls.search) calls = library;
  // A double that records only some joins leaves the others to the library.
  if (!calls.or_sets) calls.or_sets = library.or_sets;
  if (!calls.not_sets) calls.not_sets = library.not_sets;
  Calls() = std::move(calls);
}

int16_t ReadSearchOptions(const core::FieldDescriptor& highest_record, SearchOptions& options) {
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  // A failed read returns before options is touched, so the caller's values stay as they were.
  if (core::db_io_erc != 0) return core::db_io_erc;
  options.highest_record = core::FieldNumber(highest_record);
  options.term_coding = SwitchOn(core::CONF_sound_alike);
  options.conflation = SwitchOn(core::CONF_conflation);
  options.minimum_length = static_cast<int16_t>(core::FieldNumber(core::CONF_min_word_length));
  options.important_words.clear();
  for (int i = 0; i < core::CONF_important_words.repeat_count; ++i) {
    std::string word = core::TrimRight(core::FieldText(core::FieldElement(core::CONF_important_words, i)));
    // The first blank element ends the list, and words placed after a gap are not read.
    if (word.empty()) break;
    options.important_words.push_back(std::move(word));
  }
  return 0;
}

std::string SearchOptionsNotRead(int16_t erc) {
  return core::WithUnreachableReason("Error reading CONF. record. Erc = " + std::to_string(erc), erc);
}

void StartQuery(const SearchOptions& options, bool use_synonyms) {
  core::LoadNoiseWords();
  PhraseIndexCalls& calls = Calls();
  calls.clear_important();
  // Each word is copied because the library call takes a writable pointer, and the options are
  // const.
  for (std::string word : options.important_words) calls.important(word.data());
  calls.option(options.term_coding, options.conflation, options.minimum_length, use_synonyms ? 1 : 0);
  core::db_io_index_start(options.highest_record);
}

int16_t SearchPhraseLine(const forms::Form& form, const std::string& line, int16_t field_group) {
  return SearchLine(form, line, field_group, -1);
}

int16_t SearchWordLine(const forms::Form& form, const std::string& line, int16_t field_group) {
  return SearchLine(form, line, field_group, 0);
}

int16_t JoinLines(LineJoin join) {
  switch (join) {
    case LineJoin::Or:
      return Calls().or_sets();
    case LineJoin::ButNot:
      return Calls().not_sets();
    case LineJoin::And:
      break;
  }
  // And is handled after the switch, so that a value outside the three cases joins with And too.
  return Calls().and_sets();
}

int16_t EstimateMatches(int32_t& count) {
  // Zeroed first, so that a call that fails without writing leaves 0 and no stale count.
  count = 0;
  return Calls().estimate(&count);
}

}  // namespace brev::wordsearch
