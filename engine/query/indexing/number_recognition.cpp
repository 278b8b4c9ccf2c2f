// Number recogniser: digits with thousands separators and a decimal point,
// or English number words ("TWO THOUSAND THREE HUNDRED"), fed token by token.
// State 0 is idle, 1 reads digits, 2 reads number words; a token that cannot
// continue the number in progress completes it and is then read again from
// state 0.
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/frame/case_tables.h"
#include "engine/query/indexing/date_recognition.h"

namespace brev::engine {
namespace {

// Entries 0-9 are units, 28-31 multipliers.
constexpr std::array<const char*, 32> kNumberWords = {
    "ZERO",    "ONE",     "TWO",      "THREE",   "FOUR",     "FIVE",    "SIX",      "SEVEN",
    "EIGHT",   "NINE",    "TEN",      "ELEVEN",  "TWELVE",   "THIRTEEN", "FOURTEEN", "FIFTEEN",
    "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY", "THIRTY",  "FORTY",    "FIFTY",
    "SIXTY",   "SEVENTY", "EIGHTY",   "NINETY",  "HUNDRED",  "THOUSAND", "MILLION",  "BILLION"};

// The index in kNumberWords carries the value: below 20 it is the value itself, 20 to 27 are the
// tens, so 20 gives (20 - 18) * 10 = 20 and 27 gives 90, and 28 to 31 pick a multiplier. The order
// of the word table must therefore stay as it is. Callers pass 0 to 31; the -1 of a failed look-up
// is tested for first.
long double Number_Word_Value(int i) {
  if (i < 20) return i;
  if (i < 28) return (i - 18) * 10;
  static constexpr long double kMultipliers[] = {100, 1000, 1000000, 1000000000};
  return kMultipliers[i - 28];
}

bool Is_Unit(int i) { return i >= 0 && i <= 9; }
bool Is_Multiplier(int i) { return i >= 28; }

// A plain search of the table for an exact match, so the word must already be in upper case. -1
// means it is no number word.
int Number_Word_Index(const std::string& w) {
  for (int i = 0; i < 32; ++i)
    if (w == kNumberWords[static_cast<std::size_t>(i)]) return i;
  return -1;
}

// Tells whether a token after a blank or a comma can go on with the number before it: exactly
// three digits, or three digits, a point and at least one more digit. "300" and "300.25" pass;
// "30", "3000" and "300." do not.
bool Is_Digit_Group(const std::string& w) {
  if (w.size() < 3) return false;
  for (int i = 0; i < 3; ++i)
    if (w[static_cast<std::size_t>(i)] < '0' || w[static_cast<std::size_t>(i)] > '9') return false;
  if (w.size() == 3) return true;
  if (w[3] != '.' || w.size() == 4) return false;
  for (std::size_t i = 4; i < w.size(); ++i)
    if (w[i] < '0' || w[i] > '9') return false;
  return true;
}

// A text of digits and + , - . as a decimal number; false when it does not read.
bool Read_Decimal(std::string text, long double& value) {
  std::string cleaned;
  for (char c : text)
    if (c != ',') cleaned += c;
  if (!cleaned.empty() && cleaned[0] == '+') cleaned.erase(0, 1);
  if (cleaned.empty()) return false;
  char* end = nullptr;
  value = std::strtold(cleaned.c_str(), &end);
  // The whole text must be used up: "1.2.3" stops at its second point and so does not read. A
  // value too large to be finite is refused as well.
  return end == cleaned.c_str() + cleaned.size() && std::isfinite(value);
}

}  // namespace

// Makes a key whose text order follows the number's order. 1234.5 becomes "#0000001234.500". A
// negative number is counted up from minus one thousand million, so -5 becomes "#-999999995.000"
// and -7 the smaller "#-999999993.000"; '-' comes before the digits, which puts both ahead of the
// positive numbers.
std::string Number_Key_Text(long double value) {
  char text[64];
  if (value >= 0)
    std::snprintf(text, sizeof text, "#%014.3Lf", value);
  else
    std::snprintf(text, sizeof text, "#-%013.3Lf", value + 1000000000.0L);
  std::string key = text;
  // Twenty characters hold the "#", fifteen digits before the point, the point and three decimals.
  // A longer number loses characters from its end.
  if (key.size() > 20) key.resize(20);
  return key;
}

// Leaves key_ alone, so the key made by Finish_Number outlives the reset that follows it.
void Number_Recogniser::Reset_Number_Recogniser() {
  state_ = 0;
  value_ = 0;
  negative_pending_ = decimal_pending_ = separator_pending_ = last_was_unit_ = false;
}

bool Number_Recogniser::Finish_Number() {
  const bool completed = state_ != 0;
  if (completed) {
    // Only a positive value is turned round: a token such as "-5" has already been read with its
    // sign.
    if (negative_pending_ && value_ > 0) value_ = -value_;
    key_ = Number_Key_Text(value_);
  }
  Reset_Number_Recogniser();
  return completed;
}

// Returns true when this token completed a number, whose key is then in key_. A kind other than 0
// or 1 ends the number in progress; only tokens of kind 0 are tried as digits or number words, and
// those of kind 1 reach Take as punctuation or plain text.
bool Number_Recogniser::Recognise_Number_Token(std::string_view token, int kind) {
  // A separator counts for the very next token alone, so the flag is taken and cleared before
  // anything else is looked at.
  const bool separator_was_pending = separator_pending_;
  separator_pending_ = false;
  if (kind != 0 && kind != 1) return Finish_Number();

  std::string w(token.substr(0, 20));
  for (char& c : w) c = static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(c)));

  // A longer token with a dash is read as two: "TWENTY-FIVE" gives TWENTY and then FIVE, which
  // Take adds up to 25. The length test keeps short tokens such as "-5" whole.
  if (w.size() > 5 && w.find('-') != std::string::npos) {
    const std::size_t dash = w.find('-');
    separator_pending_ = separator_was_pending;
    const bool first = Recognise_Number_Token(std::string_view(w).substr(0, dash), kind);
    const bool second = Recognise_Number_Token(std::string_view(w).substr(dash + 1), kind);
    (void)first;
    return second;
  }

  bool numeric = false;
  long double d = 0;
  int number_word = -1;
  // Kept before the look-up below overwrites last_was_unit_, because Take has to know about the
  // word before this one. A blank is no number word and leaves the flag as it is, so ONE, blank,
  // TWO still counts as two units in a row.
  const bool previous_unit = last_was_unit_;
  if (kind == 0) {
    bool digit = false, only = true;
    for (char c : w) {
      if (c >= '0' && c <= '9') digit = true;
      else if (c != '+' && c != ',' && c != '-' && c != '.') only = false;
    }
    numeric = digit && only && Read_Decimal(w, d);
    if (!numeric) {
      number_word = Number_Word_Index(w);
      if (number_word >= 0) last_was_unit_ = Is_Unit(number_word);
    }
  }
  const Action action = Take(w, numeric, d, number_word, previous_unit, separator_was_pending);
  if (action == Action::kContinue) return false;
  const bool completed = Finish_Number();
  // Finish_Number has put the state back to 0, so the same token now starts a number of its own.
  // The reset also cleared last_was_unit_, which is why it is set again after Take.
  if (action == Action::kFinishAndRepeat) {
    Take(w, numeric, d, number_word, false, false);
    if (number_word >= 0) last_was_unit_ = Is_Unit(number_word);
  }
  return completed;
}

