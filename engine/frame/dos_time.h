// DOS date-times: date in the high word (bits 9-15 year - 1980, 5-8 month,
// 0-4 day), time in the low word (bits 11-15 hours, 5-10 minutes, 0-4
// seconds / 2).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace brev::engine {

struct DateTimeRecord {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTimeRecord&) const = default;
};

// 0 when the record is not a valid date and time.
void Pack_Time(const DateTimeRecord& record, int32_t& dos);
// Six zeros when the value is not a valid DOS date-time.
void Unpack_Time(int32_t dos, DateTimeRecord& record);
int32_t Dos_Time_Of(std::time_t time);
std::time_t Time_Of_Dos(int32_t dos);  // local time; -1 when invalid
int32_t Dos_Now();
// The date-time written after `pattern`, whose "yyyy", "mm", "dd", "hh", "nn"
// and "ss" stand for its zero-filled parts (zeros for an invalid value).
std::string Dos_Time_Text(int32_t dos, std::string_view pattern);

void Get_Date(uint16_t& year, uint16_t& month, uint16_t& day);
void Get_Time(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& milliseconds);

}  // namespace brev::engine
