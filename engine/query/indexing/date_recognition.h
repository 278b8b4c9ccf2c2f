// Dates and numbers written in text, recognised one word at a time so that
// they can be indexed and searched under a key that sorts in value order:
// a date as "YYYY-MM-DD", a number as "#" and a fixed-width decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

// Fed the words of a text in order; reports when the words so far complete a
// date. The day-month order is 0 month first, 1 day first, 2 year first.
class Date_Recogniser {
 public:
  explicit Date_Recogniser(std::uint8_t day_month_order = 0) : order_(day_month_order) {}

  void Reset_Date_Recogniser();
  // True when the word completes a date: Date_Key() and Date_Span() are set
  // and the recogniser has started over.
  bool Recognise_Date_Word(std::string_view word);

  const std::string& Date_Key() const { return key_; }
  std::int16_t Date_Span() const { return span_; }

 private:
  void Reset() { Reset_Date_Recogniser(); }
  bool Take_Value(std::int32_t v, std::size_t length, std::size_t n, const std::string& w);

  std::uint8_t order_;
  std::int16_t year_ = 0, month_ = 0, day_ = 0;
  std::int16_t position_ = 1;
  std::int16_t words_since_ = 0;
  bool in_date_ = false;
  bool month_certain_ = false;
  std::int16_t split_depth_ = 0;
  std::string key_;
  std::int16_t span_ = 0;
};

// Fed the tokens of a text (kind 0 word, 1 punctuation, any other kind a
// layout token that ends a number); reports when a number is complete.
class Number_Recogniser {
 public:
  void Reset_Number_Recogniser();
  bool Recognise_Number_Token(std::string_view token, int kind);

  const std::string& Number_Key() const { return key_; }

 private:
  enum class Action { kContinue, kFinish, kFinishAndRepeat };
  bool Finish_Number();
  Action Take(const std::string& w, bool numeric, long double d, int number_word, bool previous_unit,
              bool separator_was_pending);
  void Apply_Multiplier(long double m);

  int state_ = 0;  // 0 idle, 1 digits, 2 number words
  long double value_ = 0;
  bool negative_pending_ = false;
  bool decimal_pending_ = false;
  bool separator_pending_ = false;
  bool last_was_unit_ = false;
  std::string key_;
};

// The number key of a value: "#" and ten digits, "." and three digits; a
// negative value as "#-" and nine digits of value + 1,000,000,000.
std::string Number_Key_Text(long double value);

}  // namespace brev::engine
