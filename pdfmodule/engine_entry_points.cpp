#include "pdfmodule/engine_entry_points.h"

#include <dlfcn.h>

namespace brev::pdfmodule {
namespace {

Engine_Entry_Points& Entries() {
  static Engine_Entry_Points entries;
  return entries;
}

}  // namespace

const Engine_Entry_Points& Engine() { return Entries(); }

void Bind_Engine_Entry_Points(void* engine_module) {
  Engine_Entry_Points& e = Entries();
  if (engine_module == nullptr) {
    e = {};
    return;
  }
  e.Tarq_Multiplex = dlsym(engine_module, "Tarq_Multiplex");
  e.Get_EAM_Context_Info_For_Hit = dlsym(engine_module, "Get_EAM_Context_Info_For_Hit");
  e.Get_Hit_Pointer = dlsym(engine_module, "Get_Hit_Pointer");
}

}  // namespace brev::pdfmodule
