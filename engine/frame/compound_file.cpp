// A reader of compound documents.
//
// Every sector number, chain and length read from the file is checked
// against the file before it is used; a chain that loops or leaves the file
// makes the open fail.
#include "engine/frame/compound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "engine/frame/checked_reads.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/host_path.h"
#include "engine/frame/share_mode.h"

namespace brev::engine {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// The null link of the directory tree; in a FAT entry it marks an unused sector.
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Within an entry the code reads the name's byte length at 64, the type at 66, the left and right
// siblings at 68 and 72, the first child at 76, the first sector at 116 and the size at 120.
constexpr std::size_t kEntrySize = 128;
constexpr uint8_t kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5;

// Little-endian, whatever the machine. The index is not checked, so the caller makes sure that all
// bytes of the value exist.
uint16_t U16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

std::optional<std::vector<uint8_t>> Read_Whole_File(std::string_view file_name) {
  SharedFile file;
  if (file.Open(Document_Read_Path(file_name), FileAccessMode::kRead, OpenDisposition::kOpenExisting) != kIoOk)
    return {};
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (ssize_t n; (n = ::read(file.fd(), chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  return bytes;
}

}  // namespace

// A compound file decoded once by Load and constant afterwards, so storages opened from it can
// share one instance. Entries are named by their index in directory_. Streams are not decoded in
// advance: Stream_Data gathers one from its sectors at each call.
class CompoundFile {
 public:
  // Over bytes of its own, or (`owned` empty) over `bytes` that the caller keeps.
  static std::shared_ptr<const CompoundFile> Parse(std::vector<uint8_t> owned, std::span<const uint8_t> bytes) {
    // The constructor is private, so std::make_shared could not reach it. A file that fails Load
    // is never handed out.
    auto file = std::shared_ptr<CompoundFile>(new CompoundFile(std::move(owned), bytes));
    if (!file->Load()) return nullptr;
    return file;
  }

  // Visits the whole sibling tree instead of steering by name order, so an entry is found even in
  // a tree sorted otherwise. Names compare without case, and only the storage's own level is
  // searched: the child links of the entries met are not followed.
  std::optional<uint32_t> Find_Child(uint32_t storage, std::string_view name, uint8_t type) const {
    if (storage >= Entry_Count()) return {};
    const std::string wanted = Upper_Case_String(name);
    std::vector<uint32_t> pending{Entry_U32(storage, 76)};
    std::vector<bool> seen(Entry_Count(), false);
    while (!pending.empty()) {
      const uint32_t id = pending.back();
      pending.pop_back();
      // Links come from the file: the range test keeps the directory index valid, and seen ends a
      // tree that loops.
      if (id == kNoStream || id >= Entry_Count() || seen[id]) continue;
      seen[id] = true;
      const uint8_t entry_type = directory_[id * kEntrySize + 66];
      // The root has a type of its own but counts as a storage here.
      if ((entry_type == type || (type == kTypeStorage && entry_type == kTypeRoot)) &&
          Upper_Case_String(Entry_Name(id)) == wanted) {
        return id;
      }
      pending.push_back(Entry_U32(id, 68));
      pending.push_back(Entry_U32(id, 72));
    }
    return {};
  }

  // The children of a storage in tree order (left, entry, right), each with
  // its name and whether it is a storage; a loop or a bad link ends the walk.
  std::vector<StorageElement> Children(uint32_t storage) const {
    std::vector<StorageElement> out;
    if (storage >= Entry_Count()) return out;
    std::vector<bool> seen(Entry_Count(), false);
    // Each entry is pushed twice: first to be expanded, then, between its siblings, to be listed.
    // For entry 5 with left 3 and right 8, popping 5 pushes 8, 5 (expanded) and 3, so the output
    // is 3, 5, 8.
    std::vector<std::pair<uint32_t, bool>> stack{{Entry_U32(storage, 76), false}};
    while (!stack.empty()) {
      const auto [id, expanded] = stack.back();
      stack.pop_back();
      if (id == kNoStream || id >= Entry_Count()) continue;
      if (expanded) {
        const uint8_t type = directory_[id * kEntrySize + 66];
        out.push_back(StorageElement{Entry_Name(id), type == kTypeStorage});
        continue;
      }
      if (seen[id]) continue;
      seen[id] = true;
      stack.push_back({Entry_U32(id, 72), false});  // right sibling after
      stack.push_back({id, true});
      stack.push_back({Entry_U32(id, 68), false});  // left sibling first
    }
    return out;
  }

  // The id must be below Entry_Count, as one from Find_Child is. A size below the cutoff means
  // that start counts mini sectors, otherwise regular ones. With a cutoff of 4096, a stream of 100
  // bytes takes two mini sectors, 128 bytes, and is cut back to 100.
  std::optional<std::vector<uint8_t>> Stream_Data(uint32_t id) const {
    const uint32_t size = Entry_U32(id, 120);
    const uint32_t start = Entry_U32(id, 116);
    std::optional<std::vector<uint8_t>> data;
    if (size < mini_cutoff_) {
      data = Mini_Chain(start, size);
    } else {
      data = Chain(start, sector_size_, fat_, [this](uint32_t s) { return Sector_Offset(s); }, bytes_, size);
    }
    // A chain may end properly and still be too short for the declared size; such a stream fails
    // instead of being padded.
    if (!data || data->size() < size) return {};
    data->resize(size);
    return data;
  }

 private:
  CompoundFile(std::vector<uint8_t> owned, std::span<const uint8_t> bytes)
      : owned_(std::move(owned)), bytes_(owned_.empty() ? bytes : std::span<const uint8_t>(owned_)) {}

  std::size_t Entry_Count() const { return directory_.size() / kEntrySize; }
  uint32_t Entry_U32(uint32_t id, std::size_t at) const { return U32(directory_, id * kEntrySize + at); }

  std::string Entry_Name(uint32_t id) const {
    const std::size_t base = id * kEntrySize;
    // The length counts bytes and includes the closing zero: 10 stands for four characters. It is
    // capped at 64, the space the name has in its entry.
    const std::size_t length = std::min<std::size_t>(U16(directory_, base + 64), 64);
    std::string name;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
      const uint16_t unit = U16(directory_, base + i);
      if (unit == 0) break;
      // Characters from 256 up all become '?', so names that differ only in those compare equal.
      name += static_cast<char>(unit < 256 ? unit : '?');
    }
    return name;
  }

  std::optional<std::size_t> Sector_Offset(uint32_t sector) const {
    // The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 2
    // starts at 1536. The 64-bit product keeps a huge sector number from wrapping back into the
    // file.
    const uint64_t offset = (static_cast<uint64_t>(sector) + 1) * sector_size_;
    if (offset + sector_size_ > bytes_.size()) return {};
    return static_cast<std::size_t>(offset);
  }

  // Follows a chain through the given table, up to `limit` bytes (a stream's
  // declared size); fails on a loop or a sector outside the source. Each
  // sector is taken once at most, so a damaged table costs no more steps or
  // memory than the file has sectors, however large the table claims to be.
  template <class Locate>
  static std::optional<std::vector<uint8_t>> Chain(uint32_t start, uint32_t unit, const std::vector<uint32_t>& table,
                                                   Locate locate, std::span<const uint8_t> source,
                                                   uint64_t limit = UINT64_MAX) {
    std::vector<uint8_t> out;
    std::vector<bool> visited(table.size(), false);
    // Reaching the limit ends the walk before the next link is looked at, so a bad link behind a
    // stream's last needed sector does no harm. The result is made of whole units: it can exceed
    // the limit, or fall short when the chain ends early, so callers check and trim it.
    for (uint32_t s = start; s != kEndOfChain && out.size() < limit; s = table[s]) {
      if (s >= table.size() || visited[s]) return {};
      visited[s] = true;
      const std::optional<std::size_t> at = locate(s);
      if (!at) return {};
      out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(*at),
                 source.begin() + static_cast<std::ptrdiff_t>(*at + unit));
    }
    return out;
  }

  std::optional<std::vector<uint8_t>> Mini_Chain(uint32_t start, uint32_t size) const {
    if (size == 0) return std::vector<uint8_t>{};
    const uint32_t mini = mini_sector_size_;
    return Chain(
        start, mini, mini_fat_,
        [this, mini](uint32_t s) -> std::optional<std::size_t> {
          // Mini sectors count from the start of the mini stream with no header to skip, unlike in
          // Sector_Offset: mini sector 3 starts at 192.
          const uint64_t at = static_cast<uint64_t>(s) * mini;
          if (at + mini > mini_stream_.size()) return {};
          return static_cast<std::size_t>(at);
        },
        mini_stream_, size);
  }

  static std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = U32(bytes, i * 4);
    return words;
  }

