// Date recogniser: a small state machine over the words of a text. It keeps
// year, month and day as they are met (0 = not yet known), a position that
// counts the words of the date in progress and the words since the last date
// part; three words without a date part start it over.
#include "engine/query/indexing/date_recognition.h"

#include <langinfo.h>

#include <array>
#include <cctype>
#include <cstdio>

#include "engine/frame/case_tables.h"

namespace brev::engine {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                                      "MAY",     "JUNE",     "JULY",      "AUGUST",
                                                      "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

std::string Upper_Each_Byte(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(c)));
  return out;
}

// The platform's month names, upper case: full (at most 15 characters) and
// their first three letters.
struct Locale_Months {
  // Filled from the locale in force when the object is made. A month without a name leaves empty
  // strings, which Month_Of must not match.
  std::array<std::string, 12> full, short_form;
  Locale_Months() {
    for (int i = 0; i < 12; ++i) {
      const char* name = nl_langinfo(static_cast<nl_item>(MON_1 + i));
      full[static_cast<std::size_t>(i)] = Upper_Each_Byte(std::string_view(name ? name : "").substr(0, 15));
      short_form[static_cast<std::size_t>(i)] = full[static_cast<std::size_t>(i)].substr(0, 3);
    }
  }
};

const Locale_Months& Platform_Months() {
  // Built on the first call and kept, so a later change of locale has no effect on the names.
  static const Locale_Months months;
  return months;
}

// 1..12 for a month name, 0 for any other word.
int Month_Of(const std::string& w) {
  const Locale_Months& locale = Platform_Months();
  for (int i = 0; i < 12; ++i) {
    const std::string builtin = kMonthNames[static_cast<std::size_t>(i)];
    // The English names are accepted beside the platform's, whatever the locale. The short forms
    // below count only for words of exactly three letters.
    if (w == builtin || (!locale.full[static_cast<std::size_t>(i)].empty() && w == locale.full[static_cast<std::size_t>(i)]))
      return i + 1;
    if (w.size() == 3 && (w == builtin.substr(0, 3) || w == locale.short_form[static_cast<std::size_t>(i)]))
      return i + 1;
  }
  return 0;
}

bool Ends_With(const std::string& w, std::string_view tail) {
  return w.size() >= tail.size() && w.compare(w.size() - tail.size(), tail.size(), tail) == 0;
}

