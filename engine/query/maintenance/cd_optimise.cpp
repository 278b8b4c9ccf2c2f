// Two passes over the side index: the first gives every block its stored
// length (coding it when compressing) and so its address; the second
// translates the block numbers inside each block into addresses and writes
// the block. Every translated number sits in raw bytes, except the data
// references of vocabulary pages, which are translated before either pass
// codes them, so a block's stored length is the same in both passes.
#include "engine/query/maintenance/cd_optimise.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <limits>
#include <vector>

#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/huffman_code.h"
#include "engine/frame/index_swap.h"
#include "engine/frame/own_files.h"
#include "engine/frame/own_folder.h"
#include "engine/frame/test_stop_points.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/maintenance/side_block_reader.h"

namespace brev::engine {

namespace {

constexpr int kRebuildFailure = 1003;

std::int32_t Int32_At(const std::vector<std::uint8_t>& bytes, int at) {
  std::int32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

class Cd_Optimiser {
 public:
  Cd_Optimiser(const std::string& side_base, const Rebuild_Block_Ranges& ranges, bool compress)
      : base_(side_base), ranges_(ranges), compress_(compress) {}

  bool Run() {
    Send_Message_Line("");
    Send_Message_Line("Performing CD Optimization.");
    side_.blocks.Open_Block_Files(base_, false, FileAccessMode::kExclusive);
    side_.catalogue.Open(base_ + ".IXC", FileAccessMode::kExclusive);
    if (Aborted()) return Close(false);
    last_ = side_.blocks.NextNewBlock() - 1;
    const Rebuild_Block_Ranges& r = ranges_;
    if (!(1 <= r.References_Start && r.References_Start <= r.Words_Start && r.Words_Start <= r.Document_Names_Start &&
          r.Document_Names_Start <= r.Checkpoints_Start && r.Checkpoints_Start <= last_ + 1)) {
      Raise_Error(err::kCorrupt, "block ranges of the rebuilt index");
      return Close(false);
    }
    block_count_ = last_ + 1;
    if (compress_) {
      if (!Build_Code(1, r.References_Start, r.Words_Start - 1) ||
          !Build_Code(3, r.Checkpoints_Start, last_))
        return Close(false);
      for (int k = 0; k < 3; ++k) tree_block_[k] = block_count_++;
      Send_Message_Line("       Completed compression profiles.");
    }
    if (!Assign_Addresses()) return Close(false);
    Send_Message_Line("       Completed space reallocation.");
    if (!Write_Block_File() || !Write_Catalogue()) return Close(false);
    if (!Close(true)) return false;
    return Replace_Side_Files();
  }

 private:
  // 1 reference block, 2 tree page, 3 checkpoint block, 0 another (block 0,
  // a decode tree).
  int Kind_Of(std::int32_t n) const {
    if (n >= ranges_.References_Start && n < ranges_.Words_Start) return 1;
    if (n >= ranges_.Words_Start && n < ranges_.Checkpoints_Start) return 2;
    if (n >= ranges_.Checkpoints_Start && n <= last_) return 3;
    return 0;
  }
  int Coded_Kind_Of(std::int32_t n) const { return compress_ ? Kind_Of(n) : 0; }
  bool Vocabulary_Page(std::int32_t n) const { return n >= ranges_.Words_Start && n < ranges_.Document_Names_Start; }

  bool Take_Block(std::int32_t n, std::vector<std::uint8_t>& bytes) { return reader_.Read(n, bytes); }

  // Replaces the block number at `at` by its address; 0 and -1 stay.
  bool Translate(std::vector<std::uint8_t>& bytes, int at) {
    std::int32_t n = Int32_At(bytes, at);
    if (n == 0 || n == -1) return true;
    if (n < 0 || n >= addressed_) {
      Raise_Error(err::kCorrupt, "block reference " + std::to_string(n));
      return false;
    }
    n = Address(n);
    std::memcpy(bytes.data() + at, &n, 4);
    return true;
  }
  // Where block n's length field lies; a reference to it names this address
  // (0 and -1 stay).
  std::int64_t Position_Of(std::int32_t n) const {
    return kHeaderAndTableBytes + 2LL * n + offset_[static_cast<std::size_t>(n)];
  }
  std::int32_t Address(std::int32_t n) const {
    return n == 0 || n == -1 ? n : static_cast<std::int32_t>(Position_Of(n));
  }

  // The data references of a vocabulary page, and with `everything` its
  // backward and page references as well.
  bool Translate_Page(std::int32_t n, std::vector<std::uint8_t>& page, bool everything) {
    Tree_Page_Items items;
    if (!Read_Tree_Page_Items(page.data(), static_cast<int>(page.size()), items)) {
      Raise_Error(err::kCorrupt, "tree page " + std::to_string(n));
      return false;
    }
    if (everything && !Translate(page, 2)) return false;
    for (int i = 0; i < items.count; ++i) {
      const Tree_Page_Item& item = items.items[static_cast<std::size_t>(i)];
      if (everything && item.kind == 3 && !Translate(page, Item_Page_Reference_At(item))) return false;
      if (Vocabulary_Page(n) && !Translate(page, Item_Data_Reference_At(item))) return false;
    }
    return true;
  }

  bool Translate_Block(std::int32_t n, std::vector<std::uint8_t>& bytes) {
    switch (Kind_Of(n)) {
      case 1:
        // A posting block's older link; the chain's first block has none.
        return (bytes.size() >= 2 && Posting_Head_Word(bytes.data()).first) ||
               bytes.size() < kLinkedBlockHeadLength || Translate(bytes, kOlderBlockAt);
      case 2:
        return Translate_Page(n, bytes, true);
      case 3:
        return bytes.size() < 6 || Translate(bytes, 2);
      default:
        return true;
    }
  }

  bool Fail(const Huffman_Failure& failure) {
    Raise_Error(static_cast<std::int16_t>(failure.code), failure.text);
    return false;
  }

  // Counts the coded bytes of a range (vocabulary pages with their data
  // references translated) and builds the kind's code.
  bool Build_Code(int kind, std::int32_t first, std::int32_t last) {
    Huffman_Counts counts{};
    std::vector<std::uint8_t> bytes;
    for (std::int32_t n = first; n <= last; ++n) {
      if (!Take_Block(n, bytes)) return false;
      if (kind == 2 && !Translate_Page(n, bytes, false)) return false;
      if (!Huffman_Count_Record(bytes.data(), static_cast<int>(bytes.size()), kind, counts)) {
        Raise_Error(err::kCorrupt, "tree page " + std::to_string(n));
        return false;
      }
    }
    Huffman_Failure failure;
    if (!Huffman_Build_Code(counts, codes_[static_cast<std::size_t>(kind - 1)], failure)) return Fail(failure);
    return true;
  }

  // The block's stored length in the address pass: only what the coded
  // bytes hold is translated, and coded bytes are counted, not written.
  bool Stored_Length(std::int32_t n, std::vector<std::uint8_t>& plain, std::int64_t& length) {
    if (n == 0 || n > last_) {
      length = n == 0 ? 0 : kHuffmanTreeBytes;
      return true;
    }
    if (!Take_Block(n, plain)) return false;
    const int kind = Coded_Kind_Of(n);
    if (kind == 2 && !Translate_Page(n, plain, false)) return false;
    if (kind == 0) {
      length = static_cast<std::int64_t>(plain.size());
      return true;
    }
    Huffman_Failure failure;
    const int bits = Huffman_Coded_Bits(plain.data(), static_cast<int>(plain.size()), kind,
                                        codes_[static_cast<std::size_t>(kind - 1)], failure);
    if (bits < 0) return Fail(failure);
    length = Huffman_Stored_Bytes(bits);
    return true;
  }

  // The block as stored, every reference translated: its bytes and its
  // length field.
  bool Stored_Form(std::int32_t n, std::vector<std::uint8_t>& plain, std::vector<std::uint8_t>& out,
                   std::int16_t& length_field) {
    if (n == 0) {
      out.clear();
      length_field = 0;
      return true;
    }
    if (n > last_) {
      const auto& tree = codes_[static_cast<std::size_t>(n - last_ - 1)].tree;
      out.assign(tree.begin(), tree.end());
      length_field = kHuffmanTreeBytes;
      return true;
    }
    if (!Take_Block(n, plain) || !Translate_Block(n, plain)) return false;
    const int kind = Coded_Kind_Of(n);
    if (kind == 0) {
      out = plain;
      length_field = static_cast<std::int16_t>(plain.size());
      return true;
    }
    Huffman_Failure failure;
    const int bits = Huffman_Encode_Record(plain.data(), static_cast<int>(plain.size()), kind,
                                           codes_[static_cast<std::size_t>(kind - 1)], out, failure);
    if (bits < 0) return Fail(failure);
    out.resize(static_cast<std::size_t>(Huffman_Stored_Bytes(bits)), 0);
    length_field = static_cast<std::int16_t>(bits);
    return true;
  }

  bool Assign_Addresses() {
    offset_.assign(static_cast<std::size_t>(block_count_) + 1, 0);
    std::int64_t total = 0;
    std::vector<std::uint8_t> plain;
    for (std::int32_t n = 0; n < block_count_; ++n) {
      offset_[static_cast<std::size_t>(n)] = total;
      addressed_ = n;
      if (n == block_count_ / 2) Test_Stop_Point(kStopMidAddressPass);
      // All reference blocks have addresses now: the tree-page code is built
      // over the translated vocabulary references.
      if (compress_ && n == ranges_.Words_Start &&
          !Build_Code(2, ranges_.Words_Start, ranges_.Checkpoints_Start - 1))
        return false;
      std::int64_t length = 0;
      if (!Stored_Length(n, plain, length)) return false;
      total += length;
      if (kHeaderAndTableBytes + 2LL * (n + 1) + total > std::numeric_limits<std::int32_t>::max()) {
        Raise_Error(kRebuildFailure, "Index too large for CD optimization");
        return false;
      }
    }
    offset_[static_cast<std::size_t>(block_count_)] = total;
    addressed_ = block_count_;
    return true;
  }

  // The file is written in runs: each step puts its blocks out in address
  // order, gathered here and written when the run breaks, grows past a
  // megabyte or the step ends (so a failure names the step's write).
  bool Write_Bytes(const void* bytes, std::size_t count, std::int64_t position, const char* failure) {
    if (position != run_start_ + static_cast<std::int64_t>(run_.size()) || run_.size() >= kRunBytes) {
      if (!Flush_Run(failure)) return false;
      run_start_ = position;
    }
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    run_.insert(run_.end(), from, from + count);
    return true;
  }

  bool Flush_Run(const char* failure) {
    std::size_t put = 0;
    if (!run_.empty() && (out_.WriteAt(run_.data(), run_.size(), run_start_, put) != iores::kOk || put != run_.size())) {
      Raise_Error(kRebuildFailure, std::string(failure) + " " + base_ + kSideBlockWorkExtension);
      return false;
    }
    run_.clear();
    return true;
  }

  bool Write_Block(std::int32_t n, const char* failure) {
    std::int16_t length_field = 0;
    if (!Stored_Form(n, plain_, stored_, length_field)) return false;
    const std::int64_t expected = offset_[static_cast<std::size_t>(n) + 1] - offset_[static_cast<std::size_t>(n)];
    if (static_cast<std::int64_t>(stored_.size()) != expected) {
      Raise_Error(kErrorInternal, "CD block length " + std::to_string(n));
      return false;
    }
    return Write_Bytes(&length_field, 2, Position_Of(n), failure) &&
           Write_Bytes(stored_.data(), stored_.size(), Position_Of(n) + 2, failure);
  }

  // Blocks first..last in address order, as one step.
  bool Write_Blocks(std::int32_t first, std::int32_t last, const char* failure) {
    for (std::int32_t n = first; n <= last; ++n)
      if (!Write_Block(n, failure)) return false;
    return Flush_Run(failure);
  }

  bool Write_Block_File() {
    if (out_.Create(Host_Path(base_ + kSideBlockWorkExtension), OpenDisposition::kCreateNew) != iores::kOk) {
      Raise_Error(kRebuildFailure, "Cannot create " + base_ + kSideBlockWorkExtension);
      return false;
    }
    IndexHeaderImage image = side_.blocks.HeaderImage();
    TIndexHeader& h = image.header;
    h.updates_incomplete = 0;
    h.cd_optimised = 1;
    h.compressed = compress_ ? 1 : 0;
    // The header is packed: its roots are taken by value, never bound to a reference.
    for (std::size_t tree = 0; tree < sizeof h.tree_root / sizeof h.tree_root[0]; ++tree) {
      const std::int32_t root = h.tree_root[tree];
      h.tree_root[tree] = Address(root);
    }
    if (compress_) {
      const std::array<std::array<std::int32_t, 2>, 3> spans = {{{ranges_.References_Start, ranges_.Words_Start - 1},
                                                                 {ranges_.Words_Start, ranges_.Checkpoints_Start - 1},
                                                                 {ranges_.Checkpoints_Start, last_}}};
      for (std::size_t k = 0; k < 3; ++k)
        h.ranges[k] = {Address(spans[k][0]), Address(spans[k][1]), Address(tree_block_[k])};
    } else {
      for (CompressedRange& range : h.ranges) range = {};
    }
    if (!Write_Bytes(&image, sizeof image, 0, "badio-98") || !Write_Blocks(0, 0, "badio-98")) return false;

    if (!Write_Blocks(ranges_.Checkpoints_Start, last_, "badio-98")) return false;
    Send_Message_Line("       Completed document tags.");
    if (!Write_Blocks(ranges_.Words_Start, ranges_.Checkpoints_Start - 1, "badio-98")) return false;
    Send_Message_Line("       Completed word indexes.");
    if (!Write_Blocks(1, ranges_.Words_Start - 1, "badio-96")) return false;
    Send_Message_Line("       Completed concordance blocks.");
    if (!Write_Blocks(last_ + 1, block_count_ - 1, "badio-96")) return false;
    if (out_.Flush() != iores::kOk || out_.Close() != iores::kOk) {
      Raise_Error(kRebuildFailure, "badio-96 " + base_ + kSideBlockWorkExtension);
      return false;
    }
    return true;
  }

  bool Write_Catalogue() {
    DocCatalogue cd(side_.blocks);
    cd.Create(base_ + kSideCatalogueWorkExtension, OpenDisposition::kCreateNew);
    cd.SetRecordLength(kCdDocumentRecordLength);
    const std::int32_t count = side_.catalogue.Record_Count();
    for (std::int32_t d = 1; d <= count && !Aborted(); ++d) {
      TDocumentRecord record{};
      side_.catalogue.Read(d, record);
      std::vector<std::uint8_t> place(4);
      std::memcpy(place.data(), &record.first_checkpoint_block, 4);
      if (!Translate(place, 0)) break;
      std::memcpy(&record.first_checkpoint_block, place.data(), 4);
      cd.Write(record, d);
    }
    cd.Close();
    if (Aborted()) return false;
    Send_Message_Line("       Completed document references.");
    return true;
  }

  bool Close(bool complete) {
    side_.blocks.Close_Block_Files();
    side_.catalogue.Close();
    if (out_.IsOpen()) out_.Close();
    return complete && !Aborted();
  }

  // The converted files take the side names, renamed at the index folder's
  // descriptor with no link followed; the directory keeps record 0.
  bool Replace_Side_Files() {
    std::string base_name;
    const Own_Folder folder = Own_Folder::Of_File(Host_Path(base_), base_name);
    bool done = folder.Is_Open() && Truncate_Own_File(Host_Path(base_ + ".IXA"), sizeof(TBlockDirectoryEntry));
    for (const auto& [from, to] : {std::pair{kSideBlockWorkExtension, ".IXB"}, std::pair{kSideCatalogueWorkExtension, ".IXC"}})
      done = done && folder.Rename(base_name + from, base_name + to);
    for (const char* ext : {".IXA", ".IXB", ".IXC"}) {
      if (done && !Sync_Host_File(base_ + ext)) {
        done = false;
        errno = EIO;
      }
    }
    if (!done) {
      Raise_Error(kRebuildFailure, "Cannot complete the CD files: " + std::generic_category().message(errno));
      return false;
    }
    Send_Message_Line("       Completed CD optimizations.");
    return true;
  }

  std::string base_;
  Rebuild_Block_Ranges ranges_;
  bool compress_;
  IndexStore side_;
  Side_Block_Reader reader_{side_.blocks};  // each pass reads the side blocks in order
  IndexFile out_;
  std::int32_t last_ = 0;         // last block of the side index
  std::int32_t block_count_ = 0;  // with the decode trees
  std::int32_t addressed_ = 0;    // blocks below it have addresses
  std::vector<std::int64_t> offset_;
  std::array<Huffman_Code, 3> codes_{};
  std::array<std::int32_t, 3> tree_block_{};
  static constexpr std::size_t kRunBytes = 1u << 20;
  std::vector<std::uint8_t> run_;  // bytes from run_start_ not yet written
  std::int64_t run_start_ = 0;
  std::vector<std::uint8_t> plain_, stored_;  // the block being written
};

}  // namespace

bool CD_Optimise_Index(const std::string& side_base, const Rebuild_Block_Ranges& ranges, bool compress) {
  Cd_Optimiser optimiser(side_base, ranges, compress);
  return optimiser.Run();
}

}  // namespace brev::engine
