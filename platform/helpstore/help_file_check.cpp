/*
 * Reads a help file's headers and directory through a descriptor of its own and answers yes or no
 * before a library gets the file. Help_File_Directory_Is_Whole asks for a regular file, then
 * Directory_Whole bounds the headers and loads the directory into memory. DirectoryCheck looks at
 * each chunk alone before it follows links between chunks, because the link walks decode entries
 * without testing them again. On the way it notes where two compression tables are stored, and
 * Compression_Tables_Sane reads those last. The first test that fails ends the check.
 */
#include "help_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brev::helpstore {

namespace {

constexpr std::uint32_t kItsfV2Length = 0x58, kItsfV3Length = 0x60;
constexpr std::uint32_t kItspLength = 0x54;
constexpr std::uint32_t kSmallestChunk = 64, kLargestChunk = 65536;
// Bytes before a chunk's first entry. Both are below kSmallestChunk, so taking one from an
// accepted chunk size cannot go below zero.
constexpr std::uint32_t kListingHeader = 20, kIndexHeader = 8;
constexpr std::uint64_t kLongestName = 512;
// The whole directory is read into memory to be checked: no help file has one
// near this size.
constexpr std::uint64_t kLargestDirectory = 64ULL << 20;

// Little-endian on any machine: the bytes 54 00 00 00 give 0x54. The caller makes sure that four
// bytes are there.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint64_t U64(std::span<const std::uint8_t> b, std::size_t at) {
  return U32(b, at) | static_cast<std::uint64_t>(U32(b, at + 4)) << 32;
}

// A stored variable-length number (seven bits a byte, high byte first),
// read from [at, end); nothing when it runs past the end or past 64 bits.
std::optional<std::uint64_t> Encoded_Number(std::span<const std::uint8_t> b, std::size_t& at, std::size_t end) {
  std::uint64_t value = 0;
  // Nine bytes carry 63 bits, so the shift drops none. The bytes 0x81 0x00 give 1, then 1 << 7 | 0
  // = 128.
  for (int bytes = 0; at < end && bytes < 9; ++bytes) {
    const std::uint8_t byte = b[at++];
    value = value << 7 | (byte & 0x7F);
    if (byte < 0x80) return value;
  }
  return std::nullopt;
}

// Fills `bytes` to the size it has on entry, or fails. One pread may deliver less than asked, so
// the loop goes on from there; a file that ends too early is a failure.
bool Read_At(int fd, std::uint64_t offset, std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The two tables of the compressed section that the library sizes its
// decompression by.
constexpr std::string_view kControlDataName = "::DataSpace/Storage/MSCompressed/ControlData";
constexpr std::string_view kResetTableName =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E6D8D}/InstanceData/ResetTable";

struct Stored {
  bool found = false;
  std::uint64_t start = 0, length = 0;
};

// Holds a view of the chunks, not a copy, so the directory's bytes must outlive it. Chunks_Whole
// fills in control_data and reset_table; they are to be used only after it has returned true.
class DirectoryCheck {
 public:
  Stored control_data, reset_table;

  DirectoryCheck(std::span<const std::uint8_t> chunks, std::uint32_t chunk_size, std::uint32_t count,
                 std::uint64_t content_room)
      : chunks_(chunks), size_(chunk_size), count_(count), content_room_(content_room) {}

  bool Chunks_Whole(std::int32_t index_root, std::uint32_t first_listing, std::uint32_t last_listing) {
    // Every chunk is tested first: the two walks below use stored numbers as chunk indexes on the
    // strength of this loop.
    for (std::uint32_t n = 0; n < count_; ++n)
      if (!Chunk_Whole(n)) return false;
    if (index_root != -1 && !Index_Tree_Ends(static_cast<std::uint32_t>(index_root))) return false;
    return Listing_Chain_Ends(first_listing, last_listing);
  }

 private:
  std::span<const std::uint8_t> Chunk(std::uint32_t n) const {
    return chunks_.subspan(static_cast<std::size_t>(n) * size_, size_);
  }
  bool Is(std::span<const std::uint8_t> chunk, const char* signature) const {
    return std::memcmp(chunk.data(), signature, 4) == 0;
  }