  // The order matters: the header gives the sector size, which locates the FAT; the FAT is needed
  // to follow the directory's chain; and the directory's root entry locates the mini stream.
  bool Load() {
    if (bytes_.size() < 512 || std::memcmp(bytes_.data(), kSignature, 8) != 0) return false;
    const uint16_t sector_shift = U16(bytes_, 30);
    const uint16_t mini_shift = U16(bytes_, 32);
    if ((sector_shift != 9 && sector_shift != 12) || mini_shift != 6) return false;
    sector_size_ = 1u << sector_shift;
    mini_sector_size_ = 1u << mini_shift;
    const uint32_t fat_sectors = U32(bytes_, 44);
    const uint32_t first_directory = U32(bytes_, 48);
    mini_cutoff_ = U32(bytes_, 56);
    const uint32_t first_mini_fat = U32(bytes_, 60);
    uint32_t difat_sector = U32(bytes_, 68);
    // Bounds the count before the FAT is gathered, so a damaged header cannot ask for more FAT
    // sectors than the file could hold.
    if (fat_sectors > bytes_.size() / sector_size_) return false;

    // The FAT's own sectors: 109 in the header, the rest along the DIFAT chain.
    std::vector<uint32_t> fat_list;
    // The header's list runs to its end: 76 + 109 * 4 = 512.
    for (uint32_t i = 0; i < 109 && fat_list.size() < fat_sectors; ++i) fat_list.push_back(U32(bytes_, 76 + i * 4));
    // The last word of a DIFAT sector links to the next one, which leaves 127 entries in a sector
    // of 512 bytes.
    const uint32_t per_difat = sector_size_ / 4 - 1;
    for (std::size_t guard = 0; fat_list.size() < fat_sectors; ++guard) {
      const std::optional<std::size_t> at = Sector_Offset(difat_sector);
      if (!at || guard > bytes_.size() / sector_size_) return false;
      for (uint32_t i = 0; i < per_difat && fat_list.size() < fat_sectors; ++i) fat_list.push_back(U32(bytes_, *at + i * 4));
      difat_sector = U32(bytes_, *at + per_difat * 4);
    }
    // The list's order has to be kept: the FAT sectors are joined end to end, and a sector's
    // number is its index in the joined table.
    for (uint32_t sector : fat_list) {
      const std::optional<std::size_t> at = Sector_Offset(sector);
      if (!at) return false;
      for (uint32_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(U32(bytes_, *at + i * 4));
    }

    auto locate = [this](uint32_t s) { return Sector_Offset(s); };
    auto directory = Chain(first_directory, sector_size_, fat_, locate, bytes_);
    if (!directory || directory->size() < kEntrySize) return false;
    directory_ = std::move(*directory);
    // Entry 0 must be the root, because an opened storage starts at entry 0.
    if (directory_[66] != kTypeRoot) return false;

    // A file without a mini FAT still opens; its mini_fat_ stays empty, so a non-empty stream
    // below the cutoff then fails to read.
    if (first_mini_fat != kEndOfChain && first_mini_fat != kNoStream) {
      auto mini_fat = Chain(first_mini_fat, sector_size_, fat_, locate, bytes_);
      if (!mini_fat) return false;
      mini_fat_ = Words(*mini_fat);
    }
    // The root entry's start and size describe the mini stream, which lies in regular sectors.
    const uint32_t root_start = Entry_U32(0, 116);
    if (root_start != kEndOfChain && root_start != kNoStream) {
      auto mini_stream = Chain(root_start, sector_size_, fat_, locate, bytes_, Entry_U32(0, 120));
      if (!mini_stream) return false;
      mini_stream_ = std::move(*mini_stream);
    }
    return true;
  }

  // Must stay declared before bytes_, whose initializer looks at owned_ after the move. When
  // owned_ holds the file, bytes_ points into it, so a copy of the object would still point into
  // the first one's bytes.
  std::vector<uint8_t> owned_;
  std::span<const uint8_t> bytes_;
  uint32_t sector_size_ = 512;
  uint32_t mini_sector_size_ = 64;
  uint32_t mini_cutoff_ = 4096;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> mini_fat_;
  std::vector<uint8_t> directory_;
  std::vector<uint8_t> mini_stream_;

};

// Looks at the first eight bytes only, so a yes does not promise that the file can be opened as a
// storage. A file that cannot be opened or is shorter counts as no.
int32_t Is_Storage_File(std::string_view file_name) {
  SharedFile file;
  if (file.Open(Document_Read_Path(file_name), FileAccessMode::kRead, OpenDisposition::kOpenExisting) != kIoOk)
    return kStorageNo;
  uint8_t head[8] = {};
  return ::read(file.fd(), head, 8) == 8 && std::memcmp(head, kSignature, 8) == 0 ? kStorageYes : kStorageNo;
}

void Open_Storage_File(std::string_view file_name, StorageRef& storage) {
  // Reset first, so after a failure the caller holds an empty reference and not the storage opened
  // before.
  storage.reset();
  std::optional<std::vector<uint8_t>> bytes = Read_Whole_File(file_name);
  if (bytes) Open_Storage_Bytes(std::move(*bytes), storage);
}

namespace {

void Open_Parsed_Storage(std::shared_ptr<const CompoundFile> file, StorageRef& storage) {
  storage.reset();
  if (file) storage = std::make_shared<OleStorage>(OleStorage{std::move(file), 0});
}

}  // namespace

void Open_Storage_Bytes(std::vector<uint8_t> bytes, StorageRef& storage) {
  Open_Parsed_Storage(CompoundFile::Parse(std::move(bytes), {}), storage);
}

// Nothing is copied here: the caller keeps the bytes alive and unchanged for as long as the
// storage, or a sub-storage opened from it, is in use. Streams have their own copy of their data.
void Open_Storage_View(std::span<const uint8_t> bytes, StorageRef& storage) {
  Open_Parsed_Storage(CompoundFile::Parse({}, bytes), storage);
}

namespace {

constexpr uint32_t kFatSectorMark = 0xFFFFFFFD;
// A chain that runs backwards through the file gains only a part in each decoding, so several may
// be needed; after this many the attempt is given up.
constexpr int kStructurePasses = 8;
constexpr std::size_t kStructureBytesMax = 64u << 20;
// A stream up to this size is kept whole with the structure (a message's class).
constexpr uint32_t kSmallStreamBytes = 4096;

void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The sectors of a compound file's structure, kept as its decodings pass by:
// the DIFAT chain and the FAT sectors it lists, then (the FAT known) the
// chains of the directory, the mini FAT and the mini stream. A sector wanted
// only after it passed is kept in the next decoding.
class Structure_Sectors {
 public:
  // The size only bounds the counts and chain lengths the header claims; the bytes themselves
  // arrive through Take.
  explicit Structure_Sectors(uint64_t size) : size_(size) {}

