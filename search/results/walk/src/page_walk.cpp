#include "results/page_walk.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "core/dates.h"
#include "core/index_query.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "results/restriction_filter.h"

namespace brev::results {

namespace {

constexpr int32_t kYieldEvery = 10;

// The current record against the word query: 1 passes, 0 not, below 0 the re-check's error.
int16_t Recheck(ListKind kind, core::BoxContentTexts& contents) {
  const int16_t check = core::db_io_index_check(CheckText(kind, contents));
  if (check < 0) return check;
  return check > 0 ? 1 : 0;
}

}  // namespace

bool NextIndexHit(int32_t& number) {
  const int32_t before = number;
  if (core::db_io_index_next(number) != 0 && number == before) number = 0;
  if (number < 1) number = 0;
  return number > 0;
}

PageWalk::PageWalk(ListKind kind, ListLabels labels)
    : kind_(kind), labels_(std::move(labels)), global_search_(labels_.Parent() == "G") {}

bool PageWalk::Advance(int32_t& number) const {
  if (sorted_ != nullptr) {
    number = sorted_->Next(number);
    return number > 0;
  }
  return NextIndexHit(number);
}

bool PageWalk::PassesRestrictions() {
  if (!restricted_) restricted_ = NoRestrictionCriteria(kind_, labels_) != 1;
  if (!*restricted_) return true;
  if (!criteria_) criteria_.emplace(labels_);
  return CheckRestrictionCriteria(kind_, *criteria_) == 0;
}

// A document's folder is read once the document has passed: no test reads
// it from the FILE buffer (the access test and the location criterion read
// the folder themselves); the row's folder cells ask whether it was found.
// Most candidates of a large file fail the re-check, and each would cost a
// second record read.
int16_t PageWalk::TestCandidate(int32_t number) {
  // The record's date tests read the date format once.
  const core::ShortDateFormatHeld record_format;
  if (!ReadListRecord(kind_, number)) return 0;
  if (kind_ == ListKind::Documents) {
    if (!PassesRestrictions()) return 0;
    if (AccessWithheld(kind_, global_search_)) return 0;
  } else {
    if (AccessWithheld(kind_, global_search_)) return 0;
    if (!PassesRestrictions()) return 0;
  }
  const int16_t result = Recheck(kind_, contents_);
  if (result > 0 && kind_ == ListKind::Documents) row_options_.parent_file_read = core::ReadParentFile() != 0;
  return result;
}

int16_t TestGlobalHit(ListKind kind, int32_t number, core::BoxContentTexts& contents) {
  const core::ShortDateFormatHeld record_format;
  if (!ReadListRecord(kind, number)) return 0;
  constexpr bool kGlobalSearch = true;
  if (AccessWithheld(kind, kGlobalSearch)) return 0;
  const int16_t result = Recheck(kind, contents);
  // A passing document's folder stays in the FILE buffer, as after the walk's test.
  if (result > 0 && kind == ListKind::Documents) core::ReadParentFile();
  return result;
}

// The sorted view's feed sorts by the document's own fields: no folder read.
bool PageWalk::RecordQualifies(int32_t number) {
  const core::ShortDateFormatHeld record_format;
  if (number <= 0 || !ReadListRecord(kind_, number)) return false;
  if (!PassesRestrictions()) return false;
  return !AccessWithheld(kind_, global_search_);
}

PageFill PageWalk::Fill(int32_t& start, int16_t rows_per_page, const WalkHooks& hooks) {
  PageFill fill;
  int32_t number = start;
  // The rows of one page look each category term up once.
  std::map<std::string, std::string> category_ids;
  row_options_.category_ids = &category_ids;
  // Between the caller's hooks the records' tests and rows read the date
  // format once, and their reads share one snapshot of the database: both
  // are let go before any hook runs, so no events run while they are held
  // and a change made meanwhile is seen.
  std::optional<core::ShortDateFormatHeld> date_format;
  std::optional<core::ReadGroupHeld> reads;
  auto hold_between_hooks = [&] {
    if (!date_format) date_format.emplace();
    if (!reads) reads.emplace(ListFileOf(kind_));
  };
  auto let_go = [&] {
    reads.reset();
    date_format.reset();
  };
  // A new snapshot's first candidate reads ahead those the snapshot is
  // likely to reach: it is let go at the next row or the next 10th
  // elimination, and the fill so far tells how many candidates a row takes.
  // On a server that is one round trip for them all; a record read ahead
  // and not reached costs about what it saves.
  auto read_ahead = [&] {
    const int32_t per_row = (fill.eliminated + fill.rows + 1) / (fill.rows + 1);
    const int32_t ahead = std::min(per_row, kYieldEvery - fill.eliminated % kYieldEvery);
    if (ahead > 1) ReadListRecordsAhead(kind_, number, int16_t(ahead), [this](int32_t& n) { return Advance(n); });
  };
  // The next passing hit into `number` (0 at the end); false when the walk must end.
  auto find_next = [&]() -> bool {
    while (Advance(number)) {
      const bool snapshot_starts = !reads;
      hold_between_hooks();
      if (snapshot_starts) read_ahead();
      const int16_t result = TestCandidate(number);
      if (result > 0) return true;
      if (result < 0) {
        fill.check_error = result;
        return false;
      }
      ++fill.eliminated;
      if (fill.eliminated % kYieldEvery == 0 && hooks.yield) {
        let_go();
        if (!hooks.yield()) {
          fill.stopped = true;
          number = 0;
          return false;
        }
      }
    }
    return true;
  };
  bool going = find_next();
  while (going && number > 0 && fill.rows < rows_per_page) {
    hold_between_hooks();
    fill.cells.push_back(RowCells(kind_, row_options_, contents_));
    fill.keys.push_back(number);
    ++fill.rows;
    if (hooks.row_added) {
      let_go();
      hooks.row_added(number, fill.cells.back());
    }
    going = find_next();
    if (going && hooks.stop_requested) {
      let_go();
      if (hooks.stop_requested()) {
        fill.stopped = true;
        going = false;
      }
    }
  }
  row_options_.category_ids = nullptr;
  // A stopped or failed fill leaves its rows for the caller to judge.
  start = fill.check_error < 0 || fill.stopped ? 0 : number;
  return fill;
}

}  // namespace brev::results
