// The instance exports: Init_Instance, Switch_Instance, Close_Instance,
// Get_Cursor_Handle and Interrupt_Processing.
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/api/browse_exports.h"
#include "engine/api/find_exports.h"
#include "engine/frame/audit.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/index_config.h"
#include "engine/frame/instances.h"
#include "engine/frame/international.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/vm_pages.h"
#include "engine/query/browse/result_restrictions.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/stores/agents.h"
#include "engine/query/stores/saved_criteria.h"
#include "engine/readers/formats/outside_converters.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/sources/act_source.h"
#include "engine/readers/sources/dms_source.h"
#include "engine/readers/sources/external_module.h"
#include "engine/readers/sources/mail_store_source.h"
#include "engine/readers/sources/notes_source.h"
#include "engine/readers/sources/pdf_module.h"
#include "engine/readers/sources/sql_source.h"
#include "engine/readers/sources/web_fetch.h"
#include "engine/readers/viewer/document_viewer.h"

namespace brev::engine {

namespace {

constexpr char kEngineVersion[] = "6.03";
constexpr int16_t kIndexFormat = 1364;

using Guard = std::lock_guard<std::recursive_mutex>;

// Cursor handles are tokens of this process: one per instance that loads it.
int32_t Load_Wait_Cursor() {
  // Starts above 0 because a wait_cursor of 0 means that none is loaded yet.
  static std::atomic<int32_t> next{0x1001};
  return next++;
}

// The running instance is saved before the other is loaded over it; instance 0 stands for none and
// is not saved. The current number changes just when the load succeeds.
void Switch_To(int16_t n) {
  if (n == Current_Instance()) return;
  if (Current_Instance() != 0) Save_Instance(Current_Instance());
  if (Load_Instance(n)) Set_Current_Instance_Number(n);
}

// Reads the engine's settings file first and the local TARQ.SET second. The name comparison keeps
// one file from being read twice when both names lead to it. A missing file is skipped without an
// error.
void Read_Instance_Settings() {
  const std::string engine_file = Instance_Settings_File();
  if (File_Exists(engine_file)) Read_Settings_File(engine_file);
  const std::string local_file = Expand_File_Name("TARQ.SET");
  if (!Same_File_Name(local_file, engine_file) && File_Exists(local_file)) Read_Settings_File(local_file);
}

// Ends the work of the current instance: its find, database, documents,
// stores and loaded modules, in the order the modules depend on each other.
void Release_Instance(bool check_pages) {
  Close_Find_Worker();
  Close_Database_Worker();
  Free_Store_Deletion_List();
  Free_Agent_Table();
  for (int16_t slot = 1; slot <= kDocumentSlots; ++slot) {
    if (Is_Document_Slot_Open(slot)) Close_Document_Worker(slot);
  }
  Free_Base_Document_Context();
  Free_SCT_Tree();
  Free_Synonym_Store();
  // This check must stay behind the releases above: blocks still held by the find, the database or
  // a document would otherwise be counted as left over.
  if (check_pages && Vm_Blocks_In_Use() != 0) Raise_Internal_Error("HrVm-01");
  if (check_pages && Settings().audit.starts) Write_Audit("STOP\"");
  Unload_External_Access_Module();
  Unload_PDF_Module();
  Unload_Mail_Store_Module();
  Unload_DMS_Module();
  Unload_HTTP_Fetch_Module();
  Unload_Flash_Converter();
  Close_Viewer();
  Unload_Authorisation_Module();
  EngineState& state = State();
  // Close_Instance decides by this flag whether it has an open instance to close.
  state.instance_open = false;
  state.wait_cursor = 0;
  Unload_SQL_Bridge();
  Unload_Lotus_Notes_Bridge();
  Unload_ACT_Object();
  State().host_block.clear();
  // clear() keeps the capacity, so the memory itself is given back by this request.
  State().host_block.shrink_to_fit();
  State().host_window = 0;
}

}  // namespace

}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Switch_Instance(int16_t instance_number, char* message_buffer) {
  ExportCall call(message_buffer);
  Switch_To(instance_number);
}

// Sets up a new instance and makes it current. The order matters: the old instance is parked, the
// folder stored, a slot allocated, then tables, modules and settings follow. info and
// instance_number may be null.
extern "C" void Init_Instance(int32_t host_window, const char* engine_folder, TInstanceInfo* info,
                              int16_t* instance_number, char* message_buffer) {
  Guard guard(Engine_Lock());
  // Stays 0 for the host if the call does not get as far as a slot.
  if (instance_number != nullptr) *instance_number = 0;
  // Saves the state of the instance in use before the lines below write to State().
  Switch_Instance(0, message_buffer);

  std::string folder = PChar_To_Text(engine_folder);
  // Other code appends names straight to the folder, so "C:\TARQ" is stored as "C:\TARQ\". An
  // empty folder stays empty.
  if (!folder.empty() && folder.back() != '\\') Append_Char(folder, '\\');
  State().engine_folder = folder;

  if (info != nullptr) {
    std::memset(info->version, 0, sizeof info->version);
    // Copies the characters without their terminator; the memset before it supplies the zeros
    // behind them.
    std::memcpy(info->version, kEngineVersion, sizeof kEngineVersion - 1);
    info->index_format = kIndexFormat;
  }

  Allocate_Instance();
  Begin_Export_Call();
  const int16_t number = Current_Instance();
  // Handed out before the set-up steps, so the host has the number even when one of them raises an
  // error.
  if (instance_number != nullptr) *instance_number = number;
  EngineState& state = State();
  state.instance_number = number;
  state.host_window = host_window;
  Host_Message_Block();
  Init_International();
  Init_Code_Pages();
  Vm_Init_Table();
  // Stays unset when an earlier step raised an error; Close_Instance then takes its branch for a
  // failed start. The steps below run in either case.
  if (!Aborted()) State().instance_open = true;

  Init_Document_Slots();
  Bind_External_Access_Module(kDefaultAccessModule);
  if (State().wait_cursor == 0) State().wait_cursor = Load_Wait_Cursor();

  // Has to precede the audit line, since the settings decide whether starts are audited.
  Read_Instance_Settings();
  if (Settings().audit.starts) Write_Audit("START\"");
  End_Export_Call(message_buffer);
}

extern "C" void Close_Instance(char* message_buffer) {
  Guard guard(Engine_Lock());
  Begin_Export_Call();
  if (!State().instance_open) {
    // An instance whose start failed still holds its slot: give it back,
    // without writing the caller's buffer.
    if (Current_Instance() != 0) {
      Release_Instance(false);
      Free_Instance();
    }
    return;
  }
  Release_Instance(true);
  // The message is delivered before Free_Instance gives up the slot, while the instance that holds
  // it still exists.
  End_Export_Call(message_buffer);
  Free_Instance();
}

extern "C" int16_t Get_Cursor_Handle(char* message_buffer) {
  ExportCall call(message_buffer);
  // The host gets the low 16 bits of the token: 0x1001 arrives as 4097.
  return static_cast<int16_t>(State().wait_cursor & 0xFFFF);
}

extern "C" void Interrupt_Processing(char* message_buffer) {
  ExportCall call(message_buffer);
  // Stops nothing by itself; it leaves the interrupted error behind.
  Raise_Error(kErrorInterrupted, "Processing Interrupted");
}
