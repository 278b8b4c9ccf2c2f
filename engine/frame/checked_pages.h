// Tree pages whose every item has been checked, kept by their bytes: a page
// read again with the same bytes needs no new check, whatever happened to
// its block in between (a page rewritten or read back changed is checked
// again). Holds a few pages, the earliest noted giving way first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brev::engine {

class CheckedPages {
 public:
  static constexpr std::size_t kPages = 32;

  // True when block's page was noted with exactly these bytes.
  bool Known(std::int32_t block, const std::uint8_t* data, int length) const;
  // Notes a page that passed every check.
  void Note(std::int32_t block, const std::uint8_t* data, int length);

 private:
  struct Page {
    std::int32_t block = 0;  // 0: unused
    std::vector<std::uint8_t> bytes;
  };
  std::size_t Slot_Of(std::int32_t block) const;  // kPages when not kept

  std::array<Page, kPages> pages_;
  std::size_t next_ = 0;  // the slot a new page takes
};

}  // namespace brev::engine
