/*
 * Converts between three forms of a local date and time: the packed 32-bit DOS value, a
 * DateTimeRecord of separate fields, and std::time_t. Pack_Time and Unpack_Time are the core, and
 * the time_t conversions and the text formatter go through them. Both pass the record through
 * Valid, so an impossible date becomes 0 when packed and a zero record when unpacked. Seconds are
 * stored halved, so a round trip can lose one second.
 */
#include "engine/frame/dos_time.h"

#include <sys/time.h>

namespace brev::engine {

namespace {

bool Is_Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; Valid tests the month before it calls this.
int Days_In_Month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Is_Leap(year) ? 29 : kDays[month - 1];
}

// The years 1980 to 2107 are what seven bits can hold (1980 + 127). The fields are unsigned, so
// hour, minute and second need only an upper limit.
bool Valid(const DateTimeRecord& r) {
  return r.year >= 1980 && r.year <= 2107 && r.month >= 1 && r.month <= 12 && r.day >= 1 &&
         r.day <= Days_In_Month(r.year, r.month) && r.hour <= 23 && r.minute <= 59 && r.second <= 59;
}

}  // namespace

void Pack_Time(const DateTimeRecord& r, int32_t& dos) {
  if (!Valid(r)) {
    dos = 0;
    return;
  }
  // For 2024-03-15 10:30:45 the date word is 44 << 9 | 3 << 5 | 15 = 0x586F and the time word is
  // 10 << 11 | 30 << 5 | 22 = 0x53D6.
  const uint32_t date = (static_cast<uint32_t>(r.year - 1980) << 9) | (r.month << 5) | r.day;
  const uint32_t time = (static_cast<uint32_t>(r.hour) << 11) | (r.minute << 5) | (r.second / 2);
  // Years from 2044 on set bit 31, so their packed values are negative.
  dos = static_cast<int32_t>((date << 16) | time);
}

void Unpack_Time(int32_t dos, DateTimeRecord& record) {
  // Unsigned, so that the shift by 25 brings in zeros and not copies of the sign bit.
  const auto value = static_cast<uint32_t>(dos);
  DateTimeRecord r;
  r.year = static_cast<uint16_t>(1980 + (value >> 25));
  r.month = static_cast<uint16_t>((value >> 21) & 0x0F);
  r.day = static_cast<uint16_t>((value >> 16) & 0x1F);
  r.hour = static_cast<uint16_t>((value >> 11) & 0x1F);
  r.minute = static_cast<uint16_t>((value >> 5) & 0x3F);
  // The five bits can hold 30 and 31, which give 60 and 62 seconds and are refused by Valid.
  r.second = static_cast<uint16_t>((value & 0x1F) * 2);
  record = Valid(r) ? r : DateTimeRecord{};
}

std::string Dos_Time_Text(int32_t dos, std::string_view pattern) {
  DateTimeRecord t;
  Unpack_Time(dos, t);
  const struct {
    std::string_view token;
    unsigned value;
    int width;
  } parts[] = {{"yyyy", t.year, 4}, {"mm", t.month, 2}, {"dd", t.day, 2},
               {"hh", t.hour, 2},   {"nn", t.minute, 2}, {"ss", t.second, 2}};
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    bool replaced = false;
    for (const auto& part : parts) {
      // Near the end of the pattern substr returns fewer characters, so a cut-off token does not
      // match and is copied as it stands.
      if (pattern.substr(i, part.token.size()) != part.token) continue;
      std::string digits = std::to_string(part.value);
      out += std::string(digits.size() < static_cast<std::size_t>(part.width) ? part.width - digits.size() : 0, '0') + digits;
      i += part.token.size();
      replaced = true;
      break;
    }
    if (!replaced) out += pattern[i++];
  }
  return out;
}

int32_t Dos_Time_Of(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  DateTimeRecord r;
  r.year = static_cast<uint16_t>(local.tm_year + 1900);
  r.month = static_cast<uint16_t>(local.tm_mon + 1);
  r.day = static_cast<uint16_t>(local.tm_mday);
  r.hour = static_cast<uint16_t>(local.tm_hour);
  r.minute = static_cast<uint16_t>(local.tm_min);
  // A leap second is reported as 60, which Valid would refuse, turning the whole value into 0.
  r.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  int32_t dos = 0;
  Pack_Time(r, dos);
  return dos;
}

std::time_t Time_Of_Dos(int32_t dos) {
  DateTimeRecord r;
  Unpack_Time(dos, r);
  // Year 0 marks an invalid value, since a valid record starts at 1980.
  if (r.year == 0) return -1;
  std::tm local{};
  local.tm_year = r.year - 1900;
  local.tm_mon = r.month - 1;
  local.tm_mday = r.day;
  local.tm_hour = r.hour;
  local.tm_min = r.minute;
  local.tm_sec = r.second;
  // A negative value lets mktime work out whether daylight saving time applies; 0 would state that
  // it does not and shift summer times.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

int32_t Dos_Now() { return Dos_Time_Of(std::time(nullptr)); }

void Get_Date(uint16_t& year, uint16_t& month, uint16_t& day) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = static_cast<uint16_t>(local.tm_year + 1900);
  month = static_cast<uint16_t>(local.tm_mon + 1);
  day = static_cast<uint16_t>(local.tm_mday);
}

void Get_Time(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& milliseconds) {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  hour = static_cast<uint16_t>(local.tm_hour);
  minute = static_cast<uint16_t>(local.tm_min);
  second = static_cast<uint16_t>(local.tm_sec);
  milliseconds = static_cast<uint16_t>(now.tv_usec / 1000);
}

}  // namespace brev::engine
