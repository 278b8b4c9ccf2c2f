#include "fulltext/hit_state.h"

#include <cctype>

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

bool IsStoredComponentName(const std::string& name) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    return i > start;
  };
  if (!digits() || i >= name.size() || name[i++] != '\\' || !digits() || i >= name.size() || name[i++] != '.')
    return false;
  const std::size_t extension = name.size() - i;
  if (extension < 1 || extension > 9) return false;
  for (; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace brev::fulltext
