// Puts the reader frame in place when the library loads: the readers of
// this folder join the format table, and the frame's calls into the readers
// (document slots, document paths) reach this folder's operations.
#include "engine/frame/neighbours.h"
#include "engine/readers/containers/chm_pages.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/formats/format_readers.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"

namespace brev::engine {
namespace {

bool Install_Reader_Frame() {
  Register_Text_Readers();
  Register_Format_Readers();
  Install_Zip_Members();
  Install_Mail_Documents();
  Install_CHM_Pages();
  NeighbourServices& n = Neighbours();
  n.Init_Document_Slots = Init_Document_Slots;
  n.Free_Base_Document_Context = Free_Base_Document_Context;
  n.Is_Document_Slot_Open = [](int32_t slot) { return Is_Document_Slot_Open(slot); };
  n.Make_Document_Path = [](const std::string& name) { return Make_Document_Path(name, Reader().format); };
  n.Current_Document_Format = [] { return Reader().format; };
  return true;
}

[[maybe_unused]] const bool installed = Install_Reader_Frame();

}  // namespace
}  // namespace brev::engine
