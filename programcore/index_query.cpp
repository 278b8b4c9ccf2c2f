#include "core/index_query.h"

#include <dlfcn.h>

namespace brev::core {

int16_t StandardIndexOpen = 0;

namespace {

constexpr int16_t kNoWorkspace = -3;

IndexQueryCalls g_index_query_calls;
uint32_t g_generation = 0;

template <typename Function>
Function LoadedExport(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The library's exports, bound once they are loaded; calls already bound
// (by the program or a test) stay.
void BindLoadedExports() {
  if (!g_index_query_calls.start)
    if (auto start = LoadedExport<short (*)(int32_t)>("index_start"))
      g_index_query_calls.start = [start](int32_t highest) { return start(highest); };
  if (!g_index_query_calls.next)
    if (auto next = LoadedExport<short (*)(int32_t*)>("index_next"))
      g_index_query_calls.next = [next](int32_t* record) { return next(record); };
  if (!g_index_query_calls.check)
    if (auto check = LoadedExport<short (*)(char*)>("index_check"))
      g_index_query_calls.check = [check](char* text) { return check(text); };
}

}  // namespace

void SetIndexQueryCalls(IndexQueryCalls calls) { g_index_query_calls = std::move(calls); }

uint32_t SearchGeneration() { return g_generation; }
void AdvanceSearchGeneration() { ++g_generation; }

int16_t db_io_index_start(int32_t highest_record) {
  BindLoadedExports();
  AdvanceSearchGeneration();
  return g_index_query_calls.start ? g_index_query_calls.start(highest_record) : kNoWorkspace;
}

int16_t db_io_index_next(int32_t& record) {
  BindLoadedExports();
  return g_index_query_calls.next ? g_index_query_calls.next(&record) : kNoWorkspace;
}

int16_t db_io_index_check(std::string text) {
  BindLoadedExports();
  if (!g_index_query_calls.check) return kNoWorkspace;
  return g_index_query_calls.check(text.data());  // our own copy: the check may change its letters
}

}  // namespace brev::core
