// Decoding one posting block's references for a find: every number is
// checked before it is used, and the first damage ends the block.
//
// This is the find's inner loop over every reference of a chain, so it is
// inline and decodes into locals the compiler keeps in registers; the
// caller owns room for nybbles / 3 references (each takes three nybbles at
// least) and reports the damage in its own terms.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/query/chain/posting_block.h"

namespace brev::engine {

// What decoding a block gave.
struct Posting_Block_Decoding {
  enum class Damage { kNone, kNumber, kDocument };
  std::int32_t references = 0;  // decoded, before any damage
  std::int32_t previous = -1;   // the last document decoded; -1 while none was
  Damage damage = Damage::kNone;
  std::int32_t position = 0;    // kNumber: where a number gave up
  std::int64_t document = 0;    // kDocument: the document outside 1 .. most_document
};

// The references of a block's `nybbles` nybbles at `data`, newest first, as
// `Reference{document, paragraph, word}` into `out`. `previous` is the last
// document of the newer blocks (-1 at the chain's newest: its first document
// is absolute). A document outside 1 .. most_document, or a paragraph or
// word above 65,535, is damage.
template <class Reference>
[[gnu::always_inline]] inline Posting_Block_Decoding Decode_Posting_References(const std::uint8_t* data,
                                                                               std::int32_t nybbles,
                                                                               std::int32_t previous,
                                                                               std::int32_t most_document,
                                                                               Reference* out) {
  Posting_Block_Decoding result;
  std::int32_t position = nybbles;
  std::int32_t n = 0;
  while (position > 0) {
    std::uint32_t raw = 0, paragraph = 0, word = 0;
    if (!Read_Posting_Number(data, position, raw) || !Read_Posting_Number(data, position, paragraph) ||
        !Read_Posting_Number(data, position, word)) [[unlikely]] {
      result.damage = Posting_Block_Decoding::Damage::kNumber;
      result.position = position;
      break;
    }
    const std::int64_t document =
        previous == -1 ? static_cast<std::int64_t>(raw) : static_cast<std::int64_t>(previous) - raw;
    if (document < 1 || document > most_document || paragraph > std::numeric_limits<std::uint16_t>::max() ||
        word > std::numeric_limits<std::uint16_t>::max()) [[unlikely]] {
      result.damage = Posting_Block_Decoding::Damage::kDocument;
      result.document = document;
      break;
    }
    previous = static_cast<std::int32_t>(document);
    out[n++] = Reference{previous, static_cast<std::uint16_t>(paragraph), static_cast<std::uint16_t>(word)};
  }
  result.references = n;
  result.previous = previous;
  return result;
}

}  // namespace brev::engine
