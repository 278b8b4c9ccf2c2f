// The record sort: a slot per record, a non-recursive quicksort with a
// random pivot and a stack of 20 ranges (the larger half is pushed).
#include "engine/query/indexing/record_sort.h"

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace brev::engine {

namespace {

struct SortState {
  std::uint16_t size = 0;
  std::uint32_t limit = 0;
  std::vector<std::vector<std::uint8_t>> records;
  std::size_t position = 0;
  int status = 0;
  bool active = false;
};

// One state shared by Sort_Records, Release_Record and Return_Record. A sort started from within
// another's input or output procedure would wipe out the outer one's records.
SortState& Current() {
  static SortState state;
  return state;
}

// With size 0 the record's first byte is its length, and the stored record includes that byte: a
// length of 5 takes 6 bytes.
std::size_t LengthOf(const SortState& s, const std::uint8_t* record) {
  if (s.size == 0) return static_cast<std::size_t>(record[0]) + 1;
  return s.size;
}

void QuickSort(SortState& s, const Sort_Less& less) {
  // The fixed seed makes the same input come out in the same order every time. Records that
  // compare equal may still change places.
  std::mt19937 random(12345);
  std::vector<std::pair<long, long>> stack{{0, static_cast<long>(s.records.size()) - 1}};
  std::vector<std::uint8_t> pivot;
  while (!stack.empty()) {
    auto [low, high] = stack.back();
    stack.pop_back();
    while (low < high) {
      const long pick = low + static_cast<long>(random() % static_cast<unsigned long>(high - low));
      // The pivot is copied because the swaps below may move the record it came from.
      pivot = s.records[static_cast<std::size_t>(pick)];
      // The caller's comparison must be false for equal records: the two scans stop at a record
      // equal to the pivot, and that stop is what keeps i and j within the range.
      long i = low, j = high;
      do {
        while (less(s.records[static_cast<std::size_t>(i)].data(), pivot.data())) ++i;
        while (less(pivot.data(), s.records[static_cast<std::size_t>(j)].data())) --j;
        if (i <= j) {
          if (i != j) std::swap(s.records[static_cast<std::size_t>(i)], s.records[static_cast<std::size_t>(j)]);
          ++i;
          --j;
        }
      } while (i <= j);
      // The larger part waits on the stack and the smaller is sorted at once. Each range taken on
      // is thus at most about half the one before, which keeps the stack short, about 16 entries
      // for 65,534 records.
      if (j - low > high - i) {
        if (j - low > 0) stack.push_back({low, j});
        low = i;
      } else {
        if (high - i > 0) stack.push_back({i, high});
        high = j;
      }
    }
  }
}

}  // namespace

int Sort_Records(std::uint16_t maximum, std::uint16_t record_size, const std::function<void()>& input,
                 const std::function<void()>& output, const Sort_Less& less) {
  SortState& s = Current();
  s = SortState{};
  s.size = record_size;
  // 0 and 65535 both ask for the largest sort, 65,534 records.
  s.limit = maximum == 0 || maximum == 65535 ? 65534 : maximum;
  s.active = true;
  input();
  // A failed release leaves its status behind, and then neither the sort nor the output procedure
  // runs; the caller learns of it only from the returned status.
  if (s.status == sort_status::kOk && !s.records.empty()) QuickSort(s, less);
  if (s.status == sort_status::kOk) {
    s.position = 0;
    output();
  }
  const int status = s.status;
  s = SortState{};
  return status;
}

// Copies the record, so the caller may use its buffer again at once. Returns false outside a sort
// and after an earlier failure.
bool Release_Record(const void* record) {
  SortState& s = Current();
  if (!s.active || s.status != sort_status::kOk) return false;
  if (s.records.size() >= s.limit) {
    s.status = sort_status::kTooMany;
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  s.records.emplace_back(bytes, bytes + LengthOf(s, bytes));
  return true;
}

// The buffer must hold a whole record: the fixed size, or up to 256 bytes for a length-prefixed
// text. False means that all are returned or that no sort is running.
bool Return_Record(void* buffer) {
  SortState& s = Current();
  if (!s.active || s.position >= s.records.size()) return false;
  const std::vector<std::uint8_t>& record = s.records[s.position++];
  std::memcpy(buffer, record.data(), record.size());
  return true;
}

}  // namespace brev::engine
