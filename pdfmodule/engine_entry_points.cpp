/*
 * Holds the one table of engine functions the module calls back into, looked up by name when the
 * engine is bound.
 */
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
  // A name dlsym does not find leaves a null entry, so callers test an entry before using it.
  e.Tarq_Multiplex = reinterpret_cast<Tarq_Multiplex_Function>(dlsym(engine_module, "Tarq_Multiplex"));
  e.Get_EAM_Context_Info_For_Hit = reinterpret_cast<Get_EAM_Context_Info_For_Hit_Function>(
      dlsym(engine_module, "Get_EAM_Context_Info_For_Hit"));
  e.Get_Hit_Pointer = reinterpret_cast<Get_Hit_Pointer_Function>(dlsym(engine_module, "Get_Hit_Pointer"));
}

}  // namespace brev::pdfmodule
