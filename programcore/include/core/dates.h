// Dates as users see, type and check them: the short-date order of the user
// (read afresh from the profile on every call), the masked date boxes with
// "_" in unfilled digit places and "/" as the separator, the checks run when
// the user leaves a date box, and the working-day calendar.
//
// One rule completes two-digit years everywhere here: 00-49 are 2000-2049,
// 50-99 are 1950-1999. A date that is no real calendar day (31/02) is never
// accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/field_value.h"

namespace brev::core {

extern std::string DateLimitLow;   // 28 January 1960 in the user's form, set by SetDateLimits
extern std::string DateLimitHigh;  // 28 January 2099
extern int16_t SkipDateValidation; // non-zero: MaskTextToDate gives no verdict
extern std::string DateEntrySwitch;  // C00 switch: "Y" asks for four-digit years

enum class DateOrder { MonthDayYear, YearMonthDay, DayMonthYear, Unknown };

struct DateMask {
  const char* format;      // display format of the box
  const char* input_mask;  // "#" is a digit place
  const char* empty_text;  // the text of an empty box ("" when the order is unknown)
};

// The user's [intl] sShortDate (at most 19 characters; empty when not set).
std::string GetShortDateFormat();

// While one lives, this thread's GetShortDateFormat reads the settings at
// most once and answers that format, so a piece of work that reads and shows
// many dates (one record of a list tested and its row built) reads them once.
// One made while another lives joins it. Keep it around work that runs no
// events: a change to the settings is seen by the next one made.
class ShortDateFormatHeld {
 public:
  ShortDateFormatHeld();
  ~ShortDateFormatHeld();
  ShortDateFormatHeld(const ShortDateFormatHeld&) = delete;
  ShortDateFormatHeld& operator=(const ShortDateFormatHeld&) = delete;

 private:
  std::optional<std::string> format_;
  bool outermost_ = false;
};
DateOrder CurrentDateOrder();
DateMask MaskOf(DateOrder order);
// "%d/%m/%y", "%m/%d/%y", "%y/%m/%d" or "" by where 28 January 1999 puts "28".
std::string GetDateOrderFormat();
void SetDateLimits();

// The date a text names in the user's order (two-digit years by the rule
// above); empty when it names no real day.
std::optional<Date> ReadDateText(const std::string& text);
// ReadDateText for a few texts read again and again (a list's date bounds,
// once a record): each text is read once per date pattern in force.
class DateTextCache {
 public:
  std::optional<Date> Read(const std::string& text);

 private:
  struct Entry {
    std::string patterns;  // what the reading depends on: the short date settings
    std::string text;
    std::optional<Date> date;
  };
  std::vector<Entry> entries_;
};
// The date, or the one-blank text " " when the text names none.
FieldValue SafeDateValue(const std::string& text);
// The text to put into a masked date box for a value.
std::string DateToMaskText(const FieldValue& value);

// What the date checks need of a masked date box (or a text box).
class DateBox {
 public:
  virtual ~DateBox() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetFormatAndMask(const std::string& format, const std::string& input_mask) = 0;
  virtual void Select(int start, int length) = 0;
  // Enabled and visible: the focus may be set back to it.
  virtual bool CanTakeFocus() const = 0;
  virtual void SetFocus() = 0;
};

void SetDateMask(DateBox& box);
void SelectMaskedText(DateBox& box);
// true: acceptable (a two-digit year may have been completed in the box);
// false: not (the message was shown, except for a box of only prompt
// characters under the "Y" switch); empty: no verdict.
std::optional<bool> MaskTextToDate(DateBox& box);

enum : int16_t { kDateValid = 0, kDateInvalid = 1, kDateEmptyAllowed = 2 };
// mode 0-3: bit 0 allows an empty date, bit 1 leaves the focus alone.
int16_t ValidateDateControl(DateBox& box, int16_t mode, const std::string& caption);

}  // namespace brev::core

namespace brev::core {

// The calendar code of a day (a date, a "yymmdd" text or another date text,
// or a number written as six digits) in CAL of the current database: 0 a
// working day, any other code a non-working day; 0 for a year without a
// calendar record; core::RecordReadError for a calendar that cannot be read.
// std::out_of_range for a month outside 1-12 or a day beyond the month's 40
// places.
int16_t IsCalendarDay(const FieldValue& value);

// DateEntrySwitch from "C00" of the current database (unchanged when C00
// cannot be read).
void LoadDateEntrySwitch();

}  // namespace brev::core
