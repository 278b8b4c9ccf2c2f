// The engine calls the viewer side of the module uses, bound by
// Ext_Initialize from the engine's own module; null when missing.
#pragma once

namespace brev::pdfmodule {

struct Engine_Entry_Points {
  void* Tarq_Multiplex = nullptr;
  void* Get_EAM_Context_Info_For_Hit = nullptr;
  void* Get_Hit_Pointer = nullptr;
};

const Engine_Entry_Points& Engine();
void Bind_Engine_Entry_Points(void* engine_module);

}  // namespace brev::pdfmodule
