// The walk of the extended metadata and addressee result lists over the
// internal numbers a search handed over, without a window: the numbers in
// hand-over or sorted order (both read by position, with an index from
// number to position), each record read through the record layer and held
// against the user's access, and a page of rows from a start number.
//
// The walk keeps its own copy of the numbers, taken when the list loads: a
// later search does not change what an open list walks or prints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brev::extmeta {

enum class MatchKind { Folders, Documents };

struct MatchFillHooks {
  // After every 10th record passed over: lets window events run; false ends the fill.
  std::function<bool()> yield;
  // After each row: true ends the fill.
  std::function<bool()> stop_requested;
  // A row was added (the document lists redraw at once).
  std::function<void()> row_added;
};

struct MatchPage {
  int16_t rows = 0;
  int32_t eliminated = 0;
  bool stopped = false;
  std::vector<int32_t> keys;
  std::vector<std::vector<std::string>> cells;
};

enum class MatchSortOutcome { Sorted, NotBegun, Refused, Left };

class MatchWalk {
 public:
  // `numbers`: entries 1 to count of a hand-over list (entry 0 unused);
  // entries that hold no number are left out.
  MatchWalk(MatchKind kind, const std::vector<std::string>& numbers, int32_t count);

  MatchKind Kind() const { return kind_; }
  int32_t Count() const { return static_cast<int32_t>(received_.size()); }
  void SetFolderTitleMode(char mode) { title_mode_ = mode; }
  bool SortedOrder() const { return sorted_on_; }
  void UseReceivedOrder() { sorted_on_ = false; }

  // The number after `n` in the list's order (0: the first); 0 at the end.
  int32_t Next(int32_t n) const;
  bool IsLast(int32_t n) const { return Next(n) < 1; }

  // Feeds every readable record to the record sort and reads the sorted
  // numbers back. `yield` runs before each number; false (the window went)
  // ends the sort. Sorted switches the list to the sorted order.
  MatchSortOutcome Sort(const std::function<bool()>& yield);
  // The sort record of a number: blanks when the record cannot be read.
  std::string SortRecord(int32_t n) const;

  // Reads the record into its file buffer (a document with its parent
  // folder) and tests the user's access: true when it may be shown.
  bool ReadShown(int32_t n);
  // The cells of the record just read.
  std::vector<std::string> RowCells() const;

  MatchPage Fill(int32_t start, int16_t rows_per_page, const MatchFillHooks& hooks);

 private:
  int32_t NextIn(const std::vector<int32_t>& order, const std::unordered_map<int32_t, size_t>& at, int32_t n) const;

  MatchKind kind_;
  char title_mode_ = 'N';
  bool parent_read_ = false;
  std::vector<int32_t> received_;
  std::unordered_map<int32_t, size_t> received_at_;
  std::vector<int32_t> sorted_;
  std::unordered_map<int32_t, size_t> sorted_at_;
  bool sorted_on_ = false;
};

// The page heading: caption + "Page n", " of n" on a page that is not full.
std::string PageHeading(const std::string& caption, int16_t page, bool full);
// The elimination note of a page: "1 record was eliminated from this page"
// or "n records were eliminated from this page" (documents);
// "1 record has been eliminated from this page" (file folders).
std::string EliminationNote(MatchKind kind, int32_t eliminated);

}  // namespace brev::extmeta
