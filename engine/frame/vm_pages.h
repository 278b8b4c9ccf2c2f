// Engine memory pages: up to 60 blocks per instance, each a growable run of
// 2,048-byte pages reached by its block number (1..60). Callers lay their
// own fixed-size items out in the pages and keep page numbers within the
// block's page count.
#pragma once

#include <array>
#include <cstdint>

#include "engine/frame/engine_state.h"

namespace brev::engine {

inline constexpr int kVmBlocks = 60;
inline constexpr int32_t kVmPageSize = 2048;
inline constexpr int32_t kGlobalBufferSize = 32767;

// One control entry; the memory handle and the address are pointer-wide.
struct TVmControlEntry {
  uint8_t* memory = nullptr;  // the block (its handle and its address at once)
  int32_t page_count = 0;
  uint8_t in_use = 0;
};

// The blocks of an instance. Copying a table copies the blocks' contents, so
// two instances never share a block.
struct VmTable : StatePart<VmTable> {
  VmTable() = default;
  VmTable(const VmTable& other);
  VmTable& operator=(const VmTable&) = delete;
  ~VmTable() override;
  std::array<TVmControlEntry, kVmBlocks> entries{};
};

// Instance start: every entry free.
void Vm_Init_Table();
int Vm_Blocks_In_Use();

int16_t Vm_Allocate();
void Vm_Extend(int16_t block, int32_t n);
int32_t Vm_Page_Count(int16_t block);
void Vm_Free(int16_t block);
uint8_t* Vm_Page_Address(int16_t block, int32_t page);
inline uint8_t* Vm_Address(int16_t block, int32_t page, bool /*for_writing*/) { return Vm_Page_Address(block, page); }
inline uint8_t* Offset_Pointer(uint8_t* address, int32_t offset) { return address + offset; }

// A single 32,767-byte buffer; the handle is pointer-wide.
uint8_t* Alloc_Global_Buffer(intptr_t& handle);
void Free_Global_Buffer(intptr_t handle);

inline void Vm_Hook() {}
inline void Vm_Hook_2() {}

}  // namespace brev::engine
