/*
 * Reads, formats and checks dates in the order of the user's short date format. GetShortDateFormat
 * fetches that format, CurrentDateOrder reduces it to an order, and the masks and ReadDateText
 * follow it. Functions that format or parse through the short date pattern call UseProfilePattern
 * first, so that the pattern comes from the same place. MaskTextToDate, steered by
 * SkipDateValidation and DateEntrySwitch, and ValidateDateControl check what stands in a date box.
 * IsCalendarDay looks a day up in the CAL file.
 */
#include "core/dates.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "ascii_digit.h"
#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/fcb_table.h"
#include "core/field_access.h"
#include "core/raw_date.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "message_styles.h"
#include "profile/profile.h"

namespace brev::core {

// Both limits are texts in the user's format: run SetDateLimits again after a format change, and
// read them as dates before comparing, since day-first texts do not sort by date.
std::string DateLimitLow;
std::string DateLimitHigh;
int16_t SkipDateValidation = 0;
std::string DateEntrySwitch = "N";

namespace {

bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }

// Dates read and formatted anywhere in the program follow the same profile
// pattern as the masks here.
void UseProfilePattern() {
  // The static runs its initialiser once, so a pattern source set later by other code is not
  // replaced by the next call.
  static const bool installed = [] {
    SetShortDatePatternSource([] { return GetShortDateFormat(); });
    return true;
  }();
  (void)installed;
}

std::string TwoDigits(int v) { return ZeroPadded(v, 2); }

std::string FormatInOrder(const Date& date, DateOrder order) {
  const std::string dd = TwoDigits(date.day), mm = TwoDigits(date.month);
  char yyyy[8];
  std::snprintf(yyyy, sizeof yyyy, "%04d", date.year);
  switch (order) {
    case DateOrder::MonthDayYear: return mm + "/" + dd + "/" + yyyy;
    case DateOrder::YearMonthDay: return std::string(yyyy) + "/" + mm + "/" + dd;
    default: return dd + "/" + mm + "/" + yyyy;
  }
}

bool IsEmptyValue(const FieldValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  if (const auto* text = std::get_if<std::string>(&value)) return text->empty() || *text == " ";
  if (const auto* number = std::get_if<int32_t>(&value)) return *number == 0;
  return false;
}

}  // namespace

namespace {

// The format of the hold living on this thread, read at its first use.
thread_local std::optional<std::string>* held_short_date_format = nullptr;

std::string ReadShortDateFormat() {
  char buffer[20] = {};
  GetProfileString("intl", "sShortDate", "", buffer, sizeof buffer);
  return buffer;
}

}  // namespace

ShortDateFormatHeld::ShortDateFormatHeld() {
  // A hold inside another leaves the outer one in charge, so the format stays the same for the
  // whole outer lifetime. The pointer leads to the outermost object's own member, which is why
  // that object's destructor must clear it.
  if (held_short_date_format != nullptr) return;
  held_short_date_format = &format_;
  outermost_ = true;
}

ShortDateFormatHeld::~ShortDateFormatHeld() {
  if (outermost_) held_short_date_format = nullptr;
}

std::string GetShortDateFormat() {
  if (held_short_date_format == nullptr) return ReadShortDateFormat();
  if (!*held_short_date_format) *held_short_date_format = ReadShortDateFormat();
  return **held_short_date_format;
}

DateOrder CurrentDateOrder() {
  const std::string pattern = GetShortDateFormat();
  // Only the first letter decides: "d/M/yyyy" is day first and "yyyy-MM-dd" year first.
  switch (pattern.empty() ? '\0' : codepage::ToUpper1252(pattern[0])) {
    case 'M': return DateOrder::MonthDayYear;
    case 'Y': return DateOrder::YearMonthDay;
    case 'D': return DateOrder::DayMonthYear;
    default: return DateOrder::Unknown;
  }
}

DateMask MaskOf(DateOrder order) {
  switch (order) {
    case DateOrder::MonthDayYear: return {"mm/dd/yyyy", "##/##/####", "__/__/____"};
    case DateOrder::YearMonthDay: return {"yyyy/mm/dd", "####/##/##", "____/__/__"};
    case DateOrder::DayMonthYear: return {"dd/mm/yyyy", "##/##/####", "__/__/____"};
    default: return {"dd/mm/yyyy", "##/##/####", ""};
  }
}

