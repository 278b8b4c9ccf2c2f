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
extern std::chrono::milliseconds ImageNumberWaitLimit;

// True with the next number; false with the record layer's status (or 13
// for a counter that does not hold 8 digits) as error code.
bool NextImageNumber(int32_t& number, int16_t& error_code);
// "00000001\00010001.TIF": folder, slot, per-document sequence, extension.
void FormatImageFileName(int32_t number, int16_t sequence, const std::string& path, std::string& name);
// False after the PIDS message.
bool GenerateImageFileName(int16_t sequence, const std::string& local_copy, std::string& name);
// 1 + the highest sequence among the stored names of the area's live components.
int16_t NextComponentSequence(int16_t area);

}  // namespace brev::attachments