  // Only the position and the gain start over. The header, the wanted list and the sectors kept
  // carry on from one decoding to the next.
  void Begin_Decoding() {
    position_ = 0;
    gained_ = false;
  }
  bool Gained() const { return gained_; }
  bool Failed() const { return failed_; }
  // The set chains_ grows inside Keep as directory sectors arrive, so the mini stream and the
  // small streams are waited for too, not just the chains known when the FAT was read.
  bool Complete() const {
    return !failed_ && !fat_.empty() && All_Kept(chains_);
  }

  // Pieces may come in any size; the loop cuts them at the end of the header and at sector
  // borders, so each turn handles bytes of a single sector.
  void Take(std::span<const uint8_t> bytes) {
    while (!bytes.empty() && !failed_) {
      if (position_ < 512) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 512 - position_);
        if (header_.size() < 512)
          header_.insert(header_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        Advance(bytes, n);
        // The sector size is still 0 only in the first decoding, so the header is interpreted
        // once.
        if (position_ == 512 && sector_size_ == 0) Read_Header();
        continue;
      }
      const uint64_t sector = position_ / sector_size_;  // the header's sector is 0
      const std::size_t offset = static_cast<std::size_t>(position_ % sector_size_);
      const std::size_t n = std::min<std::size_t>(bytes.size(), sector_size_ - offset);
      // Wants change only when a sector is complete, so a sector is gathered from its first byte
      // or not at all. With 4096-byte sectors, bytes 512 to 4095 belong to the header's sector and
      // pass by unkept.
      if (sector >= 1 && Wanted(static_cast<uint32_t>(sector - 1))) {
        current_.insert(current_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        if (current_.size() == sector_size_) Keep(static_cast<uint32_t>(sector - 1));
      }
      Advance(bytes, n);
    }
  }