std::string GetDateOrderFormat() {
  UseProfilePattern();
  // 28 cannot be mistaken for month 1 or year 1999, so its place shows the order: at 3 it follows
  // a two-digit month and a separator.
  const size_t at = FormatShortDate(Date{1999, 1, 28}).find("28");
  if (at == 0) return "%d/%m/%y";
  if (at == 3) return "%m/%d/%y";
  if (at == 6) return "%y/%m/%d";
  return "";
}

void SetDateLimits() {
  UseProfilePattern();
  DateLimitLow = FormatShortDate(Date{1960, 1, 28});
  DateLimitHigh = FormatShortDate(Date{2099, 1, 28});
}

// Reads a date text whose year may have two digits. "28/01/99" in a day-first format gives digit
// runs at 0, 3 and 6; the last is the year, so 99 is replaced through TwoDigitYear and the rest of
// the text stays. A text without exactly three digit runs, such as "28011999" or one with a month
// name, gives no date.
std::optional<Date> ReadDateText(const std::string& text) {
  UseProfilePattern();
  // Complete a two-digit year group by this unit's rule before the text is read.
  std::vector<std::pair<size_t, size_t>> groups;  // start, length of digit runs
  for (size_t i = 0; i < text.size();) {
    if (!IsDigit(text[i])) { ++i; continue; }
    size_t j = i;
    while (j < text.size() && IsDigit(text[j])) ++j;
    groups.emplace_back(i, j - i);
    i = j;
  }
  if (groups.size() != 3) return std::nullopt;
  // A first run of four digits is taken as the year whatever the user's order, so "1999/01/28"
  // picks the first group.
  const bool year_first = groups[0].second == 4 || CurrentDateOrder() == DateOrder::YearMonthDay;
  const auto [start, length] = groups[year_first ? 0 : 2];
  if (length > 2) return ParseDateText(Trim(text));
  const int yy = std::stoi(text.substr(start, length));
  std::string full = text;
  full.replace(start, length, std::to_string(TwoDigitYear(yy)));
  return ParseDateText(Trim(full));
}

std::optional<Date> DateTextCache::Read(const std::string& text) {
  UseProfilePattern();
  // ReadDateText reads the order from the user's format and the fields by the
  // pattern source (which tests may replace): a reading holds while both do.
  std::string patterns = GetShortDateFormat();
  // The separator keeps two different pairs of patterns from joining into the same key.
  patterns += '\n';
  patterns += ShortDatePattern();
  for (const Entry& entry : entries_)
    if (entry.text == text && entry.patterns == patterns) return entry.date;
  constexpr size_t kMostEntries = 64;  // a settings change now and then leaves stale entries behind
  if (entries_.size() >= kMostEntries) entries_.clear();
  std::optional<Date> date = ReadDateText(text);
  entries_.push_back({std::move(patterns), text, date});
  return date;
}

FieldValue SafeDateValue(const std::string& text) {
  if (auto date = ReadDateText(text)) return *date;
  return std::string(" ");
}

// The single space from SafeDateValue holds no date and counts as empty, so it gives the empty
// mask; text that is neither a date nor empty gives an empty string.
std::string DateToMaskText(const FieldValue& value) {
  const DateOrder order = CurrentDateOrder();
  if (const auto* date = std::get_if<Date>(&value)) return FormatInOrder(*date, order);
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (auto date = ReadDateText(*text)) return FormatInOrder(*date, order);
  }
  if (IsEmptyValue(value)) return MaskOf(order).empty_text;
  return "";
}

void SetDateMask(DateBox& box) {
  const DateMask mask = MaskOf(CurrentDateOrder());
  box.SetFormatAndMask(mask.format, mask.input_mask);
}

void SelectMaskedText(DateBox& box) { box.Select(0, 10); }

