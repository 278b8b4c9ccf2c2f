// The components of the process and the one class factory the URL moniker
// service makes protocol objects with. The list changes only when components
// are made or destroyed, on the thread of the forms; look-ups from browser
// threads take the same lock.
#include <algorithm>
#include <mutex>
#include <vector>

#include "pdfmodule/pluggable_protocol.h"
#include "protocol_object.h"
#include "viewerlink/viewer_link.h"

namespace brev::pdfmodule::protocol_manager {
namespace {

using namespace urlmoniker;

class ProtocolClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  // Kept for the life of the process: the session may hold it past unload.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The outer object of aggregation is ignored.
  HRESULT CreateInstance(IUnknown*, const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    return NewProtocolObject(iid, object);
  }
  HRESULT LockServer(bool) override { return S_OK; }
};

// Never destroyed: components that the library's other statics hold (the
// viewer windows still open when the library is unloaded) remove themselves
// while those statics are torn down, in an order no one chooses.
struct Registry {
  std::mutex mutex;
  std::vector<TPluggableProtocol*> components;
};

Registry& Components() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

void AddComponent(TPluggableProtocol* component) {
  Registry& registry = Components();
  std::lock_guard lock(registry.mutex);
  registry.components.push_back(component);
}

void RemoveComponent(TPluggableProtocol* component) {
  Registry& registry = Components();
  std::lock_guard lock(registry.mutex);
  std::erase(registry.components, component);
}

TPluggableProtocol* FindComponent(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  Registry& registry = Components();
  std::lock_guard lock(registry.mutex);
  for (TPluggableProtocol* component : registry.components) {
    if (viewerlink::EqualsIgnoreCase(component->Protocol(), scheme)) return component;
  }
  return nullptr;
}

IClassFactory* ClassFactory() {
  static ProtocolClassFactory factory;
  return &factory;
}

int ComponentCount() {
  Registry& registry = Components();
  std::lock_guard lock(registry.mutex);
  return static_cast<int>(registry.components.size());
}

}  // namespace brev::pdfmodule::protocol_manager
