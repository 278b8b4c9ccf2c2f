// A set of document numbers, one bit per document, in pages of 131,072 bits
// allocated only for the numbers the set was created for.
//
// Invariant: numbers outside the created pages are never members; setting or
// clearing them does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace brev::engine {

class Document_Bit_Set {
 public:
  static constexpr int kPages = 256;
  static constexpr std::int32_t kPageBytes = 16384;
  static constexpr std::int32_t kBitsPerPage = kPageBytes * 8;

  Document_Bit_Set() = default;
  Document_Bit_Set(const Document_Bit_Set& other);
  Document_Bit_Set& operator=(const Document_Bit_Set& other);

  // Allocates every page for 0..highest filled with the byte (0 empty, 255
  // full); a highest number below 0 allocates nothing.
  void Create_Document_Bit_Set(std::uint8_t fill, std::int32_t highest);
  void Free_Document_Bit_Set();
  void Set_Document_Bit(std::int32_t n);
  void Clear_Document_Bit(std::int32_t n);
  bool Test_Document_Bit(std::int32_t n) const;
  int Pages_Allocated() const;

 private:
  std::uint16_t* WordOf(std::int32_t n) const;
  std::array<std::unique_ptr<std::uint16_t[]>, kPages> pages_{};
};

}  // namespace brev::engine
