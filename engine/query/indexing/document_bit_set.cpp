/*
 * Keeps a membership bit for each document number in separately allocated pages, where a null page
 * stands for 131,072 absent numbers. Creating the set decides which pages exist; setting, clearing
 * and testing then find their bit through WordOf. Setting a bit adds no page, so the set must
 * first be created for the highest number needed.
 */
#include "engine/query/indexing/document_bit_set.h"

#include <cstring>

namespace brev::engine {

Document_Bit_Set::Document_Bit_Set(const Document_Bit_Set& other) { *this = other; }

Document_Bit_Set& Document_Bit_Set::operator=(const Document_Bit_Set& other) {
  if (this == &other) return *this;
  for (int p = 0; p < kPages; ++p) {
    const auto i = static_cast<std::size_t>(p);
    if (!other.pages_[i]) {
      pages_[i].reset();
      continue;
    }
    // A new buffer keeps the two sets independent after the copy.
    pages_[i] = std::make_unique<std::uint16_t[]>(kPageBytes / 2);
    std::memcpy(pages_[i].get(), other.pages_[i].get(), kPageBytes);
  }
  return *this;
}

void Document_Bit_Set::Create_Document_Bit_Set(std::uint8_t fill, std::int32_t highest) {
  Free_Document_Bit_Set();
  if (highest < 0) return;
  // Pages are filled whole: fill 255 with highest 10 makes one page, in which 131,071 also tests
  // as a member.
  const std::int32_t last_page = std::min<std::int32_t>(highest / kBitsPerPage, kPages - 1);
  for (std::int32_t p = 0; p <= last_page; ++p) {
    auto page = std::make_unique<std::uint16_t[]>(kPageBytes / 2);
    std::memset(page.get(), fill, kPageBytes);
    pages_[static_cast<std::size_t>(p)] = std::move(page);
  }
}

void Document_Bit_Set::Free_Document_Bit_Set() {
  for (auto& page : pages_) page.reset();
}

std::uint16_t* Document_Bit_Set::WordOf(std::int32_t n) const {
  if (n < 0) return nullptr;
  const std::int32_t p = n / kBitsPerPage;
  if (p >= kPages || !pages_[static_cast<std::size_t>(p)]) return nullptr;
  // For n = 131,089 this is page 1, word 8,193 % 8,192 = 1; callers then use bit 131,089 % 16 = 1.
  return &pages_[static_cast<std::size_t>(p)][static_cast<std::size_t>((n / 16) % (kPageBytes / 2))];
}

void Document_Bit_Set::Set_Document_Bit(std::int32_t n) {
  if (std::uint16_t* word = WordOf(n)) *word = static_cast<std::uint16_t>(*word | (1u << (n % 16)));
}

void Document_Bit_Set::Clear_Document_Bit(std::int32_t n) {
  if (std::uint16_t* word = WordOf(n)) *word = static_cast<std::uint16_t>(*word & ~(1u << (n % 16)));
}

bool Document_Bit_Set::Test_Document_Bit(std::int32_t n) const {
  const std::uint16_t* word = WordOf(n);
  return word != nullptr && (*word & (1u << (n % 16))) != 0;
}

int Document_Bit_Set::Pages_Allocated() const {
  int count = 0;
  for (const auto& page : pages_) count += page != nullptr;
  return count;
}

}  // namespace brev::engine
