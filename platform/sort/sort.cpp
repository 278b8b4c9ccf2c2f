// The records lie end to end in one buffer; sorting orders their indexes
// and returning walks the indexes, so a record is copied twice at most.
#include "sort/sort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

struct Sort {
  int32_t key_length = 0;
  bool ascending = true;
  int32_t record_length = 0;  // 0 until the first release
  std::vector<char> records;
  std::vector<uint32_t> order;
  bool returning = false;
  size_t next = 0;
};

std::optional<Sort> g_sort;

constexpr int16_t kFailed = 1;

void Order(Sort& sort) {
  const size_t count = sort.record_length > 0 ? sort.records.size() / static_cast<size_t>(sort.record_length) : 0;
  sort.order.resize(count);
  for (size_t i = 0; i < count; ++i) sort.order[i] = static_cast<uint32_t>(i);
  const size_t key = static_cast<size_t>(std::min(sort.key_length, sort.record_length));
  const char* base = sort.records.data();
  const size_t length = static_cast<size_t>(sort.record_length);
  // memcmp compares as unsigned bytes.
  auto before = [&](uint32_t a, uint32_t b) {
    int c = std::memcmp(base + a * length, base + b * length, key);
    return sort.ascending ? c < 0 : c > 0;
  };
  std::stable_sort(sort.order.begin(), sort.order.end(), before);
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
    g_sort->records.insert(g_sort->records.end(), record, record + length);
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
  const size_t record = g_sort->order[g_sort->next++];
  std::memcpy(buffer, g_sort->records.data() + record * static_cast<size_t>(length), static_cast<size_t>(length));
  return -1;
}

int16_t sort_end() {
  g_sort.reset();
  return 0;
}
