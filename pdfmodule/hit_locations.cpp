/*
 * Asks the engine which document and page position a hit belongs to. Each call passes a message
 * buffer, and an empty message afterwards means success. Get_Hit_Location first drops hits that
 * are not in the text, then asks for the context; a failure on the way gives an empty result, not
 * an error.
 */
#include "pdfmodule/hit_locations.h"

#include <cstring>

#include "pdfmodule/engine_entry_points.h"
#include "pdfmodule/settings.h"

namespace brev::pdfmodule {
namespace {

constexpr std::size_t kPathBuffer = 261;

struct Message {
  char text[kEngineMessageSize] = {};
  bool Ok() const { return text[0] == '\0'; }
};

// The paragraph and word numbers of hit n; empty when the engine cannot say.
std::optional<std::pair<std::uint16_t, std::uint16_t>> Hit_Reference(std::int32_t n) {
  if (Engine().Get_Hit_Pointer == nullptr) return std::nullopt;
  std::int32_t reference[2] = {0, 0};
  Message message;
  Engine().Get_Hit_Pointer(n, reference, message.text);
  if (!message.Ok()) return std::nullopt;
  // The second integer packs two 16-bit numbers. On a little-endian machine 0x00020101 gives 257
  // first, then 2.
  std::uint16_t numbers[2];
  std::memcpy(numbers, &reference[1], sizeof numbers);
  return std::make_pair(numbers[0], numbers[1]);
}

// The engine may write its answer back into `in`. The caller must have checked that Tarq_Multiplex
// is bound.
bool Multiplex_Ok(std::int16_t code, std::intptr_t& in) {
  std::intptr_t out = 0;
  Message message;
  Engine().Tarq_Multiplex(code, &in, &out, message.text);
  return message.Ok();
}

}  // namespace

std::optional<Hit_Document> Select_Hit_Document(std::int16_t document) {
  if (Engine().Tarq_Multiplex == nullptr) return std::nullopt;
  char path[kPathBuffer + 1] = {};
  std::intptr_t in = document;
  std::intptr_t out = reinterpret_cast<std::intptr_t>(path);
  Message message;
  Engine().Tarq_Multiplex(45, &in, &out, message.text);
  if (!message.Ok()) return std::nullopt;
  // The call replaces the document number in `in` with the hit count.
  return Hit_Document{std::string(path, strnlen(path, kPathBuffer)), static_cast<std::int32_t>(in)};
}

bool Is_Text_Hit(std::int32_t n) {
  if (Settings().Engine_Version > 6) {
    const auto reference = Hit_Reference(n);
    // An unreadable reference counts as a text hit; otherwise 257 passes and 255 does not.
    return !reference || reference->first > 255;
  }
  if (Engine().Tarq_Multiplex == nullptr) return true;
  std::intptr_t file_name_indexing = 0;
  if (!Multiplex_Ok(125, file_name_indexing) || file_name_indexing == 0) return true;
  const auto reference = Hit_Reference(n);
  return !reference || (reference->first != 1 && reference->second != 1);
}

std::optional<Hit_Location> Get_Hit_Location(std::int16_t document, std::int32_t n) {
  if (!Is_Text_Hit(n) || Engine().Tarq_Multiplex == nullptr) return std::nullopt;
  std::intptr_t adjust = 1;
  if (!Multiplex_Ok(124, adjust) || Engine().Get_EAM_Context_Info_For_Hit == nullptr) return std::nullopt;
  std::int32_t context[3] = {-1, -1, -1};
  Message message;
  Engine().Get_EAM_Context_Info_For_Hit(document, n, context, message.text);
  // The metadata page shifts the numbering: page 1 becomes 0, while page 0 becomes -1 and so
  // yields no location.
  if (Settings().Metadata_Page_Enabled) --context[0];
  if (!message.Ok() || context[0] < 0 || context[1] < 0) return std::nullopt;
  return Hit_Location{context[0], context[1]};
}

}  // namespace brev::pdfmodule
