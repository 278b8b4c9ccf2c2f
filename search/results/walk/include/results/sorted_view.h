// The sorted view of a matched-records list: one sort record per accepted
// hit (the key, then the internal number as "00000000") handed to the
// record sort, read back into the numbers the page walk then follows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "results/page_walk.h"

namespace brev::results {

// The record sort's calls; tests replace them to inject failures. A
// default-constructed table restores the in-memory sort.
struct SortCalls {
  std::function<int16_t(int16_t key_length, int16_t ascending)> begin;
  std::function<int16_t(const std::string& record)> release;
  std::function<int16_t(std::string& buffer)> take;  // sort_return; buffer of the records' length
  std::function<int16_t()> end;
};
void SetSortCalls(SortCalls calls);
const SortCalls& CurrentSortCalls();

// How a date goes into a sort value: "yyyymmdd" (blank without a date) or
// its 4 stored bytes (four NULs without a date); both order by date.
enum class SortDateForm { Digits, RawBytes };
bool IsDateSortField(ListKind kind, int sort_field);
// The sort value of the record in the list file's buffer (not cut).
std::string SortValue(ListKind kind, int sort_field, SortDateForm date_form);

// 64 for documents, 256 for file folders and boxes.
int SortRecordLength(ListKind kind);
// The key width of the sort column, 0 when the list has no such column.
int SortKeyWidth(ListKind kind, int sort_field);
// The sort record of the hit, or blanks when it cannot be read.
std::string BuildSortRecord(ListKind kind, int sort_field, int32_t number);

struct FeedHooks {
  // Before each hit: lets window events run; false leaves the feed at once.
  std::function<bool()> yield;
};

enum class FeedResult {
  NotBegun,  // the sort could not begin
  Failed,    // a record was refused; the sort was ended
  Left,      // the feed was left (cancel or closing); the sort is still alive
  Fed,       // every accepted hit (or the limit) was released
};

// Feeds the hits of the index to a new sort. `limit` 0 feeds every hit;
// otherwise a hit beyond `limit` shows the notice and sets `cut`.
FeedResult SortSearchResults(PageWalk& walk, int sort_field, int16_t ascending, bool restricted, int limit,
                             bool& cut, const FeedHooks& hooks);
// Feeds every hit of the index to a new sort of `record_length`-byte
// records (ascending -1, descending 0) built by `build`; a blank record is
// left out. NotBegun after "Can't sort records.", Failed after a refusal
// (the sort ended), else Fed with the sort alive.
FeedResult FeedEveryHit(int16_t record_length, int16_t ascending,
                        const std::function<std::string(int32_t number)>& build);
// The sort record `build` makes for a sort begun, reading its record: a read
// that failed (core::RecordReadError) ends the sort before it goes on, so
// that no sort is left begun for the next one.
std::string ReadForSort(const std::function<std::string()>& build);
// The record number after the key of `width` in the live sort's next
// record; 0 at the end.
int32_t TakeSortedNumber(int record_length, int width);

// Reads the sort back into 8-digit numbers and ends it.
std::vector<std::string> ReadSortedNumbers(ListKind kind, int sort_field);
// The next record of the live sort (the print of a cut view); 0 at the end.
int32_t NextSortedRecordNo(ListKind kind, int sort_field);
void EndSort();

}  // namespace brev::results