bool All_Digits(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Valid_Day_Month(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

}  // namespace

// Forgets the parts met so far, but leaves key_ and span_ alone, so the last completed date can
// still be read.
void Date_Recogniser::Reset_Date_Recogniser() {
  year_ = month_ = day_ = 0;
  position_ = 1;
  in_date_ = false;
  month_certain_ = false;
}

// Takes the next word and returns true when it completes a date. For "15", "March", "1998" it
// stores day 15, then month 3, then the year; with all three known the key is "1998-03-15" and the
// span 3 words.
bool Date_Recogniser::Recognise_Date_Word(std::string_view word) {
  std::string w(word.substr(0, 20));
  if (!w.empty() && w.back() == '.') w.pop_back();
  if (!w.empty() && w.back() == ',') w.pop_back();
  w = Upper_Each_Byte(w);
  std::size_t n = w.size();

  if (w.find_first_not_of(' ') != std::string::npos) ++words_since_;
  if (in_date_) ++position_;

  // Joining words and clock times such as "10AM" end a date in progress, so numbers on both sides
  // of them are not combined.
  if (w == "OR" || w == "AND" || w == "TO" || w == "AM" || w == "PM" ||
      (n >= 3 && n <= 7 && (Ends_With(w, "AM") || Ends_With(w, "PM")))) {
    Reset();
    return false;
  }
  // Turns "15th" into "15". The length limit keeps longer words whole, such as "AUGUST", which
  // also ends in ST.
  if ((n == 3 || n == 4) && (Ends_With(w, "ND") || Ends_With(w, "RD") || Ends_With(w, "ST") || Ends_With(w, "TH")))
    w.resize(w.size() - 2);
  if (w == "SEPT") {
    w = "SEP";
    n = 3;
  }
  // -1 marks a word that is not a plain number. Nine digits is the longest number that always fits
  // in 32 bits.
  std::int32_t v = -1;
  if (All_Digits(w) && w.size() <= 9) v = std::stoi(w);
  if (w.size() == 1 && std::string_view(":;[]()").find(w[0]) != std::string_view::npos) Reset();

  if (v < 0) {
    const std::size_t dash = w.find('-');
    const std::size_t cut = dash != std::string::npos ? dash : w.find('/');
    if (n > 2 && cut != std::string::npos) {
      // A word joined by '-' or '/' starts a date of its own, but only at the outermost split;
      // nested calls must keep the parts already found in the same word.
      if (split_depth_ == 0) year_ = month_ = day_ = 0;
      ++split_depth_;
      bool done = Recognise_Date_Word(std::string_view(w).substr(0, cut));
      if (!done) done = Recognise_Date_Word(std::string_view(w).substr(cut + 1));
      --split_depth_;
      if (done) {
        span_ = span_ == 2 ? 1 : static_cast<std::int16_t>(span_ - 2);
        std::size_t marks = 0;
        for (char c : w) marks += (c == '-' || c == '/');
        // Two marks or more mean the whole date stood in one word, as in "3/4/1998", so the span
        // is 1.
        if (split_depth_ == 0 && marks >= 2) span_ = 1;
      } else if (in_date_) {
        --position_;
      }
      return done;
    }
    if (const int month = Month_Of(w); month != 0) {
      // A first number up to 12 was taken for the month. A month name shows it was the day: for "5
      // March", 5 moves from month_ to day_ and March becomes 3.
      if (day_ == 0) day_ = month_;
      month_ = static_cast<std::int16_t>(month);
      words_since_ = 0;
      in_date_ = true;
      month_certain_ = true;
    }
  } else if (!Take_Value(v, w.size(), n, w)) {
    Reset();
  }

  bool completed = false;
  if (in_date_) {
    if (year_ != 0 && month_ != 0 && day_ != 0) {
      // With only numbers, the first one up to 12 became the month. Under order 1 it is the day:
      // "3/4/1998" gives 1998-04-03 instead of 1998-03-04. A day above 12 cannot be a month and
      // stays.
      if (!month_certain_ && day_ <= 12 && order_ == 1) std::swap(day_, month_);
      char key[32];
      std::snprintf(key, sizeof key, "%04d-%02d-%02d", year_, month_, day_);
      key_ = key;
      span_ = position_;
      completed = true;
      Reset();
    }
    if (words_since_ >= 3) Reset();
  }
  return completed;
}

// A number word: year, month, day, packed date or a six- or eight-digit
// month-day-year; false when it is none of them (the caller starts over).
bool Date_Recogniser::Take_Value(std::int32_t v, std::size_t length, std::size_t n, const std::string& w) {
  // Two digits above 32 can only be a year, so 98 gives 1998. Lower ones count as a year only once
  // month and day are known: the 05 in "15 March 05" gives 2005.
  if ((v > 1500 && v < 2200 && length == 4) || (v > 32 && v <= 99 && length == 2) ||
      (length == 2 && v <= 99 && month_ != 0 && day_ != 0)) {
    year_ = static_cast<std::int16_t>(v >= 100 ? v : (v < 33 ? 2000 + v : 1900 + v));
    words_since_ = 0;
    in_date_ = true;
    // A year that follows only a month or only a day, as in "March 1998", starts over. A year met
    // first is kept, so "1998 March 15" still works.
    if ((month_ != 0) != (day_ != 0)) Reset();
    return true;
  }
  if (v >= 1 && v <= 12 && month_ == 0 && length <= 2) {
    month_ = static_cast<std::int16_t>(v);
    words_since_ = 0;
    in_date_ = true;
    return true;
  }
  if (v >= 1 && v <= 31 && length <= 2) {
    if (month_ == 0 && day_ <= 12) month_ = day_;
    day_ = static_cast<std::int16_t>(v);
    words_since_ = 0;
    in_date_ = true;
    return true;
  }
  // Year-first numbers: 980315 gives day 15, month 3 and year 98, made 1998. This must come before
  // the month-first reading below, which takes numbers of the same lengths.
  if ((v > 800100 && v < 991232) || (v > 19800100 && v <= 20501231)) {
    day_ = static_cast<std::int16_t>(v % 100);
    month_ = static_cast<std::int16_t>((v / 100) % 100);
    std::int32_t year = v / 10000;
    if (year < 1900) year += 1900;
    year_ = static_cast<std::int16_t>(year);
    month_certain_ = true;
    if (!Valid_Day_Month(month_, day_)) return false;
    in_date_ = true;
    return true;
  }
  // Month-first numbers, read from the text so that a leading zero counts: "03151998" gives 3, 15
  // and 1998.
  if (n == 6 || n == 8) {
    const int month = std::stoi(w.substr(0, 2));
    const int day = std::stoi(w.substr(2, 2));
    int year = std::stoi(w.substr(4));
    if (year < 99) year = year > 30 ? 1900 + year : 2000 + year;
    const bool valid = Valid_Day_Month(month, day) || (day >= 1 && day <= 12 && month >= 1 && month <= 31);
    if (!valid || year < 1500 || year > 2200) return false;
    month_ = static_cast<std::int16_t>(month);
    day_ = static_cast<std::int16_t>(day);
    year_ = static_cast<std::int16_t>(year);
    in_date_ = true;
    return true;
  }
  return false;
}

}  // namespace brev::engine