  bool Chunk_Whole(std::uint32_t n) {
    const std::span<const std::uint8_t> chunk = Chunk(n);
    const bool listing = Is(chunk, "PMGL");
    if (!listing && !Is(chunk, "PMGI")) return false;
    const std::uint32_t header = listing ? kListingHeader : kIndexHeader;
    const std::uint32_t free_space = U32(chunk, 4);
    if (free_space > size_ - header) return false;
    if (listing) {
      const std::int32_t next = static_cast<std::int32_t>(U32(chunk, 16));
      if (next != -1 && (next < 0 || static_cast<std::uint32_t>(next) >= count_)) return false;
    }
    const std::size_t end = size_ - free_space;
    for (std::size_t at = header; at < end;) {
      const std::optional<std::uint64_t> name = Encoded_Number(chunk, at, end);
      if (!name || *name > kLongestName || *name > end - at) return false;
      const std::size_t at_name = at, name_length = static_cast<std::size_t>(*name);
      at += name_length;
      if (listing) {
        const auto section = Encoded_Number(chunk, at, end);
        const auto start = Encoded_Number(chunk, at, end);
        const auto length = Encoded_Number(chunk, at, end);
        if (!section || !start || !length) return false;
        // Stored bytes of the uncompressed section lie inside the file.
        if (*section == 0 && (*start > content_room_ || *length > content_room_ - *start)) return false;
        const std::string_view stored(reinterpret_cast<const char*>(chunk.data()) + at_name, name_length);
        // The start counts from the content section, not from the head of the file. If a name is
        // listed twice, the later entry stays.
        if (*section == 0 && stored == kControlDataName) control_data = Stored{true, *start, *length};
        if (*section == 0 && stored == kResetTableName) reset_table = Stored{true, *start, *length};
      } else {
        const auto child = Encoded_Number(chunk, at, end);
        if (!child || *child >= count_) return false;
      }
    }
    return true;
  }

  // The index chunks below the root, each entered once on any path down:
  // a chain that comes back would send a name's look-up round for ever.
  bool Index_Tree_Ends(std::uint32_t root) {
    if (root >= count_) return false;
    std::vector<std::uint8_t> state(count_, 0);  // 0 not seen, 1 on the path, 2 done
    struct Step {
      std::uint32_t chunk;
      std::size_t at;
    };
    // A stack on the heap in place of recursion: a path may run through every chunk, and the size
    // limits allow nearly 2^20 of them.
    std::vector<Step> path{{root, kIndexHeader}};
    state[root] = 1;
    while (!path.empty()) {
      Step& step = path.back();
      const std::span<const std::uint8_t> chunk = Chunk(step.chunk);
      if (!Is(chunk, "PMGI")) {
        state[step.chunk] = 2;
        path.pop_back();
        continue;
      }
      const std::size_t end = size_ - U32(chunk, 4);
      if (step.at >= end) {
        state[step.chunk] = 2;
        path.pop_back();
        continue;
      }
      // Checked whole above: the numbers are there.
      const std::uint64_t name = *Encoded_Number(chunk, step.at, end);
      step.at += static_cast<std::size_t>(name);
      // Both reads move step.at on, so this chunk goes on with its next entry once the child is
      // done. The push below may move the stack's elements, so `step` must not be used after it.
      const auto child = static_cast<std::uint32_t>(*Encoded_Number(chunk, step.at, end));
      // If chunk 0 names 3 and 3 names 0, chunk 0 is still in state 1 and the loop is found. A
      // chunk in state 2 has been walked to its end, so a second parent may name it without a
      // second walk.
      if (state[child] == 1) return false;
      if (state[child] == 0) {
        state[child] = 1;
        path.push_back({child, kIndexHeader});
      }
    }
    return true;
  }

  // Stops at the first chunk seen twice, so it takes at most count_ steps. `last` is only held to
  // the range: the chain may end at another chunk.
  bool Listing_Chain_Ends(std::uint32_t first, std::uint32_t last) {
    if (first >= count_ || last >= count_) return false;
    std::vector<bool> seen(count_, false);
    for (std::int32_t n = static_cast<std::int32_t>(first); n != -1;) {
      const auto chunk_number = static_cast<std::uint32_t>(n);
      if (seen[chunk_number] || !Is(Chunk(chunk_number), "PMGL")) return false;
      seen[chunk_number] = true;
      n = static_cast<std::int32_t>(U32(Chunk(chunk_number), 16));
    }
    return true;
  }

  std::span<const std::uint8_t> chunks_;
  std::uint32_t size_, count_;
  std::uint64_t content_room_;
};

