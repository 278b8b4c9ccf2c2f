/*
 * Runs the agent workers for the host, each call wrapped in Export_Call with the host's message
 * buffer. The exports share the table behind Agents(): activating an agent opens its database and
 * sets the table's active_store, which the save of deletions later loads and rewrites. Agent
 * numbers count from 1, so agent n is agents[n - 1].
 */
#include "engine/api/agent_exports.h"

#include <cstring>

#include "engine/api/document_handles.h"
#include "engine/frame/database_open.h"
#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/instances.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find_state.h"

namespace brev::engine {
namespace {

// Accepts 1 up to the table's size: with 3 agents, 0 and 4 raise an error and give false. The
// lower bound is tested first, so a negative n is never compared as a huge unsigned number.
bool Check_Agent(std::int32_t n) {
  if (n >= 1 && static_cast<std::size_t>(n) <= Agents().agents.size()) return true;
  Raise_Error(kErrorDetailOnly, "Invalid agent number " + std::to_string(n));
  return false;
}

}  // namespace
}  // namespace brev::engine

using namespace brev::engine;

extern "C" void IA_Load(char* message_buffer) { Export_Call(message_buffer, [] { Load_Agent_File(); }); }
extern "C" void IA_Close(char* message_buffer) { Export_Call(message_buffer, [] { Free_Agent_Table(); }); }
extern "C" void IA_Save(char* message_buffer) { Export_Call(message_buffer, [] { Save_Agent_File(); }); }

extern "C" void IA_Edit(int32_t n, const char* command, Agent_Record* record, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (record == nullptr || command == nullptr) return;
    // Only the low 16 bits of n count, so 65537 edits as 1, and only the command's first
    // character, upper-cased. The cast to unsigned char keeps toupper defined for bytes above 127.
    Edit_Agent(static_cast<int16_t>(n & 0xFFFF), static_cast<char>(std::toupper(static_cast<unsigned char>(command[0]))),
               *record);
  });
}

extern "C" void IA_Count(int16_t* count, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (count) *count = static_cast<int16_t>(Agents().agents.size());
  });
}

extern "C" int16_t IA_Evaluate(int16_t n, char* message_buffer) {
  int16_t result = 0;
  Export_Call(message_buffer, [&] { result = Evaluate_Agents(n); });
  return result;
}

extern "C" int16_t IA_Store_Size(int32_t n, char* message_buffer) {
  int16_t size = 0;
  Export_Call(message_buffer, [&] {
    if (Check_Agent(n)) size = Agent_Store_Size(n);
  });
  return size;
}

extern "C" int16_t IA_Activate(int16_t n, int32_t window, QRB_Record* summary, char* db_list, char* message_buffer) {
  int16_t result = 0;
  Export_Call(message_buffer, [&] {
    if (!Check_Agent(n)) return;
    const std::string db = AGENT_TEXT(Agents().agents[static_cast<std::size_t>(n - 1)], db);
    Open_Database_Worker(db, false);
    Copy_Host_Text(db_list, db);
    // The host already has the database name here, but after an abort active_store and the busy
    // window stay as they were and the result is 0.
    if (Aborted()) return;
    Agents().active_store = Agent_Store_Path(n);
    State().busy_window = window;
    result = Activate_Agent(n);
    if (summary) *summary = Rlist_Summary(Find().current_result);
  });
  return result;
}

extern "C" void IA_Save_Store_With_Dels(char* message_buffer) {
  Export_Call(message_buffer, [] {
    const Agent_Table& table = Agents();
    if (table.deletions.empty() || table.active_store.empty()) return;
    const std::vector<Agent_Store_Item> items = Load_Agent_Store(table.active_store);
    // A load that aborted must not be saved, or it would overwrite the store with an incomplete
    // list.
    if (!Aborted()) Save_Agent_Store(table.active_store, items);
  });
}

// Mode 2 only asks whether found document n is listed and returns 1 or 0; another mode updates the
// list and returns 0.
extern "C" int16_t IA_ListForDel(int32_t n, int16_t mode, char* message_buffer) {
  int16_t listed = 0;
  Export_Call(message_buffer, [&] {
    if (n < 1 || n > Found_Document_Count()) {
      Raise_Error(kErrorDetailOnly, "Invalid document number " + std::to_string(n));
      return;
    }
    const std::string name = Get_Found_Document_Entry(n, true).name;
    if (mode == 2) listed = Find_Store_Deletion(name) ? 1 : 0;
    else Update_Store_Deletion_List(name, mode);
  });
  return listed;
}

extern "C" void IA_Get_Next_Due_Agent(int16_t* n, double* due, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (n == nullptr || due == nullptr) return;
    Next_Due_Agent(*n, *due);
  });
}
