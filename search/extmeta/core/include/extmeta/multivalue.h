// Dynamic arrays: texts divided into attributes, values and sub-values by
// three mark characters (254, 253, 252), numbered from 1. Every search and
// comparison is binary. None of the text functions fails for positions
// beyond the data: they give empty texts, 0 or padding.
//
// The module works without a host: conversions that would need one answer
// the code of "This operation is not supported on an unlinked system.".
#pragma once

#include <cstdint>
#include <string>

namespace brev::extmeta {

inline constexpr char kAttributeMark = '\xFE', kValueMark = '\xFD', kSubValueMark = '\xFC';
inline const std::string kAM(1, kAttributeMark), kVM(1, kValueMark), kSVM(1, kSubValueMark);

// Conversion context: description lines, newest first, each followed by an
// attribute mark. The message switch (0 off) and the pointer saved for
// messages; nothing in the program changes them.
extern std::string mvbContext;
extern int16_t mvbMessageSwitch;
extern int16_t mvbSavedPointer;
// The description of the run-time error being handled (the text of code -150).
extern std::string mvbCurrentErrorDescription;

std::string mvbField(const std::string& text, const std::string& delimiter, int n);
// Position of the n-th delimiter (0 when missing); `found` the delimiters found before.
int mvbDelimiterPosition(const std::string& text, const std::string& delimiter, int n, int16_t& found);
int mvbDCount(const std::string& text, const std::string& delimiter);
int mvbDelimiterCount(const std::string& text, const std::string& delimiter);

std::string mvbExtract(const std::string& array, int attribute, int value = 0, int sub_value = 0);
std::string mvbReplaceOrInsert(const std::string& array, int attribute, int value, int sub_value,
                               const std::string& text, bool insert);
// Replaces an attribute; an attribute's value; a value's sub-value.
std::string mvbReplace(const std::string& array, int attribute, const std::string& text);
std::string mvbReplace(const std::string& array, int attribute, int value, const std::string& text);
std::string mvbReplace(const std::string& array, int attribute, int value, int sub_value, const std::string& text);
std::string mvbDelete(const std::string& array, int attribute, int value = 0, int sub_value = 0);

// The position of the element found in the searched text (0: not found);
// `element` receives its number, or where it would go. Order codes "AL",
// "DL", "AR", "DR"; the empty text searches unordered.
int mvbLocate(const std::string& x, const std::string& array, int16_t& element);
int mvbLocate(const std::string& x, const std::string& array, const std::string& order, int16_t& element);
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, int16_t& element);
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, const std::string& order,
              int16_t& element);
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, int16_t value, int16_t& element);
int mvbLocate(const std::string& x, const std::string& array, int16_t attribute, int16_t value,
              const std::string& order, int16_t& element);

// "MCU" upper case, "MCL" lower case (the code without case); any other
// code "-163".
std::string mvbOConv(const std::string& value, const std::string& code);
// The message of a negative code; the button pressed, or the code itself.
int mvbErrorMessage(int code, bool ask = false);
// The text mvbErrorMessage shows for a code (without the context lines).
std::string mvbErrorText(int code, bool ask);

}  // namespace brev::extmeta
