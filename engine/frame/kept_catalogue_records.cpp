#include "engine/kept_catalogue_records.h"

#include <cstring>

#include "engine/doc_catalogue.h"

namespace brev::engine {

static_assert(sizeof(TDocumentRecord) == Kept_Catalogue_Records::kRecordBytes);

void Kept_Catalogue_Records::Confirm(const struct stat& status, bool may_keep) {
  const Block_Files_Identity::File now = File_Identity_Of(status);
  if (may_keep && identity_ && *identity_ == now) return;
  Forget();
  if (may_keep && Stamps_Settled({now})) identity_ = now;
}

void Kept_Catalogue_Records::Forget() {
  identity_.reset();
  slots_.reset();
}

bool Kept_Catalogue_Records::Copy(std::int32_t n, TDocumentRecord& record) const {
  if (!identity_ || n < 1 || !slots_) return false;
  const Slot& slot = slots_[static_cast<std::size_t>(n) % kSlots];
  if (slot.number != n) return false;
  std::memcpy(&record, slot.record.data(), kRecordBytes);
  return true;
}

void Kept_Catalogue_Records::Keep(std::int32_t n, const TDocumentRecord& record) {
  if (!identity_ || n < 1) return;
  if (!slots_) slots_.reset(new Slot[kSlots]);  // numbers 0; the records are left unset
  Slot& slot = slots_[static_cast<std::size_t>(n) % kSlots];
  slot.number = n;
  std::memcpy(slot.record.data(), &record, kRecordBytes);
}

}  // namespace brev::engine
