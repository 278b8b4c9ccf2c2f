/*
 * Converts between the packed filter record and a document filter. Reading trims the texts and
 * packs the dates, writing fills the record with blanks and splits the dates again, and a year of
 * 0 stands for 1980 both ways.
 */
#include "engine/query/find/filter_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/frame/dos_time.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {
namespace {

// The width bounds the search for the NUL, so a field filled to its last byte is still read within
// itself.
std::string Record_Text(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

std::int32_t Dos_Date(std::int16_t year, std::int16_t month, std::int16_t day) {
  DateTimeRecord record;
  record.year = static_cast<std::uint16_t>(year == 0 ? 1980 : year);
  record.month = static_cast<std::uint16_t>(month);
  record.day = static_cast<std::uint16_t>(day);
  std::int32_t dos = 0;
  Pack_Time(record, dos);
  return dos;
}

// A date in 1980 loses its year here: 1980, 5, 2 comes out as 0, 5, 2, which Dos_Date packs as
// 1980 again.
Filter_Date Split_Date(std::int32_t dos) {
  DateTimeRecord record;
  Unpack_Time(dos, record);
  return {static_cast<std::int16_t>(record.year == 1980 ? 0 : record.year), static_cast<std::int16_t>(record.month),
          static_cast<std::int16_t>(record.day)};
}

void Set_Filter_Dates(TFilterRecord& record, const Filter_Date& before, const Filter_Date& after) {
  record.before_year = before.year;
  record.before_month = before.month;
  record.before_day = before.day;
  record.after_year = after.year;
  record.after_month = after.month;
  record.after_day = after.day;
}

void Filter_From_Record(const TFilterRecord& record, Document_Filter& filter) {
  // The after date is passed ahead of the before date, the reverse of their order in the record.
  Set_Document_Filter(filter, Trim_Blanks(Record_Text(record.path_contains, 100)),
                      Trim_Blanks(Record_Text(record.path_omits, 100)), Trim_Blanks(Record_Text(record.name_like, 100)),
                      Trim_Blanks(Record_Text(record.name_unlike, 100)),
                      Dos_Date(record.after_year, record.after_month, record.after_day),
                      Dos_Date(record.before_year, record.before_month, record.before_day));
}

void Record_From_Filter(const Document_Filter& filter, TFilterRecord& record) {
  // The blanks must come first: put copies only a text's own bytes, without a NUL, and what it
  // leaves serves as padding.
  std::memset(&record, ' ', sizeof record);
  auto put = [](char* field, const std::string& text) { std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 100)); };
  put(record.path_contains, filter.path_contains);
  put(record.path_omits, filter.path_omits);
  put(record.name_like, filter.name_like);
  put(record.name_unlike, filter.name_unlike);
  Set_Filter_Dates(record, Split_Date(filter.dated_before), Split_Date(filter.dated_after));
}

}  // namespace brev::engine
