// Image numbers of the component store: one counter file "ids" in the image
// folder, shared by every workstation, held exclusively while a number is
// drawn; 283 numbers to a numbered folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace brev::attachments {

inline constexpr int32_t kNumbersPerFolder = 283;
// How long a drawer waits for a counter that another workstation holds.
inline constexpr std::chrono::milliseconds kImageNumberWait{30000};

// True with the next number; false with the record layer's status (or 13
// for a counter that does not hold 8 digits) as error code, also after
// waiting `wait` for a counter held elsewhere.
bool NextImageNumber(int32_t& number, int16_t& error_code, std::chrono::milliseconds wait);
// "00000001\00010001.TIF": folder, slot, per-document sequence, extension.
void FormatImageFileName(int32_t number, int16_t sequence, const std::string& path, std::string& name);
// False after the PIDS message.
bool GenerateImageFileName(int16_t sequence, const std::string& local_copy, std::string& name);

}  // namespace brev::attachments
