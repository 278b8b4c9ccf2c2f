// The records lie end to end in blocks of 64 KB, filled in turn (a growing
// single buffer would copy and fault in its pages again at every doubling).
// Blocks this small come from the heap's free memory, pages the program has
// used before, where larger ones would be fresh mappings whose every page
// faults on first use. Sorting orders the records' places and returning walks
// them, so a record is copied twice at most.
#include "sort/sort.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

// A record's place in the sort: the first key bytes packed so that integer
// order is unsigned byte order, which settles most comparisons without
// touching the record itself.
struct Entry {
  uint64_t prefix;
  uint32_t index;
};

struct Sort {
  int32_t key_length = 0;
  bool ascending = true;
  int32_t record_length = 0;  // 0 until the first release
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t per_block = 0;  // records a block holds
  size_t count = 0;

  const char* At(size_t index) const {
    return blocks[index / per_block].get() + index % per_block * static_cast<size_t>(record_length);
  }
  std::vector<Entry> order;  // the records' places in order, once the returning starts
  bool returning = false;
  size_t next = 0;
};

std::optional<Sort> g_sort;

constexpr int16_t kFailed = 1;
constexpr size_t kBlockBytes = size_t{64} << 10;

constexpr size_t kPrefixBytes = sizeof(uint64_t);

uint64_t KeyPrefix(const char* key, size_t length) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < kPrefixBytes; ++i)
    prefix = prefix << 8 | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
  return prefix;
}

void Order(Sort& sort) {
  const size_t count = sort.count;
  const size_t key = static_cast<size_t>(std::min(sort.key_length, sort.record_length));
  std::vector<Entry>& entries = sort.order;
  entries.resize(count);
  for (size_t i = 0; i < count; ++i) entries[i] = {KeyPrefix(sort.At(i), key), static_cast<uint32_t>(i)};
  const size_t rest = key > kPrefixBytes ? key - kPrefixBytes : 0;
  // Equal keys keep their release order either way (the index decides last).
  auto before = [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return sort.ascending ? a.prefix < b.prefix : a.prefix > b.prefix;
    if (rest > 0) {
      // memcmp compares as unsigned bytes.
      const int c = std::memcmp(sort.At(a.index) + kPrefixBytes, sort.At(b.index) + kPrefixBytes, rest);
      if (c != 0) return sort.ascending ? c < 0 : c > 0;
    }
    return a.index < b.index;
  };
  std::sort(entries.begin(), entries.end(), before);
}

}  // namespace

int16_t sort_begin(int16_t key_length, int16_t ascending) {
  if (g_sort || key_length <= 0) return kFailed;
  g_sort.emplace();
  g_sort->key_length = key_length;
  g_sort->ascending = ascending != 0;
  return 0;
}

int16_t sort_release(const char* record, int32_t length) {
  if (!g_sort || g_sort->returning || record == nullptr || length <= 0) return kFailed;
  if (g_sort->record_length == 0) g_sort->record_length = length;
  if (length != g_sort->record_length) return kFailed;
  try {
    Sort& sort = *g_sort;
    if (sort.per_block == 0) sort.per_block = std::max<size_t>(1, kBlockBytes / static_cast<size_t>(length));
    if (sort.count % sort.per_block == 0)
      sort.blocks.push_back(std::make_unique_for_overwrite<char[]>(sort.per_block * static_cast<size_t>(length)));
    std::memcpy(sort.blocks.back().get() + sort.count % sort.per_block * static_cast<size_t>(length), record,
                static_cast<size_t>(length));
    ++sort.count;
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
  return 0;
}

int16_t sort_return(char* buffer, int32_t length) {
  if (!g_sort || buffer == nullptr) return 0;
  if (g_sort->record_length != 0 && length != g_sort->record_length) return 0;
  if (!g_sort->returning) {
    try {
      Order(*g_sort);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    g_sort->returning = true;
  }
  if (g_sort->next >= g_sort->order.size()) return 0;
  const size_t record = g_sort->order[g_sort->next++].index;
  std::memcpy(buffer, g_sort->At(record), static_cast<size_t>(length));
  return -1;
}

int16_t sort_end() {
  g_sort.reset();
  return 0;
}
