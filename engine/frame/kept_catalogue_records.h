// Catalogue records kept between reads of a catalogue nobody writes through
// this process.
//
// A ranked page reads one catalogue record per document, each by a system
// call of its own, and on some machines those calls cost more than all the
// rest of the page. Records read whole are kept by their number as long as
// the catalogue file keeps the identity (device, inode, size, modification
// and change times to the nanosecond) it had when it was last confirmed, and
// only when that identity was taken while its stamps had settled (a write in
// the same clock tick could leave every stamp as it was). Each look at the
// file's status confirms it afresh: any change drops every record. Between
// two looks the records are trusted as the block pool trusts its blocks.
// The owner says whether it may keep at all: never for a catalogue open for
// update or shared with an updater.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/frame/block_manager.h"

namespace brev::engine {

struct TDocumentRecord;

class Kept_Catalogue_Records {
 public:
  // Records kept at most: about 620 KB. A record goes to one of two slots
  // chosen by its number (the one used less recently gives way), so a few
  // numbers that share slots do not push each other out page after page.
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::size_t kRecordBytes = 612;  // sizeof(TDocumentRecord)

  // The file's status as just taken: records kept under another identity
  // go; from a settled identity on, records read may be kept.
  void Confirm(const struct stat& status, bool may_keep);
  // Drops every record (and their room) and keeps none until confirmed again.
  void Forget();
  // Record n into `record` when it is kept; false (and `record` untouched) otherwise.
  bool Copy(std::int32_t n, TDocumentRecord& record);
  // Record n as read whole from the file under the confirmed identity.
  void Keep(std::int32_t n, const TDocumentRecord& record);

 private:
  struct Slot {
    std::int32_t number = 0;  // 0: empty
    std::array<unsigned char, kRecordBytes> record;  // left unset until kept
  };
  static constexpr std::size_t kWays = 2;
  // The first of the slots record n may take.
  static std::size_t First_Slot(std::int32_t n) { return static_cast<std::size_t>(n) % (kSlots / kWays) * kWays; }
  // The slot holding record n, or kSlots.
  std::size_t Slot_Of(std::int32_t n) const;
  void Mark_Used(std::size_t slot);
  std::optional<Block_Files_Identity::File> identity_;
  std::unique_ptr<Slot[]> slots_;  // made at the first record kept
  // For each pair of slots, which one was used last.
  std::array<std::uint8_t, kSlots / kWays> last_used_{};
};

}  // namespace brev::engine