// The compression's window and frame sizes as the library will allocate
// them: a window of 32 KiB to 2 MiB (a power of two) reset after whole half
// windows, frames of at most 2 MiB.
bool Compression_Tables_Sane(int fd, std::uint64_t content, const DirectoryCheck& check) {
  if (check.control_data.found) {
    if (check.control_data.length < 24) return false;
    std::vector<std::uint8_t> control(24);
    if (!Read_At(fd, content + check.control_data.start, control) || std::memcmp(&control[4], "LZXC", 4) != 0)
      return false;
    const std::uint32_t version = U32(control, 8);
    std::uint64_t reset = U32(control, 12), window = U32(control, 16);
    // Version 2 counts in units of 0x8000 bytes. Stored values of 2 and 2 become 0x10000 each: the
    // window is a power of two and the reset is two half windows, so both pass.
    if (version == 2) {
      reset *= 0x8000;
      window *= 0x8000;
    }
    if (window < 0x8000 || window > 0x200000 || (window & (window - 1)) != 0) return false;
    // Zero is tested apart, because it would pass the remainder test.
    if (reset == 0 || reset % (window / 2) != 0) return false;
  }
  if (check.reset_table.found) {
    if (check.reset_table.length < 40) return false;
    std::vector<std::uint8_t> table(40);
    if (!Read_At(fd, content + check.reset_table.start, table)) return false;
    const std::uint64_t frame = U64(table, 32);
    if (frame == 0 || frame > 0x200000) return false;
  }
  return true;
}

bool Directory_Whole(int fd, std::uint64_t file_size) {
  std::vector<std::uint8_t> itsf(kItsfV3Length);
  if (file_size < kItsfV2Length) return false;
  // A version 2 file may be shorter than the version 3 header, so no more is asked for than the
  // file has. Version 3 must then show the full length below.
  itsf.resize(std::min<std::uint64_t>(kItsfV3Length, file_size));
  if (!Read_At(fd, 0, itsf) || std::memcmp(itsf.data(), "ITSF", 4) != 0) return false;
  const std::uint32_t version = U32(itsf, 4), header_length = U32(itsf, 8);
  if (!((version == 2 && header_length == kItsfV2Length) ||
        (version == 3 && header_length == kItsfV3Length && itsf.size() == kItsfV3Length)))
    return false;
  const std::uint64_t directory = U64(itsf, 0x48), directory_length = U64(itsf, 0x50);
  // The length is compared with the room left after the offset, since adding two stored 64-bit
  // values could wrap round.
  if (directory > file_size || directory_length > file_size - directory) return false;
  if (directory_length < kItspLength || directory_length > kLargestDirectory) return false;
  const std::uint64_t content = version == 3 ? U64(itsf, 0x58) : directory + directory_length;
  if (content > file_size) return false;

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(directory_length));
  if (!Read_At(fd, directory, bytes)) return false;
  const std::span<const std::uint8_t> itsp(bytes);
  if (std::memcmp(itsp.data(), "ITSP", 4) != 0 || U32(itsp, 4) != 1 || U32(itsp, 8) != kItspLength) return false;
  const std::uint32_t chunk_size = U32(itsp, 16);
  const auto index_root = static_cast<std::int32_t>(U32(itsp, 28));
  const std::uint32_t first_listing = U32(itsp, 32), last_listing = U32(itsp, 36), count = U32(itsp, 44);
  if (chunk_size < kSmallestChunk || chunk_size > kLargestChunk || count == 0) return false;
  // The product of two 32-bit numbers fits 64 bits, and the directory was found above to be at
  // least kItspLength long, so neither side can wrap.
  if (static_cast<std::uint64_t>(count) * chunk_size > directory_length - kItspLength) return false;
  if (index_root < -1 || (index_root >= 0 && static_cast<std::uint32_t>(index_root) >= count)) return false;
  DirectoryCheck check(itsp.subspan(kItspLength, static_cast<std::size_t>(count) * chunk_size), chunk_size, count,
                       file_size - content);
  return check.Chunks_Whole(index_root, first_listing, last_listing) && Compression_Tables_Sane(fd, content, check);
}

}  // namespace

bool Help_File_Directory_Is_Whole(const std::string& posix_path) {
  const int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // The order matters: the mode and size are read only once fstat has filled them in. The answer
  // is kept so that the descriptor is closed whichever way it falls.
  const bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     Directory_Whole(fd, static_cast<std::uint64_t>(info.st_size));
  ::close(fd);
  return whole;
}

}  // namespace brev::helpstore
