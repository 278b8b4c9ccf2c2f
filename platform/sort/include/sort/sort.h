// The record sort the lists hand their sort records to: records of one
// fixed length, released one by one, returned in the order of their first
// keyLength bytes (compared as unsigned bytes; NUL and 8-bit characters are
// data like any other), each exactly once. One sort is alive at a time,
// from sort_begin to sort_end; everything is kept in memory.
#pragma once

#include <cstdint>

// keyLength > 0; ascending -1 (any non-zero) ascending, 0 descending.
// 0: begun; non-zero: a sort is alive already or the key length is not usable.
int16_t sort_begin(int16_t key_length, int16_t ascending);
// One record of `length` bytes (the first release fixes the length).
// 0: accepted; non-zero: no sort alive, another length, records already
// being returned, or no memory.
int16_t sort_release(const char* record, int32_t length);
// The next record in sorted order into `buffer` of the records' length:
// non-zero when one was returned, 0 when none is left (or no sort is alive,
// or the buffer has another length).
int16_t sort_return(char* buffer, int32_t length);
// Ends the sort and frees it; 0.
int16_t sort_end();
