// Reading and writing fields of the record buffers through their descriptors.
// Texts are blank-padded on the right, numbers zero-padded decimal digits,
// dates RawDates; a write touches only the field's own characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data_dictionary.h"
#include "core/field_value.h"

namespace brev::core {

// Reads the field: text without trailing blanks and without NULs, a number
// (0 when the characters are no number; std::overflow_error beyond 32 bits),
// a date or the one-blank text " " for no date. Another type leaves `value`.
void GetField(const FieldDescriptor& field, FieldValue& value);
// Writes the value, blank-padded or cut to the field's length.
void SetField(const FieldDescriptor& field, const FieldValue& value);

// GetField into a text or a whole-number variable, with the usual conversion:
// a number reads as its decimal text, a date as its short-date text; a text
// reads as a number by the number rule (0 when it is none). A date read into
// a number is a caller's fault (std::invalid_argument).
void GetField(const FieldDescriptor& field, std::string& text);
void GetField(const FieldDescriptor& field, int32_t& number);
// The same readings as values: "" and 0 where GetField leaves its variable.
std::string FieldText(const FieldDescriptor& field);
int32_t FieldNumber(const FieldDescriptor& field);

// The value of a date field; the one-blank text " " (no date) when its bytes
// are blank or NUL, which would otherwise read as a far-off day, or name no day.
FieldValue FieldDate(const FieldDescriptor& field);

// The text form of a value: a number's decimal text, a date's short-date text,
// nothing for no value.
std::string ValueText(const FieldValue& value);

// The elements of a repeated field, exactly repeat-count of them. Numbers read
// as in GetField; every other element is text without trailing blanks, except
// that one trailing blank is kept after a non-blank; NULs are kept.
void GetFieldArray(const FieldDescriptor& field, std::vector<FieldValue>& values);
// Writes elements 0 to repeat count - 1; std::out_of_range when fewer are given.
void SetFieldArray(const FieldDescriptor& field, const std::vector<FieldValue>& values);

// Removes every NUL character, in place.
void StripNuls(std::string& text);

}  // namespace brev::core
