/*
 * Hands out growable runs of 2,048-byte pages by block number, with the control entries held in
 * the VmTable part of the current State(). A block is allocated, extended and addressed by number,
 * and its memory belongs to the table until Vm_Free, Vm_Init_Table or the table's destructor
 * releases it.
 */
#include "engine/frame/vm_pages.h"

#include <cstdlib>
#include <cstring>

#include "engine/frame/errors.h"

namespace brev::engine {

namespace {

VmTable& Vm_Table() { return State().Part<VmTable>(); }

// The entry of a block number in use, or null.
TVmControlEntry* Entry_In_Use(int16_t block) {
  if (block < 1 || block > kVmBlocks) return nullptr;
  TVmControlEntry& entry = Vm_Table().entries[block - 1];
  return entry.in_use ? &entry : nullptr;
}

// A block with a page count of 0 still owns one page, so 0 gives 2,048 bytes and 3 gives 6,144.
std::size_t Block_Bytes(int32_t pages) {
  return static_cast<std::size_t>(pages < 1 ? 1 : pages) * kVmPageSize;
}

}  // namespace

VmTable::VmTable(const VmTable& other) : StatePart<VmTable>(other) {
  for (int i = 0; i < kVmBlocks; ++i) {
    const TVmControlEntry& from = other.entries[i];
    if (!from.in_use) continue;
    const std::size_t bytes = Block_Bytes(from.page_count);
    // This also copies the other table's pointer, which the next line must replace, or both tables
    // would free the same memory.
    entries[i] = from;
    entries[i].memory = static_cast<uint8_t*>(std::malloc(bytes));
    if (entries[i].memory == nullptr) {
      // A block that cannot be copied becomes a free entry, so its number is not in use in the new
      // table.
      entries[i] = TVmControlEntry{};
      continue;
    }
    std::memcpy(entries[i].memory, from.memory, bytes);
  }
}

VmTable::~VmTable() {
  for (TVmControlEntry& entry : entries) std::free(entry.memory);
}

void Vm_Init_Table() {
  for (TVmControlEntry& entry : Vm_Table().entries) {
    std::free(entry.memory);
    entry = TVmControlEntry{};
  }
}

int Vm_Blocks_In_Use() {
  int count = 0;
  for (const TVmControlEntry& entry : Vm_Table().entries) count += entry.in_use != 0;
  return count;
}

int16_t Vm_Allocate() {
  VmTable& table = Vm_Table();
  for (int16_t i = 0; i < kVmBlocks; ++i) {
    TVmControlEntry& entry = table.entries[i];
    if (entry.in_use) continue;
    // The first page's memory is there at once; the count starts at 0.
    entry.memory = static_cast<uint8_t*>(std::calloc(1, kVmPageSize));
    if (entry.memory == nullptr) {
      Post_Error(kErrorInsufficientMemory, "Cannot create Global Memory");
      return 0;
    }
    entry.page_count = 0;
    entry.in_use = 1;
    return static_cast<int16_t>(i + 1);
  }
  Post_Error(kErrorInsufficientMemory, "VM control blocks exhausted");
  return 0;
}

// The memory may move, so addresses taken earlier from Vm_Page_Address are no longer good. Added
// pages are not zeroed, unlike the first. If both tries fail, the old memory and page count stay.
void Vm_Extend(int16_t block, int32_t n) {
  TVmControlEntry* entry = Entry_In_Use(block);
  if (entry == nullptr) {
    Raise_Internal_Error("HrVm-06");
    return;
  }
  const int32_t pages = entry->page_count + n;
  const std::size_t bytes = Block_Bytes(pages);
  void* grown = std::realloc(entry->memory, bytes);
  if (grown == nullptr) grown = std::realloc(entry->memory, bytes);  // one retry
  if (grown == nullptr) {
    Post_Error(kErrorInsufficientMemory,
               "Cannot extend global memory due to fragmentation. Close other apps and try again.");
    return;
  }
  entry->memory = static_cast<uint8_t*>(grown);
  entry->page_count = pages;
}

int32_t Vm_Page_Count(int16_t block) {
  const TVmControlEntry* entry = Entry_In_Use(block);
  return entry == nullptr ? 0 : entry->page_count;
}

void Vm_Free(int16_t block) {
  TVmControlEntry* entry = Entry_In_Use(block);
  if (entry == nullptr) {
    Raise_Internal_Error("HrVm-11");
    return;
  }
  std::free(entry->memory);
  *entry = TVmControlEntry{};
}

uint8_t* Vm_Page_Address(int16_t block, int32_t page) {
  TVmControlEntry* entry = Entry_In_Use(block);
  if (entry == nullptr) return nullptr;
  // Pages count from 1, so page 3 starts 4,096 bytes in.
  return entry->memory + static_cast<std::ptrdiff_t>(page - 1) * kVmPageSize;
}

// The handle is the pointer itself, so a failed allocation gives handle 0, which
// Free_Global_Buffer accepts.
uint8_t* Alloc_Global_Buffer(intptr_t& handle) {
  auto* buffer = static_cast<uint8_t*>(std::calloc(1, kGlobalBufferSize));
  handle = reinterpret_cast<intptr_t>(buffer);
  return buffer;
}

void Free_Global_Buffer(intptr_t handle) { std::free(reinterpret_cast<void*>(handle)); }

}  // namespace brev::engine