  // The structure as a compound file of its own (see Compound_Structure_Of).
  std::optional<std::vector<uint8_t>> Image() const {
    // A set yields its sectors in ascending order, which the binary search below relies on. A
    // sector's new number is its rank: of 3, 7 and 20, sector 7 becomes 1. A link to a sector that
    // is not in the image becomes an end of chain.
    std::vector<uint32_t> kept(chains_.begin(), chains_.end());
    const auto n = static_cast<uint32_t>(kept.size());
    const uint32_t per_fat = sector_size_ / 4;
    // The FAT must also cover its own sectors. With 512-byte sectors one FAT sector has 128
    // entries, so 128 kept sectors need two: one covers 128 of 129, two cover 256 of 130.
    uint32_t fat_sectors = 1;
    while (fat_sectors * per_fat < n + fat_sectors) ++fat_sectors;
    // The image has no DIFAT sectors, so its FAT has to fit the header's 109 places.
    if (fat_sectors > 109) return std::nullopt;
    auto renumbered = [&](uint32_t s) -> uint32_t {
      const auto at = std::lower_bound(kept.begin(), kept.end(), s);
      return at != kept.end() && *at == s ? static_cast<uint32_t>(at - kept.begin()) : kEndOfChain;
    };
    // Laid out as the header, the kept sectors in their new order, then the rebuilt FAT. The
    // header is copied and only the fields that hold sector numbers or counts are overwritten.
    std::vector<uint8_t> image(static_cast<std::size_t>(1 + n + fat_sectors) * sector_size_, 0);
    std::copy(header_.begin(), header_.end(), image.begin());
    Put32(image, 44, fat_sectors);
    Put32(image, 48, renumbered(first_directory_));
    if (first_mini_fat_ != kEndOfChain && first_mini_fat_ != kNoStream) Put32(image, 60, renumbered(first_mini_fat_));
    Put32(image, 68, kEndOfChain);
    Put32(image, 72, 0);
    for (uint32_t i = 0; i < 109; ++i) Put32(image, 76 + 4 * i, i < fat_sectors ? n + i : kNoStream);
    for (uint32_t i = 0; i < n; ++i) {
      // Needs Complete() to hold: at() throws for a chain sector that has not been kept.
      const std::vector<uint8_t>& sector = kept_.at(kept[i]);
      std::copy(sector.begin(), sector.end(), image.begin() + static_cast<std::ptrdiff_t>((1 + i) * sector_size_));
    }
    const std::size_t fat_at = static_cast<std::size_t>(1 + n) * sector_size_;
    for (uint32_t i = 0; i < fat_sectors * per_fat; ++i) {
      uint32_t next = kNoStream;
      if (i < n) next = kept[i] < fat_.size() ? renumbered(fat_[kept[i]]) : kEndOfChain;
      if (i >= n && i < n + fat_sectors) next = kFatSectorMark;
      Put32(image, fat_at + 4 * i, next);
    }
    // The entries: the root's mini stream and a small stream in regular
    // sectors renumbered, a large stream left empty.
    std::vector<uint32_t> directory;
    // The bound n ends a directory chain that loops, since the chain cannot have more distinct
    // sectors than were kept.
    for (uint32_t s = first_directory_; s < fat_.size() && directory.size() < n; s = fat_[s]) directory.push_back(s);
    for (const uint32_t s : directory) {
      const std::size_t base = static_cast<std::size_t>(1 + renumbered(s)) * sector_size_;
      for (std::size_t entry = base; entry + kEntrySize <= base + sector_size_; entry += kEntrySize) {
        const uint32_t size = U32(std::span<const uint8_t>(image), entry + 120);
        const uint8_t type = image[entry + 66];
        // A stream below the cutoff is left alone: its start is a mini sector number, and the mini
        // FAT's contents and the mini stream are carried over in their old order.
        if (type == kTypeRoot || (type == kTypeStream && size >= mini_cutoff_ && size <= kSmallStreamBytes)) {
          Put32(image, entry + 116, renumbered(U32(std::span<const uint8_t>(image), entry + 116)));
        } else if (type == kTypeStream && size >= mini_cutoff_) {
          // The data of a large stream is not in the image, so its entry is given no size and
          // reads as an empty stream.
          Put32(image, entry + 116, kEndOfChain);
          Put32(image, entry + 120, 0);
          Put32(image, entry + 124, 0);
        }
      }
    }
    return image;
  }

