// The file-name filter record that hosts exchange with the engine and agents
// keep on disk, and its conversion to and from a document filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/query/find/document_filter.h"

// The file-name filter record exchanged by FileName_Filter.
struct [[gnu::packed]] TFilterRecord {
  char path_contains[100];
  char path_omits[100];
  char name_like[100];
  char name_unlike[100];
  int16_t before_year, before_month, before_day;
  int16_t after_year, after_month, after_day;
};

static_assert(sizeof(TFilterRecord) == 412);
static_assert(offsetof(TFilterRecord, before_year) == 400 && offsetof(TFilterRecord, after_year) == 406);

namespace brev::engine {

// The host's filter record (texts up to a NUL, trimmed; year 0 read as 1980)
// as a document filter, and a filter as the record (texts blank-padded).
void Filter_From_Record(const TFilterRecord& record, Document_Filter& filter);
void Record_From_Filter(const Document_Filter& filter, TFilterRecord& record);
std::int32_t Dos_Date(std::int16_t year, std::int16_t month, std::int16_t day);
// A date as the record keeps it: year (0 for 1980, no date), month and day.
struct Filter_Date {
  std::int16_t year = 0, month = 0, day = 0;
};
Filter_Date Split_Date(std::int32_t dos);
// Puts both dates in the record's fields, which are packed: they take values,
// never references.
void Set_Filter_Dates(TFilterRecord& record, const Filter_Date& before, const Filter_Date& after);

}  // namespace brev::engine
