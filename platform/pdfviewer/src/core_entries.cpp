// Core table: exception frames, atoms and callbacks.
#include <algorithm>

#include "host_state.h"
#include "table_fill.h"

namespace brev::pdfviewer {
namespace {

void PushFrame(abi::ExceptionFrame* frame, abi::RestoreProc restore) { Push_Frame(frame, restore); }
void PopFrame() { Pop_Frame(); }
std::int32_t ErrorCode() { return Handled_Error(); }

// 0 stands for no name, as real atoms start at 1.
abi::Atom NameToAtom(const char* name) {
  if (!name) return 0;
  return Atom_Of(name);
}

// The checks come before the allocation, so a raise leaves nothing behind. The handle table holds
// a bare pointer while State().callbacks owns the object; growth of that vector moves only the
// unique_ptr, so the pointer stays good.
abi::Handle MakeCallback(abi::Handle extension, void* procedure) {
  if (!Find_Handle<Extension>(extension) || !procedure) return Fail<abi::Handle>(kErrorBadHandle);
  auto callback = std::make_unique<Callback>();
  callback->extension = extension;
  callback->procedure = procedure;
  const abi::Handle handle = Add_Handle(callback.get());
  callback->handle = handle;
  State().callbacks.push_back(std::move(callback));
  return handle;
}

void DestroyCallback(abi::Handle callback) {
  if (!Find_Handle<Callback>(callback)) return Fail_Void(kErrorBadHandle);
  Destroy_Callback(callback);
}

}  // namespace

// Atoms are numbered by the size of the map, so names must never be erased from it: with atoms 1,
// 2 and 3, dropping one would give the next new name 3 again.
abi::Atom Atom_Of(const std::string& name) {
  auto& atoms = State().atoms;
  auto found = atoms.find(name);
  if (found != atoms.end()) return found->second;
  const abi::Atom atom = static_cast<abi::Atom>(atoms.size() + 1);
  atoms.emplace(name, atom);
  return atom;
}

void* Callback_Procedure(abi::Handle callback) {
  const Callback* found = Find_Handle<Callback>(callback);
  return found ? found->procedure : nullptr;
}

// Registrations and menu items let go of the callback first, then the handle goes, and the object
// is freed last, so no lookup can reach freed memory.
void Destroy_Callback(abi::Handle callback) {
  HostState& state = State();
  std::erase_if(state.notifications, [&](const NotificationRegistration& r) { return r.callback == callback; });
  for (const auto& menu : state.menu_bar.menus)
    for (MenuItem* item : menu->items)
      if (item->callback == callback) item->callback = 0;
  Handles().Remove(callback);
  std::erase_if(state.callbacks, [&](const std::unique_ptr<Callback>& c) { return c->handle == callback; });
}

// A registration dropped during the walk is still in the copy, but its destroyed callback no
// longer resolves to a procedure and is passed over. One added during the walk waits for the next
// notification.
void Notify(std::int32_t notification, abi::Handle document, std::int32_t error) {
  // A callback may register or drop others: walk a copy.
  const std::vector<NotificationRegistration> registrations = State().notifications;
  for (const NotificationRegistration& r : registrations) {
    if (r.notification != notification) continue;
    if (auto procedure = reinterpret_cast<abi::NotificationProc>(Callback_Procedure(r.callback)))
      procedure(document, error, r.client);
  }
}

void Fill_Core_Table(std::vector<void*>& entries) {
  Set_Entry<abi::core::PushFrame>(entries, PushFrame);
  Set_Entry<abi::core::PopFrame>(entries, PopFrame);
  Set_Entry<abi::core::ErrorCode>(entries, ErrorCode);
  Set_Entry<abi::core::NameToAtom>(entries, NameToAtom);
  Set_Entry<abi::core::MakeCallback>(entries, MakeCallback);
  Set_Entry<abi::core::DestroyCallback>(entries, DestroyCallback);
}

}  // namespace brev::pdfviewer
