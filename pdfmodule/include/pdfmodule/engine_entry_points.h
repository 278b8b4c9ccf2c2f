// The engine calls the viewer side of the module uses, bound by
// Ext_Initialize from the engine's own module; null when missing. Each takes
// the engine's 240-byte message buffer, non-empty after an error.
#pragma once

#include <cstdint>

namespace brev::pdfmodule {

using Tarq_Multiplex_Function = void (*)(std::int16_t code, std::intptr_t* p1, std::intptr_t* p2, char* message);
// context: page, page offset, the reader's third value.
using Get_EAM_Context_Info_For_Hit_Function = void (*)(std::int32_t document, std::int32_t n, std::int32_t* context,
                                                       char* message);
// reference: 8 bytes, the document number, then the 16-bit paragraph and word numbers.
using Get_Hit_Pointer_Function = void (*)(std::int32_t n, std::int32_t* reference, char* message);

struct Engine_Entry_Points {
  Tarq_Multiplex_Function Tarq_Multiplex = nullptr;
  Get_EAM_Context_Info_For_Hit_Function Get_EAM_Context_Info_For_Hit = nullptr;
  Get_Hit_Pointer_Function Get_Hit_Pointer = nullptr;
};

inline constexpr int kEngineMessageSize = 240;

const Engine_Entry_Points& Engine();
void Bind_Engine_Entry_Points(void* engine_module);

}  // namespace brev::pdfmodule
