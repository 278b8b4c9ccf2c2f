// The walk of a matched-records list over the index hits, without a
// window: each hit is read by its internal number, tested for access, held
// against the restriction criteria and re-checked against the word query;
// a page takes the passing records from a start number. Windows and
// prints share it.
//
// The list keeps no copy of its hits: the record source is the index
// library's current result (or the sorted view's numbers). A hit source
// that answers "no further hit" without moving the number ends the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "results/list_labels.h"
#include "results/list_records.h"
#include "results/restriction_filter.h"
#include "results/sorted_numbers.h"

namespace brev::results {

struct WalkHooks {
  // After every 10th elimination of a fill: lets window events run; false
  // ends the walk (a stop was asked for, the search was replaced, the
  // window is going).
  std::function<bool()> yield;
  // After each row: true ends the walk.
  std::function<bool()> stop_requested;
  // A row was added to the page (the documents list redraws at once).
  std::function<void(int32_t number, const std::vector<std::string>& cells)> row_added;
};

// A stopped fill or one ended by a re-check error keeps the rows it found;
// the list counts it as a fill of no rows.
struct PageFill {
  int16_t rows = 0;
  int32_t eliminated = 0;
  bool stopped = false;
  int16_t check_error = 0;  // the negative index_check code that ended the fill
  std::vector<int32_t> keys;
  std::vector<std::vector<std::string>> cells;
};

class PageWalk {
 public:
  PageWalk(ListKind kind, ListLabels labels);

  ListKind Kind() const { return kind_; }
  const ListLabels& Labels() const { return labels_; }
  void SetShowCategory(bool on) { row_options_.show_category = on; }
  void SetFolderTitleMode(char mode) { row_options_.folder_title_mode = mode; }
  // Walks the sorted view's numbers instead of the index (nullptr: the index).
  void UseSortedNumbers(const SortedNumbers* numbers) { sorted_ = numbers; }
  bool SortedView() const { return sorted_ != nullptr; }

  // Moves `number` to the next hit; false (number 0) at the end.
  bool Advance(int32_t& number) const;
  // Advances and answers true when there is no further hit.
  bool IsLastHit(int32_t& number) const { return !Advance(number); }
  // Reads and tests one hit: 1 passes, 0 eliminated, below 0 the re-check's error.
  int16_t TestCandidate(int32_t number);
  // The hit exists and passes access and criteria (no re-check).
  bool RecordQualifies(int32_t number);
  // Fills one page from `start` (0: the first page); `start` becomes the
  // first passing hit after the page, or 0.
  PageFill Fill(int32_t& start, int16_t rows_per_page, const WalkHooks& hooks);
  // Box contents the walk's tests and rows could not read: they went on
  // without them, and the window or the print tells it once, after the
  // page or the print.
  bool ContentFailed() const { return contents_.Failed(); }
  void TellContentFailure() { contents_.TellFailure(); }

 private:
  // The current record against the criteria; the labels' answer to "any
  // criterion?" is asked once and they are indexed once (the labels do not
  // change in a walk).
  bool PassesRestrictions();

  ListKind kind_;
  ListLabels labels_;
  bool global_search_;  // the labels' parent, read once
  std::optional<bool> restricted_;
  std::optional<CriteriaLabels> criteria_;  // indexed at the first record a criterion is held against
  RowOptions row_options_;
  core::BoxContentTexts contents_;
  const SortedNumbers* sorted_ = nullptr;
};

// Moves `number` to the index's next hit; false (number 0) at the end or
// when the index answers an error without moving on.
bool NextIndexHit(int32_t& number);

// A hit printed by the global search: read, visible by the user's grants in
// the listed database, re-checked (a box's content read through `contents`,
// which the print tells once); no restriction criteria. 1 printable, 0
// skipped, below 0 the re-check's error.
int16_t TestGlobalHit(ListKind kind, int32_t number, core::BoxContentTexts& contents);

}  // namespace brev::results