 private:
  // True for an empty list, so Complete tests fat_ and Keep tests directory_chain_ for emptiness
  // first.
  template <class Sectors>
  bool All_Kept(const Sectors& sectors) const {
    return std::all_of(sectors.begin(), sectors.end(), [this](uint32_t s) { return kept_.count(s) != 0; });
  }

  // Shortens the caller's span itself, which is what moves the loop in Take on. At a sector border
  // the gathered bytes are dropped, whether they were kept or not.
  void Advance(std::span<const uint8_t>& bytes, std::size_t n) {
    bytes = bytes.subspan(n);
    position_ += n;
    if (sector_size_ != 0 && position_ % sector_size_ == 0) current_.clear();
  }

  void Read_Header() {
    const std::span<const uint8_t> h(header_);
    const uint16_t shift = U16(h, 30);
    if (std::memcmp(header_.data(), kSignature, 8) != 0 || (shift != 9 && shift != 12) || U16(h, 32) != 6) {
      failed_ = true;
      return;
    }
    sector_size_ = 1u << shift;
    fat_count_ = U32(h, 44);
    first_directory_ = U32(h, 48);
    mini_cutoff_ = U32(h, 56);
    first_mini_fat_ = U32(h, 60);
    next_difat_ = U32(h, 68);
    if (fat_count_ > size_ / sector_size_) failed_ = true;
    for (uint32_t i = 0; i < 109 && fat_list_.size() < fat_count_; ++i) Want_Fat_Sector(U32(h, 76 + i * 4));
    // When the header already lists the whole FAT, its DIFAT link is not followed.
    if (fat_list_.size() == fat_count_) next_difat_ = kEndOfChain;
  }

