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

std::mutex g_mutex;
std::vector<TPluggableProtocol*>& Components() {
  static std::vector<TPluggableProtocol*> components;
  return components;
}

}  // namespace

void AddComponent(TPluggableProtocol* component) {
  std::lock_guard lock(g_mutex);
  Components().push_back(component);
}

void RemoveComponent(TPluggableProtocol* component) {
  std::lock_guard lock(g_mutex);
  std::erase(Components(), component);
}

TPluggableProtocol* FindComponent(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  std::lock_guard lock(g_mutex);
  for (TPluggableProtocol* component : Components()) {
    if (viewerlink::EqualsIgnoreCase(component->Protocol(), scheme)) return component;
  }
  return nullptr;
}

IClassFactory* ClassFactory() {
  static ProtocolClassFactory factory;
  return &factory;
}

int ComponentCount() {
  std::lock_guard lock(g_mutex);
  return static_cast<int>(Components().size());
}

}  // namespace brev::pdfmodule::protocol_manager
