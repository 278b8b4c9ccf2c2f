#include "folder_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "codepage/codepage.h"

namespace brev::paths {
namespace {

using brev::codepage::Cp1252ToUtf8;
using brev::codepage::ToUpper1252;
using brev::codepage::Utf8ToCp1252;

// How long before a listing its folder's stamps must lie for the listing to
// be kept: a change within the same tick of the file system's clock could
// leave them as they were. Stamps in steps of 10 ms or coarser may come from
// a coarse file system (two seconds on some); finer ones tick at most every
// 10 ms, which a tenth of a second outlasts.
constexpr std::int64_t kCoarseSettleNs = 2'000'000'000;
constexpr std::int64_t kFineSettleNs = 100'000'000;
constexpr std::int64_t kCoarseStepNs = 10'000'000;
constexpr std::size_t kFoldersKept = 8;

struct Stamps {
  std::int64_t device = 0, inode = 0, modified_ns = 0, changed_ns = 0;
  bool operator==(const Stamps&) const = default;
};

std::optional<Stamps> Stamps_Of(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  const auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return Stamps{static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino), ns(st.st_mtim),
                ns(st.st_ctim)};
}

bool Settled(const Stamps& stamps, std::int64_t now_ns) {
  const bool fine = stamps.modified_ns % kCoarseStepNs != 0 && stamps.changed_ns % kCoarseStepNs != 0;
  const std::int64_t settled = now_ns - (fine ? kFineSettleNs : kCoarseSettleNs);
  return stamps.modified_ns < settled && stamps.changed_ns < settled;
}

// The upper-case 1252 form of a name that has one (nothing otherwise).
std::optional<std::string> Key_Of(const std::string& name) {
  const std::string name1252 = Utf8ToCp1252(name);
  if (Cp1252ToUtf8(name1252) != name) return std::nullopt;
  return ToUpper1252(name1252);
}

struct Listing {
  std::string folder;
  Stamps stamps;  // the folder's, before it was read
  // The stamps were settled before the read and the read left them as they
  // were: while they stay so, the listing holds every entry, and a name
  // missing from it is missing from the folder.
  bool whole = false;
  std::unordered_map<std::string, std::string> by_key;  // the first entry of each key
};

std::optional<Listing> Read_Listing(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return std::nullopt;
  Listing listing;
  listing.folder = folder;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (std::optional<std::string> key = Key_Of(candidate)) listing.by_key.emplace(std::move(*key), candidate);
  }
  return listing;
}

// Whether an entry of this name is in the folder now.
bool Still_There(const std::string& folder, const std::string& name) {
  struct stat st {};
  const std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
  return ::lstat(path.c_str(), &st) == 0;
}

struct Kept_Listings {
  std::mutex lock;
  std::list<std::shared_ptr<const Listing>> listings;  // most recently used first
};
Kept_Listings& Kept() {
  static Kept_Listings kept;
  return kept;
}

}  // namespace

std::optional<std::string> Find_Name_No_Case(const std::string& folder, const std::string& name) {
  const std::optional<std::string> key = Key_Of(name);
  if (!key) return std::nullopt;  // only the name as given could match
  const std::optional<Stamps> before = Stamps_Of(folder);
  if (!before) return std::nullopt;
  Kept_Listings& kept = Kept();
  std::shared_ptr<const Listing> listing;
  {
    std::lock_guard guard(kept.lock);
    for (auto it = kept.listings.begin(); it != kept.listings.end(); ++it) {
      if ((*it)->folder != folder) continue;
      listing = *it;
      kept.listings.splice(kept.listings.begin(), kept.listings, it);
      break;
    }
  }
  if (listing) {
    // A folder others keep changing (a shared temporary folder) must not be
    // read again at every look-up: an entry found is still the answer while
    // it is there, whatever else changed. Only a name missing from a listing
    // that may lack entries since made needs the folder read again.
    const bool unchanged = listing->whole && listing->stamps == *before;
    const auto found = listing->by_key.find(*key);
    if (found != listing->by_key.end() && (unchanged || Still_There(folder, found->second))) return found->second;
    if (found == listing->by_key.end() && unchanged) return std::nullopt;
  }
  timespec now{};
  const bool timed = ::clock_gettime(CLOCK_REALTIME, &now) == 0;
  std::optional<Listing> read = Read_Listing(folder);
  if (!read) return std::nullopt;
  read->stamps = *before;
  const std::int64_t now_ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  read->whole = timed && Settled(*before, now_ns) && Stamps_Of(folder) == before;
  listing = std::make_shared<const Listing>(std::move(*read));
  {
    std::lock_guard guard(kept.lock);
    kept.listings.remove_if([&](const std::shared_ptr<const Listing>& old) { return old->folder == folder; });
    kept.listings.push_front(listing);
    if (kept.listings.size() > kFoldersKept) kept.listings.pop_back();
  }
  const auto found = listing->by_key.find(*key);
  if (found == listing->by_key.end()) return std::nullopt;
  return found->second;
}

}  // namespace brev::paths
