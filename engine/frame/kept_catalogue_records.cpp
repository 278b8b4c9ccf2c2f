/*
 * Answers repeated record reads from a two-way table tied to one file identity. Confirm has to
 * accept an identity before Keep stores or Copy finds a record. Forget clears both, and Confirm
 * calls it whenever the identity differs or keeping is not allowed.
 */
#include "engine/frame/kept_catalogue_records.h"

#include <cstring>

#include "engine/frame/doc_catalogue.h"

namespace brev::engine {

static_assert(sizeof(TDocumentRecord) == Kept_Catalogue_Records::kRecordBytes);

void Kept_Catalogue_Records::Confirm(const struct stat& status, bool may_keep) {
  const Block_Files_Identity::File now = File_Identity_Of(status);
  if (may_keep && identity_ && *identity_ == now) return;
  Forget();
  // An unsettled identity is not stored, so nothing is kept until a later Confirm finds the stamps
  // settled.
  if (may_keep && Stamps_Settled({now})) identity_ = now;
}

void Kept_Catalogue_Records::Forget() {
  identity_.reset();
  slots_.reset();
}

std::size_t Kept_Catalogue_Records::Slot_Of(std::int32_t n) const {
  if (!identity_ || n < 1 || !slots_) return kSlots;
  const std::size_t first = First_Slot(n);
  for (std::size_t slot = first; slot < first + kWays; ++slot)
    if (slots_[slot].number == n) return slot;
  return kSlots;
}

void Kept_Catalogue_Records::Mark_Used(std::size_t slot) {
  last_used_[slot / kWays] = static_cast<std::uint8_t>(slot % kWays);
}

bool Kept_Catalogue_Records::Copy(std::int32_t n, TDocumentRecord& record) {
  const std::size_t slot = Slot_Of(n);
  if (slot == kSlots) return false;
  std::memcpy(&record, slots_[slot].record.data(), kRecordBytes);
  Mark_Used(slot);
  return true;
}

void Kept_Catalogue_Records::Keep(std::int32_t n, const TDocumentRecord& record) {
  if (!identity_ || n < 1) return;
  if (!slots_) slots_.reset(new Slot[kSlots]);  // numbers 0; the records are left unset
  std::size_t slot = Slot_Of(n);
  if (slot == kSlots) {
    // The other slot than the one used last.
    static_assert(kWays == 2);
    const std::size_t first = First_Slot(n);
    // Records 1, 513 and 1025 share slots 2 and 3. Kept in that order in a new table, 1 goes to
    // slot 3, 513 to slot 2, and 1025 replaces 1 in slot 3.
    slot = first + (last_used_[first / kWays] == 0 ? 1 : 0);
  }
  slots_[slot].number = n;
  std::memcpy(slots_[slot].record.data(), &record, kRecordBytes);
  Mark_Used(slot);
}

}  // namespace brev::engine