Number_Recogniser::Action Number_Recogniser::Take(const std::string& w, bool numeric, long double d,
                                                  int number_word, bool previous_unit,
                                                  bool separator_was_pending) {
  switch (state_) {
    case 0:
      if (number_word >= 0) {
        state_ = 2;
        value_ = Number_Word_Value(number_word);
      } else if (numeric) {
        state_ = 1;
        value_ = d;
        // After a lone point the digits are a fraction scaled by their count: "." and "25" give 25
        // / 100 = 0.25.
        if (decimal_pending_) value_ /= std::pow(10.0L, static_cast<long double>(w.size()));
      } else {
        // Only the token directly before a number can give it a sign or a point. Any other token,
        // a blank included, sets both flags back to false.
        negative_pending_ = w == "-" || w == "-.";
        decimal_pending_ = w == "." || w == "-.";
      }
      return Action::kContinue;
    case 1:
      if (number_word >= 0) {
        if (!Is_Multiplier(number_word)) return Action::kFinishAndRepeat;
        Apply_Multiplier(Number_Word_Value(number_word));
      } else if (numeric) {
        // "2", "," and "300" go on to 2 * 1000 + 300 = 2300, while "2", "," and "30" complete 2
        // and start again with 30.
        if (separator_was_pending && !Is_Digit_Group(w)) return Action::kFinishAndRepeat;
        if (decimal_pending_)
          value_ += d < 1 ? d : d / std::pow(10.0L, static_cast<long double>(w.size()));
        else
          value_ = value_ * 1000 + d;
      } else if (w == ".") {
        if (decimal_pending_) return Action::kFinish;
        decimal_pending_ = true;
      } else if (w == " " || w == ",") {
        separator_pending_ = true;
      } else {
        return Action::kFinish;
      }
      return Action::kContinue;
    default:
      if (numeric) return Action::kFinishAndRepeat;
      if (number_word < 0) {
        const bool blank = w.find_first_not_of(' ') == std::string::npos;
        return (w == "AND" || w == "," || w == "-" || blank) ? Action::kContinue : Action::kFinish;
      }
      if (Is_Multiplier(number_word)) {
        Apply_Multiplier(Number_Word_Value(number_word));
      } else if (previous_unit && Is_Unit(number_word)) {
        // Units in a row are digits read out one by one: ONE NINE gives 1 * 10 + 9 = 19. A unit
        // followed by a teen or a ten, as in FIVE TWENTY, is instead two numbers.
        value_ = value_ * 10 + Number_Word_Value(number_word);
      } else if (previous_unit) {
        return Action::kFinishAndRepeat;
      } else {
        value_ += Number_Word_Value(number_word);
      }
      return Action::kContinue;
  }
}

// Multiplies only the part of the value below m and keeps what is above it. TWO THOUSAND THREE
// HUNDRED stands at 2003 when HUNDRED comes: high is 2000, the rest is 3, and the result is 2000 +
// 3 * 100 = 2300. TWO HUNDRED THOUSAND has nothing above 1000, so all of 200 is multiplied.
void Number_Recogniser::Apply_Multiplier(long double m) {
  const long double high = std::trunc(value_ / m) * m;
  value_ = high + (value_ - high) * m;
}

}  // namespace brev::engine
