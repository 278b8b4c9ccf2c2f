// The host's function tables and its one state.
#include <cstring>

#include "host_state.h"
#include "table_fill.h"

namespace brev::pdfviewer {
namespace {

// The vector is sized before fill runs, and Set_Entry writes with at(), so an entry number not
// below count throws rather than growing the storage. The HostTable points straight into entries,
// so the vector must not be resized afterwards, and a copied Table would still point at the
// storage of the one it was copied from.
struct Table {
  explicit Table(std::uint32_t count, void (*fill)(std::vector<void*>&)) : entries(count, nullptr) {
    if (fill) fill(entries);
    table = abi::HostTable{abi::kTableVersion, count, entries.data()};
  }
  std::vector<void*> entries;
  abi::HostTable table;
};

// The tables the plug-ins may ask for by name. "AcroSupport", "Cos" and "Win"
// exist but offer no entries: no plug-in of this system calls them.
const Table& Named_Table(const char* name) {
  // Built on the first call and kept until exit, so the pointers handed to plug-ins stay valid
  // while they run.
  static const Table pdmodel(abi::pdmodel::kEntryCount, Fill_PdModel_Table);
  static const Table acroview(abi::acroview::kEntryCount, Fill_AcroView_Table);
  static const Table empty(0, nullptr);
  // A separate object from empty although both hold no entries: Table_By_Name compares addresses
  // to tell a known name without entries from an unknown one.
  static const Table none(0, nullptr);
  if (std::strcmp(name, "PDModel") == 0) return pdmodel;
  if (std::strcmp(name, "AcroView") == 0) return acroview;
  for (const char* plain : {"AcroSupport", "Cos", "Win"})
    if (std::strcmp(name, plain) == 0) return empty;
  return none;
}

}  // namespace

HostState& State() {
  static HostState state;
  return state;
}

const abi::HostTable* Core_Table() {
  static const Table core(abi::core::kEntryCount, Fill_Core_Table);
  return &core.table;
}

const abi::HostTable* Table_By_Name(const char* name, std::uint32_t version) {
  if (!name || version != abi::kTableVersion) return nullptr;
  const Table& table = Named_Table(name);
  if (&table == &Named_Table("")) return nullptr;
  return &table.table;
}

void Raise_On_Next_Call(const std::string& table, std::uint32_t entry, std::int32_t code) {
  // A name other than "core" and "PDModel" counts as AcroView.
  const TableId id = table == "core" ? TableId::Core : table == "PDModel" ? TableId::PdModel : TableId::AcroView;
  Script_Raise(id, entry, code);
}

ViewerDocument* Document_Of(abi::Handle document) { return Find_Handle<ViewerDocument>(document); }

ViewerDocument* Document_Of_Pdf(abi::Handle pdf) {
  // The satellite leads back to its document; its handle is removed in the document's destructor,
  // so owner is not followed after a close.
  const PdfDocument* found = Find_Handle<PdfDocument>(pdf);
  return found ? found->owner : nullptr;
}

ViewerDocument* Document_Of_View(abi::Handle view) {
  const PageView* found = Find_Handle<PageView>(view);
  return found ? found->owner : nullptr;
}

}  // namespace brev::pdfviewer
