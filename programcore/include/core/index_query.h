// The word index's current query as the search program shares it: every
// search form and result list works on the index library's one result, so a
// list remembers the search generation it lists and stops once a later
// search, or a close or open of the word index, has replaced that result.
//
// Every new query of the program starts through db_io_index_start; the
// index library's index_start is called nowhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace brev::core {

// The index library's query calls, which tests replace (with their own, or
// to inject failures); a member left empty is the library's own call.
struct IndexQueryCalls {
  std::function<int16_t(int32_t highest_record)> start;
  std::function<int16_t(int32_t* record)> next;
  std::function<int16_t(char* record_text)> check;
};
// Replaces the calls above; a default-constructed IndexQueryCalls restores them.
void SetIndexQueryCalls(IndexQueryCalls calls);

// The generation of the index library's current result: advanced by every
// new query and by every close or open of the word index.
uint32_t SearchGeneration();
void AdvanceSearchGeneration();

// Starts a new query (index_start) and advances the search generation.
int16_t db_io_index_start(int32_t highest_record);
// The next member after `record` of the current result (index_next).
int16_t db_io_index_next(int32_t& record);
// Re-tests one record's text against the stored query (index_check). The
// library may upper-case the text in place, so it takes its own copy.
int16_t db_io_index_check(std::string text);

// True while the word index files MATR and WORD are open in the standard
// database on behalf of the box forms (-1 true, 0 false).
extern int16_t StandardIndexOpen;

}  // namespace brev::core