// True accepts the text, false refuses it, and no value means that no judgement was made:
// validation is skipped or the year digits cannot be picked out.
std::optional<bool> MaskTextToDate(DateBox& box) {
  if (SkipDateValidation != 0) return std::nullopt;
  const std::string text = box.Text();
  const std::string trimmed = Trim(text);
  if (trimmed == "__/__/____" || trimmed == "____/__/__") return true;

  if (codepage::ToUpper1252(DateEntrySwitch) == "Y") {
    // An untouched mask has already passed above; this catches boxes with prompts left but spaces
    // among them, such as "__/ _/____", and sets the mask again without a message.
    bool only_prompts = text.find('_') != std::string::npos;
    for (size_t i = 0; i < 10 && only_prompts; ++i)
      only_prompts = i < text.size() && (text[i] == '_' || text[i] == '/' || text[i] == ' ');
    if (only_prompts) {
      SetDateMask(box);
      return false;
    }
    if (ReadDateText(text)) return true;
    ShowMessage("Please enter a valid date", kMsgOkOnly, "");
    return false;
  }

  // The lenient check only completes a two-digit year: positions 7-10 hold
  // the year, and exactly two non-digits there mean two digits typed. Any
  // other text passes as it stands, an impossible date included; the
  // restriction stage checks the whole date when the criteria are confirmed.
  int non_digits = 0;
  // "28/01/99__" has two non-digits here; its last two characters are prompts, so the digits come
  // from position 6. In "28/01/__99" the last two serve. A full year-first "1999/01/28" has one
  // non-digit and passes.
  for (size_t i = 6; i < 10; ++i) non_digits += (i < text.size() && IsDigit(text[i])) ? 0 : 1;
  if (non_digits != 2) return true;
  std::string digits = text.size() >= 2 ? text.substr(text.size() - 2) : std::string();
  if (!AllDigits(digits)) digits = text.size() >= 8 ? text.substr(6, 2) : std::string();
  if (!AllDigits(digits)) return std::nullopt;
  box.SetText(text.substr(0, 6) + std::to_string(TwoDigitYear(std::stoi(digits))));
  return true;
}

// Modes 1 and 3 allow an empty box; modes 0 and 1 move the focus back to a box that fails.
int16_t ValidateDateControl(DateBox& box, int16_t mode, const std::string& caption) {
  const std::string text = box.Text();
  const bool empty_allowed = mode == 1 || mode == 3;
  auto invalid = [&]() -> int16_t {
    ShowMessage("Invalid Date: " + caption, kMsgOkOnly + kMsgCritical, "Invalid Date Error");
    if ((mode == 0 || mode == 1) && box.CanTakeFocus()) box.SetFocus();
    return kDateInvalid;
  };
  const auto digit_count = std::count_if(text.begin(), text.end(), IsDigit);
  // Two separators are needed, so "28011999" fails; prompts count as non-digits too, so an empty
  // mask gets past this test to the one for empty boxes.
  if (static_cast<long>(text.size()) - digit_count < 2) return invalid();
  if (text.find_first_of(".-") != std::string::npos) return invalid();
  if (text.size() >= 4 && AllDigits(text.substr(text.size() - 4)) && std::stoi(text.substr(text.size() - 4)) < 1753)
    return invalid();
  if (digit_count == 0 && empty_allowed) return kDateEmptyAllowed;
  const auto date = ReadDateText(text);
  if (!date || *date < Date{1753, 1, 1}) return invalid();
  return kDateValid;
}

namespace {
std::string YyMmDd(const Date& date) {
  char key[8];
  std::snprintf(key, sizeof key, "%02d%02d%02d", date.year % 100, date.month, date.day);
  return key;
}
}  // namespace

// Despite the name, the result is the character code stored for the day, so '1' gives 49; without
// a CAL record for the two-digit year it is 0.
int16_t IsCalendarDay(const FieldValue& value) {
  std::string key(6, '\0');
  if (const auto* date = std::get_if<Date>(&value)) {
    key = YyMmDd(*date);
  } else if (const auto* number = std::get_if<int32_t>(&value)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", static_cast<int16_t>(*number));
    key = digits;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    if (text->size() == 6) {
      key = *text;
    } else {
      const auto date = ReadDateText(*text);
      if (!date) throw std::invalid_argument("not a date: " + *text);
      key = YyMmDd(*date);
    }
  }
  auto number_at = [&](size_t at) { return AllDigits(key.substr(at, 2)) ? std::stoi(key.substr(at, 2)) : 0; };
  const int day = number_at(4), month = number_at(2);
  SetField(CAL_year, key.substr(0, 2));
  db_io_read(kCal, 0, 0);
  if (!RecordFound(kCal)) return 0;
  if (month < 1 || month > 12 || day < 1 || day > CAL_month.length) throw std::out_of_range("calendar day");
  // Each month holds CAL_month.length characters, one for a day: 28 January is at offset + 27, 1
  // February at offset + CAL_month.length.
  const char code = Fcb(kCal).record[CAL_month.offset + (month - 1) * CAL_month.length + (day - 1)];
  return static_cast<int16_t>(static_cast<unsigned char>(code));
}

// Leaves the CONF buffer changed, since it is not saved here, and keeps the earlier switch when
// the read fails.
void LoadDateEntrySwitch() {
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 0);
  if (db_io_erc != 0) return;
  std::string entry_switch(1, ' ');
  entry_switch[0] = Fcb(kConf).record[CONF_date_entry.offset];
  DateEntrySwitch = entry_switch;
}

}  // namespace brev::core
