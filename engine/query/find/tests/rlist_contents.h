// Reference lists as the tests build and compare them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/query/find/rlist.h"

namespace brev::engine {

// The live references of a list, first to last.
inline std::vector<Hit_Reference> Items(const Rlist& list) {
  std::vector<Hit_Reference> out;
  for (std::int32_t n = 1; n <= list.Live_Count(); ++n) out.push_back(list.At(n));
  return out;
}

// A list holding the references in the order given.
inline Rlist List_Of(const std::vector<Hit_Reference>& references) {
  Rlist list;
  for (const Hit_Reference& r : references) list.Push(r);
  return list;
}

}  // namespace brev::engine
