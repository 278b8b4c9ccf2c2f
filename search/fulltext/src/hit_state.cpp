/*
 * Keeps the find's state as globals: the engine's summary, the file names by number and the
 * running flag. A number without an entry gives an empty name.
 */
#include "fulltext/hit_state.h"

#include "core/texts.h"

namespace brev::fulltext {

int32_t SelectedHitDocument = 0;
std::map<int32_t, std::string> HitFileNames;
QRB_Record FindSummary{};
THostDocumentRecord HitDocumentRecord{};
int16_t SearchRunning = 0;

std::string HitFileName(int32_t n) {
  auto found = HitFileNames.find(n);
  return found == HitFileNames.end() ? std::string() : found->second;
}

std::string HitDocumentFileName() {
  return core::Trim(std::string(HitDocumentRecord.name, sizeof HitDocumentRecord.name));
}

}  // namespace brev::fulltext
