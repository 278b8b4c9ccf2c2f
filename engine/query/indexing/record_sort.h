// An in-memory sort of up to 65,534 records in the release/return style:
// the input procedure releases records one at a time, the sort orders them
// with the caller's comparison and the output procedure takes them back.
// One sort runs at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace brev::engine {

namespace sort_status {
inline constexpr int kOk = 0;
inline constexpr int kOutOfMemory = 1;
inline constexpr int kTooMany = 2;
}  // namespace sort_status

// Record size 0: length-prefixed texts; 1..4 kept in the slot; above 4 copied.
using Sort_Less = std::function<bool(const std::uint8_t* a, const std::uint8_t* b)>;
int Sort_Records(std::uint16_t maximum, std::uint16_t record_size, const std::function<void()>& input,
                 const std::function<void()>& output, const Sort_Less& less);
bool Release_Record(const void* record);
bool Return_Record(void* buffer);

}  // namespace brev::engine
