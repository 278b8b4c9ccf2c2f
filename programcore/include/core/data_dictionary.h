// The data dictionary: one FieldDescriptor per field of every numbered
// database file, saying where the field lies in its file's 1,536-byte record
// buffer and how its characters read. The descriptors are globals named after
// file code and field (core/dictionary_fields.h); they stay unfilled (file
// number, length and repeat count 0) until InitDataDictionary copies the
// record layouts into them, and are constant afterwards except for the
// configured captions copied in at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/field_value.h"

namespace brev::core {

inline constexpr int16_t kFieldText = 1;
inline constexpr int16_t kFieldNumber = -1;
inline constexpr int16_t kFieldDate = -2;

struct FieldDescriptor {
  int16_t offset = 0;        // first character in the record buffer, from 0
  int16_t length = 0;        // characters of the field (of one element)
  int16_t type = 0;          // kFieldText, kFieldNumber or kFieldDate
  int16_t repeat_count = 0;  // elements end to end; 1 for a plain field
  int16_t file_number = 0;   // 1-79: whose FileControlBlock holds the buffer
  std::string caption;       // display caption; empty for most fields
  int16_t flag1 = 0;         // 0 or -1, as the layouts set them
  int16_t flag2 = 0;         // 0 or -1, as the layouts set them
};

// Written into a date key to start a scan at the newest (MaxKeyDate) or the
// oldest (MinKeyDate) records of a date-keyed file.
extern Date MaxKeyDate;
extern Date MinKeyDate;

// The back-end type of the record library decides one caption (DB's directory:
// "Template Directory" for the secure component store, type 4). Until the
// record library answers, a settable source; an empty function answers 0.
void SetBackendTypeSource(std::function<int()> source);

// Fills every descriptor from the record layouts, sets the built-in captions
// and flags and the two key dates.
void InitDataDictionary();

// Shows "Field infomation structure not initialised" for an unfilled
// descriptor; the caller goes on with it.
void CheckFieldDescriptor(const FieldDescriptor& field);

// The number of descriptors the dictionary fills.
int DataDictionarySize();

}  // namespace brev::core
