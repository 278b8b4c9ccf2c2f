// A fake engine that the test program exports under the engine's names
// (Tarq_Multiplex codes 45 and 125, Get_EAM_Context_Info_For_Hit,
// Get_Hit_Pointer): one document, kDocument, with the hits below. The module
// binds it with Bind_Engine_Entry_Points(dlopen(nullptr, RTLD_NOW)).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fake_engine {

struct Fake_Hit {
  std::int32_t page;  // in the engine's numbering
  std::int32_t offset;
  std::uint16_t paragraph;
  std::uint16_t word;
};

inline constexpr std::int16_t kDocument = 30;
extern std::vector<Fake_Hit> hits;
extern std::string path;
extern int context_calls;
extern bool file_name_indexing;

}  // namespace fake_engine
