// This test program links the index library itself (the index builder the
// fixtures use carries it): the record layer's calls and the searches'
// calls go to that one copy, so a search, its walk and its re-check share
// one result.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "brantel32/brantel32.h"
#include "core/index_query.h"
#include "core/record_layer.h"

namespace brev::results::testing {

// The linked copy's query calls; `check` replaced when given.
inline core::IndexQueryCalls LinkedIndexQueries(std::function<int16_t(char*)> check = nullptr) {
  return {.start = [](int32_t highest) { return ::index_start(highest); },
          .next = [](int32_t* record) { return ::index_next(record); },
          .check = check ? std::move(check) : [](char* text) { return ::index_check(text); }};
}

inline void BindLinkedIndexLibrary() {
  core::SetIndexLibrary({.open = [](FileControlBlock* m, FileControlBlock* w, FileControlBlock* t) {
                           return ::index_open(m, w, t);
                         },
                         .close = [] { return ::index_close(); }});
  core::SetIndexQueryCalls(LinkedIndexQueries());
}

inline void UnbindLinkedIndexLibrary() {
  core::SetIndexQueryCalls({});
  core::SetIndexLibrary({});
}

}  // namespace brev::results::testing
