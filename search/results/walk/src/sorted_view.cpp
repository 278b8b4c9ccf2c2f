/*
 * Feeds search hits through a sort library and reads their record numbers back in order. The feed
 * functions begin the sort and release one record per usable hit; a record from BuildSortRecord
 * holds a blank-padded key, then the eight-digit record number. The numbers are then taken one at
 * a time until EndSort, or all at once by ReadSortedNumbers, which ends the sort itself. The sort
 * calls go through the replaceable g_calls, and feeding and taking must use the same key width,
 * since it locates the number.
 */
#include "results/sorted_view.h"

#include <cstdio>
#include <functional>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/index_query.h"
#include "core/raw_date.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"
#include "sort/sort.h"
#include "trimmed_text.h"

namespace brev::results {

namespace {
// Take writes into the string it is given and passes that string's size as the length, so the
// buffer must have the record's length beforehand.
SortCalls InMemorySort() {
  return {
      .begin = [](int16_t key, int16_t ascending) { return sort_begin(key, ascending); },
      .release = [](const std::string& record) {
        return sort_release(record.data(), static_cast<int32_t>(record.size()));
      },
      .take = [](std::string& buffer) { return sort_return(buffer.data(), static_cast<int32_t>(buffer.size())); },
      .end = [] { return sort_end(); },
  };
}

SortCalls g_calls = InMemorySort();

struct DateColumn {
  int sort_field;
  const core::FieldDescriptor* field;
};
// Date columns by sort field, per list.
constexpr DateColumn kDocumentDates[] = {{4, &core::DOCS_date},         {5, &core::DOCS_date_received},
                                         {6, &core::DOCS_active_until}, {7, &core::DOCS_date_archived},
                                         {8, &core::DOCS_event_date1},  {9, &core::DOCS_event_date2}};
constexpr DateColumn kFolderDates[] = {{3, &core::FILE_date_created},
                                       {4, &core::FILE_active_until},
                                       {5, &core::FILE_date_archived},
                                       {6, &core::FILE_event_date1},
                                       {7, &core::FILE_event_date2}};
constexpr DateColumn kBoxDates[] = {{3, &core::BOX_date_created},
                                    {4, &core::BOX_active_until},
                                    {5, &core::BOX_date_archived},
                                    {6, &core::BOX_event_date1},
                                    {7, &core::BOX_event_date2}};

template <size_t N>
const core::FieldDescriptor* DateField(const DateColumn (&columns)[N], int sort_field) {
  for (const DateColumn& column : columns)
    if (column.sort_field == sort_field) return column.field;
  return nullptr;
}

// The date field a sort field sorts by, or nullptr.
const core::FieldDescriptor* DateFieldOf(ListKind kind, int sort_field) {
  switch (kind) {
    case ListKind::Documents: return DateField(kDocumentDates, sort_field);
    case ListKind::Folders: return DateField(kFolderDates, sort_field);
    default: return DateField(kBoxDates, sort_field);
  }
}

// Hands one record to the sort; a refusal beeps, says so and ends the sort.
bool Release(const std::string& record) {
  if (g_calls.release(record) == 0) return true;
  core::Beep();
  forms::MsgBox("Can't sort records.", forms::vbExclamation);
  g_calls.end();
  return false;
}

// The record number after the key, trimmed.
int32_t NumberAfterKey(const std::string& record, int width) {
  return NumberOf(record.substr(static_cast<size_t>(width)));
}

}  // namespace

bool IsDateSortField(ListKind kind, int sort_field) { return DateFieldOf(kind, sort_field) != nullptr; }

// Works on the record currently loaded, so that must be read first, as BuildSortRecord does. A
// field without a date gives an empty text as digits and kNoRawDate as raw bytes.
std::string SortValue(ListKind kind, int sort_field, SortDateForm date_form) {
  if (const core::FieldDescriptor* date_field = DateFieldOf(kind, sort_field)) {
    core::FieldValue value;
    core::GetField(*date_field, value);
    const core::Date* date = std::get_if<core::Date>(&value);
    if (date_form == SortDateForm::RawBytes) return date ? core::DateToRawDateBytes(*date) : std::string(core::kNoRawDate);
    if (date == nullptr) return "";
    char text[16];
    // Year first with leading zeros makes text order follow the calendar: 5 March 2021 becomes
    // 20210305, which exactly fills the key width of 8.
    std::snprintf(text, sizeof text, "%04d%02d%02d", date->year, date->month, date->day);
    return text;
  }
  switch (kind) {
    case ListKind::Documents:
      if (sort_field == 1) return TrimmedText(core::DOCS_registration);
      if (sort_field == 2)
        return core::SameText(TrimmedText(core::DOCS_on_file), "Y") ? TrimmedText(core::DOCS_file_no)
                                                                    : TrimmedText(core::DOCS_on_file_no);
      return TrimmedText(core::DOCS_author);
    case ListKind::Folders: {
      if (sort_field == 1) return TrimmedText(core::FILE_no);
      std::string title;
      for (const core::FieldDescriptor* line : core::FILE_title_rows) title += TrimmedText(*line);
      return title;
    }
    default: return sort_field == 1 ? TrimmedText(core::BOX_no) : TrimmedText(core::BOX_description);
  }
}

void SetSortCalls(SortCalls calls) { g_calls = calls.begin ? std::move(calls) : InMemorySort(); }
const SortCalls& CurrentSortCalls() { return g_calls; }

// Leaves room for the widest key plus eight digits: 50 + 8 = 58 of 64 for documents, 200 + 8 = 208
// of 256 for folders and boxes.
int SortRecordLength(ListKind kind) { return kind == ListKind::Documents ? 64 : 256; }

// A width of 0 marks a field that cannot be sorted by; SortSearchResults then does not begin the
// sort.
int SortKeyWidth(ListKind kind, int sort_field) {
  if (IsDateSortField(kind, sort_field)) return 8;
  switch (kind) {
    case ListKind::Documents:
      return sort_field == 1 ? 10 : sort_field == 2 ? 20 : sort_field == 3 ? 50 : 0;
    case ListKind::Folders:
      return sort_field == 1 ? 20 : sort_field == 2 ? 200 : 0;
    default:
      return sort_field == 1 ? 20 : sort_field == 2 ? 200 : 0;
  }
}

// An unreadable record comes back all blank, which the feeding loops skip. For a folder with key
// A-17 and number 1234 under sort field 1, A-17 stands at offset 0, blanks run through offset 19
// and 00001234 starts at offset 20.
std::string BuildSortRecord(ListKind kind, int sort_field, int32_t number) {
  std::string record(static_cast<size_t>(SortRecordLength(kind)), ' ');
  if (!ReadListRecord(kind, number)) return record;
  const size_t width = static_cast<size_t>(SortKeyWidth(kind, sort_field));
  const std::string key = SortValue(kind, sort_field, SortDateForm::Digits);
  record.replace(0, std::min(key.size(), record.size()), key.substr(0, record.size()));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", number);
  // The number goes in after the key, as a key longer than its width would otherwise cover the
  // digits.
  record.replace(width, 8, digits);
  return record;
}

// Fed and Left leave the sort open, while after Failed it has already been ended. The cut flag is
// set when the limit is passed and otherwise left untouched.
FeedResult SortSearchResults(PageWalk& walk, int sort_field, int16_t ascending, bool restricted, int limit,
                             bool& cut, const FeedHooks& hooks) {
  const ListKind kind = walk.Kind();
  const int width = SortKeyWidth(kind, sort_field);
  // The sort key includes the eight digits, so equal values are told apart by record number: a
  // document's registration sorts on 10 + 8 = 18 characters.
  if (width == 0 || g_calls.begin(static_cast<int16_t>(width + 8), ascending) != 0) {
    if (kind != ListKind::Documents) forms::MsgBox("Can't sort records.", forms::vbExclamation);
    return FeedResult::NotBegun;
  }
  int count = 0;
  int32_t number = 0;
  do {
    if (hooks.yield && !hooks.yield()) return FeedResult::Left;
    if (!NextIndexHit(number)) break;
    // The restriction check runs inside ReadForSort too, so a read error there also ends the sort.
    // A record that does not qualify gives an empty text and is skipped below.
    const std::string record = ReadForSort([&] {
      if (restricted && !walk.RecordQualifies(number)) return std::string();
      return BuildSortRecord(kind, sort_field, number);
    });
    if (core::IsBlank(record)) continue;
    // Tested after blank records are skipped and before the release: with a limit of 100, exactly
    // 100 usable hits pass silently and the 101st brings the message.
    if (limit > 0 && count == limit) {
      forms::MsgBox("Only first " + std::to_string(limit) + " records are available for viewing in sorted order.");
      cut = true;
      break;
    }
    if (!Release(record)) return FeedResult::Failed;
    ++count;
  } while (number > 0);
  return FeedResult::Fed;
}

FeedResult FeedEveryHit(int16_t record_length, int16_t ascending,
                        const std::function<std::string(int32_t number)>& build) {
  if (g_calls.begin(record_length, ascending) != 0) {
    forms::MsgBox("Can't sort records.", forms::vbExclamation);
    return FeedResult::NotBegun;
  }
  for (int32_t number = 0; NextIndexHit(number);) {
    const std::string record = ReadForSort([&] { return build(number); });
    if (core::IsBlank(record)) continue;
    if (!Release(record)) return FeedResult::Failed;
  }
  return FeedResult::Fed;
}

std::string ReadForSort(const std::function<std::string()>& build) {
  try {
    return build();
  } catch (const core::RecordReadError&) {
    // The feeding loop is abandoned at this point, so the sort is ended before the error travels
    // on.
    g_calls.end();
    throw;
  }
}

int32_t TakeSortedNumber(int record_length, int width) {
  std::string buffer(static_cast<size_t>(record_length), ' ');
  if (g_calls.take(buffer) == 0) return 0;
  return NumberAfterKey(buffer, width);
}

// The numbers keep their leading zeros, the form in which SortedNumbers looks them up.
std::vector<std::string> ReadSortedNumbers(ListKind kind, int sort_field) {
  std::vector<std::string> numbers;
  const int width = SortKeyWidth(kind, sort_field);
  std::string buffer(static_cast<size_t>(SortRecordLength(kind)), ' ');
  while (g_calls.take(buffer) != 0) numbers.push_back(core::Trim(buffer.substr(static_cast<size_t>(width))));
  g_calls.end();
  return numbers;
}

int32_t NextSortedRecordNo(ListKind kind, int sort_field) {
  return TakeSortedNumber(SortRecordLength(kind), SortKeyWidth(kind, sort_field));
}

void EndSort() { g_calls.end(); }

}  // namespace brev::results
