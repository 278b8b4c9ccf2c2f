/*
 * Keeps decoded posting chains in one list for the whole process, most recently used first, and
 * finds them by index name and first block or by the references they hold. Keep puts a chain at
 * the front and drops entries from the back until the bytes held fit the limit; Find moves its
 * entry to the front again. Callers get shared pointers, so a chain that is dropped meanwhile
 * lives on until its last reader lets go. One lock guards the list, both lookup maps and the byte
 * count, which must change together.
 */
#include "engine/query/find/posting_cache.h"

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace brev::engine {

// The list owns the entries and both maps hold iterators into it. These stay valid while other
// entries come and go or an entry is moved to the front, so only Drop and Clear have to remove
// them.
struct Posting_Chain_Cache::Impl {
  struct Entry {
    std::string key;
    std::shared_ptr<const Cached_Chain> chain;
    std::optional<Block_Files_Identity> read_under;
    std::size_t size = 0;
  };
  mutable std::mutex lock;
  std::list<Entry> order;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_key;
  // Entries by the outline of their references (see Outline).
  std::unordered_multimap<std::uint64_t, std::list<Entry>::iterator> by_outline;
  std::size_t held = 0;
  std::size_t limit = kDefaultLimit;
  // Atomic because it is counted and read without the lock.
  std::atomic<std::uint64_t> unread_takes{0};

  static std::string Key(const std::string& index, std::int32_t first_block) {
    std::string key = index;
    // The NUL keeps name and number apart: without it, index "A1" with block 2 and index "A" with
    // block 12 would share a key.
    key.push_back('\0');
    key.append(std::to_string(first_block));
    return key;
  }
  // Count, first and last reference: a candidate for a list of references
  // (the references decide); 0 for none.
  static std::uint64_t Outline(std::span<const Hit_Reference> references) {
    if (references.empty()) return 0;
    std::uint64_t first = 0, last = 0;
    std::memcpy(&first, &references.front(), sizeof first);
    std::memcpy(&last, &references.back(), sizeof last);
    // The last bit is set so that no list with references gets 0, the value for an empty one.
    // Different lists may share an outline, which only adds a candidate to compare.
    return ((references.size() * 0x9E3779B97F4A7C15u) ^ first ^ (last * 0xC2B2AE3D27D4EB4Fu)) | 1;
  }
  void Add(std::list<Entry>::iterator it) {
    by_key.emplace(it->key, it);
    if (const std::uint64_t outline = Outline(it->chain->references); outline != 0) by_outline.emplace(outline, it);
  }
  // The entry leaves both maps before the list, because its key and its chain are still needed to
  // find it there. Other entries may have the same outline, so the one to erase is recognised by
  // its iterator.
  void Drop(std::list<Entry>::iterator it) {
    held -= it->size;
    by_key.erase(it->key);
    auto [from, to] = by_outline.equal_range(Outline(it->chain->references));
    for (; from != to; ++from)
      if (from->second == it) {
        by_outline.erase(from);
        break;
      }
    order.erase(it);
  }
  void Trim() {
    while (held > limit && !order.empty()) Drop(std::prev(order.end()));
  }
};

Posting_Chain_Cache::Impl& Posting_Chain_Cache::Shared() {
  static Impl shared;
  return shared;
}

Posting_Chain_Cache::Found Posting_Chain_Cache::Find(const std::string& index, std::int32_t first_block) {
  Impl& c = Shared();
  const std::string key = Impl::Key(index, first_block);
  std::lock_guard<std::mutex> guard(c.lock);
  const auto found = c.by_key.find(key);
  if (found == c.by_key.end()) return {};
  // Splicing relinks the entry without copying it, so the iterators in the maps still hold.
  c.order.splice(c.order.begin(), c.order, found->second);
  return {found->second->chain, found->second->read_under};
}

void Posting_Chain_Cache::Confirm(const std::string& index, std::int32_t first_block,
                                  const std::shared_ptr<const Cached_Chain>& chain, const Block_Files_Identity& read_under) {
  Impl& c = Shared();
  const std::string key = Impl::Key(index, first_block);
  std::lock_guard<std::mutex> guard(c.lock);
  const auto found = c.by_key.find(key);
  // Another thread may have replaced the entry since the caller found it; the identity must not be
  // attached to a chain whose bytes were not the ones compared.
  if (found != c.by_key.end() && found->second->chain == chain) found->second->read_under = read_under;
}

std::shared_ptr<const Cached_Chain> Posting_Chain_Cache::Find_Holding(std::span<const Hit_Reference> references) {
  Impl& c = Shared();
  const std::uint64_t outline = Impl::Outline(references);
  if (outline == 0) return nullptr;
  std::vector<std::shared_ptr<const Cached_Chain>> candidates;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    auto [from, to] = c.by_outline.equal_range(outline);
    for (; from != to; ++from) candidates.push_back(from->second->chain);
  }
  // Kept chains do not change, so they are compared outside the lock; a
  // list sharing a chain's references is that chain without a comparison.
  for (const auto& chain : candidates)
    if (chain->references.size() == references.size() &&
        (chain->references.data() == references.data() ||
         std::memcmp(chain->references.data(), references.data(), references.size_bytes()) == 0))
      return chain;
  return nullptr;
}

void Posting_Chain_Cache::Count_Unread_Take() { ++Shared().unread_takes; }

std::uint64_t Posting_Chain_Cache::Unread_Takes() const { return Shared().unread_takes; }

// The chain must not be null, as its size is taken at once.
void Posting_Chain_Cache::Keep(const std::string& index, std::int32_t first_block,
                               std::shared_ptr<const Cached_Chain> chain, std::optional<Block_Files_Identity> read_under) {
  Impl& c = Shared();
  const std::size_t size = chain->Size_In_Bytes();
  std::string key = Impl::Key(index, first_block);
  std::lock_guard<std::mutex> guard(c.lock);
  // With a limit of 0 this turns away every chain, since a size is never 0. An entry already under
  // the key then stays.
  if (size > c.limit / 2) return;
  // The old entry must go first: emplace does not overwrite, so by_key would go on pointing at it.
  if (const auto found = c.by_key.find(key); found != c.by_key.end()) c.Drop(found->second);
  c.order.push_front(Impl::Entry{std::move(key), std::move(chain), read_under, size});
  c.Add(c.order.begin());
  c.held += size;
  // The new entry is at the front and takes at most half the limit, so trimming from the back
  // stops before it.
  c.Trim();
}

void Posting_Chain_Cache::Set_Limit(std::size_t bytes) {
  Impl& c = Shared();
  std::lock_guard<std::mutex> guard(c.lock);
  c.limit = bytes;
  c.Trim();
}

std::size_t Posting_Chain_Cache::Limit() const {
  Impl& c = Shared();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.limit;
}

std::size_t Posting_Chain_Cache::Bytes_Held() const {
  Impl& c = Shared();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.held;
}

void Posting_Chain_Cache::Clear() {
  Impl& c = Shared();
  std::lock_guard<std::mutex> guard(c.lock);
  c.order.clear();
  c.by_key.clear();
  c.by_outline.clear();
  c.held = 0;
}

Posting_Chain_Cache& Posting_Chains() {
  static Posting_Chain_Cache cache;
  return cache;
}

}  // namespace brev::engine
