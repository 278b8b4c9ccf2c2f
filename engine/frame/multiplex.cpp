// The multiplex table and the codes whose work lies in the frame and the
// index store. Codes of the readers, indexing and query register their own.
#include "engine/frame/multiplex.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/frame/database_open.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/instances.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/vm_pages.h"

namespace brev::engine {
namespace {

// A static inside the function exists from its first use, so a registration does not depend on the
// order in which units are initialised. Entries start as empty functions, which Run_Multiplex_Code
// skips.
std::array<MultiplexHandler, kMultiplexCodes>& Multiplex_Table() {
  static std::array<MultiplexHandler, kMultiplexCodes> table;
  return table;
}

// A null cell counts as off, and any value but 0 as on, so 1 and -1 mean the same.
bool Flag(const intptr_t* cell) { return cell != nullptr && *cell != 0; }

std::string TextAt(const intptr_t* cell) {
  if (cell == nullptr || *cell == 0) return {};
  return std::string(Cut_Short(reinterpret_cast<const char*>(*cell)));
}

// The cell carries the buffer's address but no size: the caller provides room for the text and its
// closing zero, 8 bytes for "C:\IDX\". A null cell or address writes nothing.
void CopyText(const intptr_t* cell, const std::string& text) {
  if (cell == nullptr || *cell == 0) return;
  char* out = reinterpret_cast<char*>(*cell);
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

// The value is widened with its sign, so -1 fills the whole pointer-wide cell.
void Put(intptr_t* cell, std::int32_t value) {
  if (cell != nullptr) *cell = value;
}

// Null unless a database is open and its block pool exists; the codes below then answer 0. The
// order matters, as the store is looked at only once database_open is true.
IndexStore* OpenStore() {
  DatabaseState& db = Database();
  return db.database_open && db.store->blocks.PoolExists() ? &*db.store : nullptr;
}

}  // namespace

void Register_Store_Multiplex_Codes() {
  Register_Multiplex_Code(2, [](intptr_t* p1, intptr_t*) { Database().version_check_off = Flag(p1); });
  // Without p1 the old value stays, unlike the flag codes, where a missing cell switches the
  // option off.
  Register_Multiplex_Code(4, [](intptr_t* p1, intptr_t*) {
    if (p1) State().window_message = static_cast<std::uint32_t>(*p1);
  });
  // With no database open an empty string is still written, so the caller's buffer always ends up
  // terminated when it gave one.
  Register_Multiplex_Code(6, [](intptr_t* p1, intptr_t*) {
    CopyText(p1, Database().database_open ? Database().database_folder : std::string());
  });
  // The two texts are joined by a blank and cut to 80 characters; when both are missing the user
  // id is a single blank.
  Register_Multiplex_Code(8, [](intptr_t* p1, intptr_t* p2) {
    std::string user = TextAt(p1) + " " + TextAt(p2);
    if (user.size() > 80) user.resize(80);
    Settings().audit.user_id = user;
  });
  Register_Multiplex_Code(9, [](intptr_t* p1, intptr_t*) { Put(p1, Vm_Blocks_In_Use()); });
  Register_Multiplex_Code(10, [](intptr_t* p1, intptr_t*) { State().message_boxes = Flag(p1); });
  Register_Multiplex_Code(11, [](intptr_t* p1, intptr_t*) { Database().load_sql_rules = Flag(p1); });
  // p1 holds the document number itself, while p2 holds the address of a buffer with room for a
  // whole TDocumentRecord. The record starts zeroed, so fields the read does not fill reach the
  // caller as zeros.
  Register_Multiplex_Code(15, [](intptr_t* p1, intptr_t* p2) {
    if (!p1 || !p2 || *p2 == 0) return;
    TDocumentRecord record{};
    Read_Document_Record(record, static_cast<std::int32_t>(*p1));
    std::memcpy(reinterpret_cast<void*>(*p2), &record, sizeof record);
  });
  Register_Multiplex_Code(20, [](intptr_t* p1, intptr_t* p2) {
    IndexStore* store = OpenStore();
    Put(p1, store ? store->blocks.Header().document_count : 0);
    Put(p2, store ? store->blocks.Header().indexed_words : 0);
  });
  // Hands out the address of the store's own header, not a copy, so the caller may use it only
  // while the store keeps that header.
  Register_Multiplex_Code(22, [](intptr_t* p1, intptr_t*) {
    IndexStore* store = OpenStore();
    if (p1) *p1 = store ? reinterpret_cast<intptr_t>(&store->blocks.Header()) : 0;
  });
  Register_Multiplex_Code(24, [](intptr_t* p1, intptr_t* p2) {
    IndexStore* store = OpenStore();
    Put(p1, store ? store->blocks.Header().language : 0);
    Put(p2, store ? store->blocks.Header().code_page : 0);
  });
  Register_Multiplex_Code(27, [](intptr_t* p1, intptr_t*) { Database().recount_links = Flag(p1); });
  Register_Multiplex_Code(34, [](intptr_t* p1, intptr_t*) { State().fatal_time_stamp = Flag(p1); });
  // A null p1 and a 0 in the cell both remove the callback.
  Register_Multiplex_Code(36, [](intptr_t* p1, intptr_t*) {
    State().error_callback = p1 ? reinterpret_cast<ErrorCallback>(*p1) : nullptr;
  });
  Register_Multiplex_Code(40, [](intptr_t* p1, intptr_t*) { Put(p1, Current_Instance()); });
  Register_Multiplex_Code(42, [](intptr_t* p1, intptr_t*) { Database().skip_failing_links = Flag(p1); });
  Register_Multiplex_Code(104, [](intptr_t*, intptr_t* p2) { Put(p2, 0); });
  Register_Multiplex_Code(110, [](intptr_t* p1, intptr_t*) {
    if (p1) Config().close_every_docs_reset = static_cast<std::int32_t>(*p1);
  });
  Register_Multiplex_Code(112, [](intptr_t* p1, intptr_t*) {
    if (p1) Database().host_value = static_cast<std::int32_t>(*p1);
  });
  Register_Multiplex_Code(113, [](intptr_t* p1, intptr_t*) { Put(p1, Database().host_value); });
  Register_Multiplex_Code(120, [](intptr_t*, intptr_t*) { Reopen_Index_Files(); });
  // True is answered as -1, not 1, so callers should test for nonzero.
  Register_Multiplex_Code(125, [](intptr_t* p1, intptr_t*) {
    IndexStore* store = OpenStore();
    Put(p1, store && store->blocks.Header().file_name_indexing ? -1 : 0);
  });
}

// Counted apart from the table, because a second registration replaces the handler and would leave
// no trace there.
static std::array<int, kMultiplexCodes>& Registrations() {
  static std::array<int, kMultiplexCodes> counts{};
  return counts;
}

// The last handler registered for a code wins; a code outside the table is dropped and not
// counted.
void Register_Multiplex_Code(int code, MultiplexHandler handler) {
  if (code < 0 || code >= kMultiplexCodes) return;
  ++Registrations()[static_cast<std::size_t>(code)];
  Multiplex_Table()[static_cast<std::size_t>(code)] = std::move(handler);
}

int Multiplex_Registrations(int code) {
  return code >= 0 && code < kMultiplexCodes ? Registrations()[static_cast<std::size_t>(code)] : 0;
}

bool Multiplex_Code_Registered(int code) {
  return code >= 0 && code < kMultiplexCodes && static_cast<bool>(Multiplex_Table()[static_cast<std::size_t>(code)]);
}

void Run_Multiplex_Code(int code, intptr_t* p1, intptr_t* p2) {
  if (code < 0 || code >= kMultiplexCodes) return;
  const MultiplexHandler& handler = Multiplex_Table()[static_cast<std::size_t>(code)];
  if (handler) handler(p1, p2);
}

}  // namespace brev::engine
