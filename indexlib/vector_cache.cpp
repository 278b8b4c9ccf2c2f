// A bounded least-recently-used map from stored vector bytes to the vector
// they decode to. See vector_cache.h for the invariants.
#include "vector_cache.h"

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brev::indexlib {

namespace {

struct Entry {
  std::string stored;
  TermVector decoded;
};

// What one entry costs beyond its key: the vector, the list node and the
// map's node and bucket, rounded up.
constexpr size_t kEntryOverhead = sizeof(Entry) + 4 * sizeof(void*) + 64;

class VectorCache {
 public:
  bool find(std::string_view stored, TermVector& out) {
    std::lock_guard guard(mutex_);
    const auto hit = index_.find(stored);
    if (hit == index_.end()) return false;
    entries_.splice(entries_.begin(), entries_, hit->second);
    out = hit->second->decoded;
    return true;
  }

  void enter(std::string_view stored, const TermVector& decoded) {
    std::lock_guard guard(mutex_);
    const size_t cost = cost_of(stored.size());
    if (cost > limit_ || index_.count(stored) != 0) return;
    entries_.push_front(Entry{std::string(stored), decoded});  // throws before any change
    try {
      index_.emplace(entries_.front().stored, entries_.begin());
    } catch (const std::bad_alloc&) {
      entries_.pop_front();
      throw;
    }
    bytes_ += cost;
    while (bytes_ > limit_) drop_oldest();
  }

  void set_limit(size_t bytes) {
    std::lock_guard guard(mutex_);
    limit_ = bytes;
    while (bytes_ > limit_) drop_oldest();
  }

  void clear() {
    std::lock_guard guard(mutex_);
    while (!entries_.empty()) drop_oldest();
  }
  size_t bytes() {
    std::lock_guard guard(mutex_);
    return bytes_;
  }
  size_t entries() {
    std::lock_guard guard(mutex_);
    return entries_.size();
  }

 private:
  static size_t cost_of(size_t key_length) { return key_length + kEntryOverhead; }

  void drop_oldest() {
    const Entry& last = entries_.back();
    bytes_ -= cost_of(last.stored.size());
    index_.erase(last.stored);
    entries_.pop_back();
  }

  std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  // Keys view the entries' own strings, which list nodes never move.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  size_t bytes_ = 0;
  size_t limit_ = kVectorCacheLimit;
};

VectorCache& cache() {
  static VectorCache* instance = new VectorCache;  // lives as long as the process
  return *instance;
}

std::string_view view(const uint8_t* stored, int length) {
  return {reinterpret_cast<const char*>(stored), size_t(length)};
}

}  // namespace

bool find_cached_vector(const uint8_t* stored, int length, TermVector& out) {
  return cache().find(view(stored, length), out);
}

void cache_vector(const uint8_t* stored, int length, const TermVector& decoded) {
  try {
    cache().enter(view(stored, length), decoded);
  } catch (const std::bad_alloc&) {
    // Without memory the vector is simply not kept: the next read decodes it.
  }
}

void set_vector_cache_limit(size_t bytes) { cache().set_limit(bytes); }
size_t vector_cache_bytes() { return cache().bytes(); }
size_t vector_cache_entries() { return cache().entries(); }
void clear_vector_cache() { cache().clear(); }

}  // namespace brev::indexlib