  bool Wanted(uint32_t s) const {
    if (kept_.count(s) != 0) return false;
    return s == next_difat_ || wanted_.count(s) != 0;
  }

  void Want_Fat_Sector(uint32_t s) {
    // The list keeps the order, which decides the numbering of the joined FAT; the set serves only
    // the lookup in Wanted.
    fat_list_.push_back(s);
    wanted_.insert(s);
  }

  // The sector is stored before anything else, because the tests below ask whether a whole list is
  // kept and must count this one. Each step can add wants for sectors still to come, or for ones
  // already past, which then wait for the next decoding.
  void Keep(uint32_t s) {
    kept_[s] = current_;
    gained_ = true;
    // A structure this large is a damaged one; the caller holds the file whole instead.
    if (kept_.size() * sector_size_ > kStructureBytesMax) failed_ = true;
    if (s == next_difat_) {
      const std::span<const uint8_t> d(current_);
      const uint32_t per = sector_size_ / 4 - 1;
      for (uint32_t i = 0; i < per && fat_list_.size() < fat_count_; ++i) Want_Fat_Sector(U32(d, i * 4));
      // The link is followed only while FAT sectors are missing, and for no more steps than the
      // file has sectors, so a looping DIFAT chain comes to an end.
      next_difat_ = fat_list_.size() < fat_count_ && ++difat_steps_ <= size_ / sector_size_ ? U32(d, per * 4)
                                                                                             : kEndOfChain;
    }
    if (fat_.empty() && fat_list_.size() == fat_count_ && All_Kept(fat_list_)) Read_Fat();
    // The directory's first entry, the root, tells where the mini stream lies.
    if (!fat_.empty() && s == first_directory_) Add_Chain(U32(std::span<const uint8_t>(current_), 116), UINT64_MAX);
    // The flag makes this happen once, at the moment the last directory sector is in.
    if (!small_streams_wanted_ && !directory_chain_.empty() && All_Kept(directory_chain_)) {
      small_streams_wanted_ = true;
      Want_Small_Streams();
    }
  }

