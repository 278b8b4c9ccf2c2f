/*
 * Sends index start, next and check calls to replaceable callbacks where these are set, and
 * otherwise to the brantel32 functions.
 */
#include "core/index_query.h"

#include "brantel32/brantel32.h"

namespace brev::core {

int16_t StandardIndexOpen = 0;

namespace {

IndexQueryCalls g_index_query_calls;
uint32_t g_generation = 0;

}  // namespace

void SetIndexQueryCalls(IndexQueryCalls calls) { g_index_query_calls = std::move(calls); }

uint32_t SearchGeneration() { return g_generation; }
void AdvanceSearchGeneration() { ++g_generation; }

int16_t db_io_index_start(int32_t highest_record) {
  // Advanced before the start itself, so the generation moves on even when the start fails, and a
  // kept number that differs shows that a newer search was begun.
  AdvanceSearchGeneration();
  return g_index_query_calls.start ? g_index_query_calls.start(highest_record) : index_start(highest_record);
}

int16_t db_io_index_next(int32_t& record) {
  return g_index_query_calls.next ? g_index_query_calls.next(&record) : index_next(&record);
}

int16_t db_io_index_check(std::string text) {
  // Our own copy: the check may change its letters.
  return g_index_query_calls.check ? g_index_query_calls.check(text.data()) : index_check(text.data());
}

}  // namespace brev::core
