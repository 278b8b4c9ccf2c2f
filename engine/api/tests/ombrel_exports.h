// Every export of the export table, bound by its name from libombrel.so
// loaded as a host loads it: a test calls the exports as members.
#pragma once

#include <type_traits>

#include "engine/api/exports.h"
#include "ombrel_library.h"

namespace brev::engine::testing {

struct Ombrel_Exports : Ombrel_Library {
  using Ombrel_Library::Ombrel_Library;
#define OMBREL_EXPORT_MEMBER(name, ordinal) \
  decltype(&::name) name = Bind<std::remove_pointer_t<decltype(&::name)>>(#name);
  OMBREL_EXPORT_TABLE(OMBREL_EXPORT_MEMBER)
#undef OMBREL_EXPORT_MEMBER
};

}  // namespace brev::engine::testing