  void Read_Fat() {
    for (const uint32_t f : fat_list_) {
      const std::span<const uint8_t> sector(kept_.at(f));
      for (uint32_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(U32(sector, i * 4));
    }
    // The mini stream cannot be added yet: its start stands in the root entry, which Keep reads
    // when the directory's first sector arrives.
    directory_chain_ = Add_Chain(first_directory_, UINT64_MAX);
    Add_Chain(first_mini_fat_, UINT64_MAX);
  }

  // Wants the chain from `start`, at most `limit` bytes of it; its sectors.
  std::vector<uint32_t> Add_Chain(uint32_t start, uint64_t limit) {
    std::vector<uint32_t> chain;
    std::vector<bool> visited(fat_.size(), false);
    // Unlike CompoundFile::Chain, a loop or a link outside the FAT just ends the chain here. A
    // limit of 4096 bytes takes eight sectors of 512.
    for (uint32_t s = start; s < fat_.size() && !visited[s] && chain.size() * sector_size_ < limit; s = fat_[s]) {
      visited[s] = true;
      chains_.insert(s);
      wanted_.insert(s);
      chain.push_back(s);
    }
    return chain;
  }

  // With the directory whole: the small streams that lie in regular sectors.
  void Want_Small_Streams() {
    for (const uint32_t d : directory_chain_) {
      const std::span<const uint8_t> sector(kept_.at(d));
      for (std::size_t entry = 0; entry + kEntrySize <= sector.size(); entry += kEntrySize) {
        // With a cutoff of 4096 only a stream of exactly 4096 bytes qualifies; a smaller one lies
        // in the mini stream, which is kept anyway.
        const uint32_t size = U32(sector, entry + 120);
        if (sector[entry + 66] == kTypeStream && size >= mini_cutoff_ && size <= kSmallStreamBytes)
          Add_Chain(U32(sector, entry + 116), size);
      }
    }
  }

  uint64_t size_;
  uint64_t position_ = 0;
  std::vector<uint8_t> header_, current_;
  uint32_t sector_size_ = 0, fat_count_ = 0, first_directory_ = kEndOfChain, first_mini_fat_ = kEndOfChain;
  uint32_t mini_cutoff_ = 4096, next_difat_ = kEndOfChain;
  uint64_t difat_steps_ = 0;
  std::vector<uint32_t> fat_list_, fat_, directory_chain_;
  bool small_streams_wanted_ = false;
  // The sectors in chains_ go into the image; wanted_ also holds the FAT sectors, which are read
  // but rebuilt, not copied.
  std::set<uint32_t> chains_, wanted_;
  std::map<uint32_t, std::vector<uint8_t>> kept_;
  bool gained_ = false, failed_ = false;
};

}  // namespace

// Feeds repeated decodings of the same file to one collector until the structure is whole. A FAT
// that lies behind the directory takes two: the first learns the directory's chain only after
// those sectors have passed. No result means that a decoding failed, the structure is damaged or
// too large, or the passes ran out.
std::optional<std::vector<uint8_t>> Compound_Structure_Of(uint64_t size, const Compound_Decoding& decode) {
  Structure_Sectors sectors(size);
  for (int pass = 0; pass < kStructurePasses; ++pass) {
    sectors.Begin_Decoding();
    if (!decode([&sectors](std::span<const uint8_t> bytes) { sectors.Take(bytes); }) || sectors.Failed())
      return std::nullopt;
    if (sectors.Complete()) return sectors.Image();
    // Wants change only when a sector is kept, so a further pass after one without gain would
    // bring nothing either.
    if (!sectors.Gained() && pass > 0) return std::nullopt;
  }
  return std::nullopt;
}

void Open_Storage_Stream(const StorageRef& storage, StreamRef& stream, std::string_view name) {
  stream.reset();
  if (!storage || !storage->file) return;
  const std::optional<uint32_t> id = storage->file->Find_Child(storage->entry, name, kTypeStream);
  if (!id) return;
  // The data is gathered whole and owned by the stream, which therefore stays usable after the
  // storage is released.
  std::optional<std::vector<uint8_t>> data = storage->file->Stream_Data(*id);
  if (!data) return;
  stream = std::make_shared<OleStream>();
  stream->data = std::move(*data);
}

void Open_Sub_Storage(std::string_view name, const StorageRef& storage, StorageRef& sub_storage) {
  // The reset comes before storage is read, so the two arguments must not be the same reference:
  // it would be emptied and nothing opened.
  sub_storage.reset();
  if (!storage || !storage->file) return;
  const std::optional<uint32_t> id = storage->file->Find_Child(storage->entry, name, kTypeStorage);
  // The sub-storage shares the parsed file with its parent and keeps it alive by itself.
  if (id) sub_storage = std::make_shared<OleStorage>(OleStorage{storage->file, *id});
}

std::vector<StorageElement> Storage_Elements(const StorageRef& storage) {
  if (!storage || !storage->file) return {};
  return storage->file->Children(storage->entry);
}

void Stream_Read(const StreamRef& stream, void* buffer, uint32_t n, uint32_t& count) {
  count = 0;
  if (!stream) return;
  // Stream_Seek may put the position behind the end; without this test the subtraction below would
  // wrap to a huge count.
  if (stream->position >= stream->data.size()) return;
  count = static_cast<uint32_t>(std::min<uint64_t>(n, stream->data.size() - stream->position));
  std::memcpy(buffer, stream->data.data() + stream->position, count);
  stream->position += count;
}

// Origin 1 counts from the current position, 2 from the end, any other value from the start: in
// 100 bytes, offset -30 with origin 2 gives 70. A target before the start leaves the position
// unchanged and reports it; without a stream new_position is not written.
void Stream_Seek(const StreamRef& stream, int64_t offset, int origin, uint32_t& new_position) {
  if (!stream) return;
  int64_t base = 0;
  if (origin == 1) base = static_cast<int64_t>(stream->position);
  if (origin == 2) base = static_cast<int64_t>(stream->data.size());
  const int64_t target = base + offset;
  if (target >= 0) stream->position = static_cast<uint64_t>(target);
  new_position = static_cast<uint32_t>(stream->position);
}

void Save_Stream_To_File(const StreamRef& stream, std::string_view file_name, int32_t dos_time) {
  SharedFile file;
  if (file.Open(Host_Path(file_name), FileAccessMode::kExclusive, OpenDisposition::kCreateAlways) != kIoOk) return;
  uint8_t piece[4096];
  uint32_t count = 0;
  do {
    Stream_Read(stream, piece, sizeof piece, count);
    if (count > 0 && ::write(file.fd(), piece, count) != static_cast<ssize_t>(count)) break;
  } while (count == sizeof piece);
  // The stamp is set after the last write, which would otherwise replace it with the current time;
  // a dos_time of 0 keeps the current one.
  if (dos_time != 0) {
    const std::time_t time = Time_Of_Dos(dos_time);
    if (time >= 0) {
      const struct timespec times[2] = {{time, 0}, {time, 0}};
      ::futimens(file.fd(), times);
    }
  }
}

}  // namespace brev::engine
