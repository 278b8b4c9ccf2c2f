// The process's session: its registrations of temporary namespace handlers
// and the memory blocks handed out by handle. Both are guarded by one lock,
// as browsers call from any thread.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "urlmoniker/urlmoniker.h"

namespace brev::urlmoniker {
namespace {

// Folds only A-Z. The sizes are compared first, which also keeps std::equal from reading past the
// end of b.
bool SameScheme(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

// The one object behind both the session interface and the free functions for look-up and memory
// blocks.
class Session final : public IInternetSession {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = iid == IID_IUnknown ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The session lives as long as the process.
  ULONG AddRef() override { return 1; }
  // References aren't counted, so a surplus Release does no harm and QueryInterface needs no
  // AddRef.
  ULONG Release() override { return 1; }

  HRESULT RegisterNameSpace(IClassFactory* factory, const CLSID& clsid, const char16_t* protocol, ULONG,
                            const char16_t* const*, DWORD) override {
    if (factory == nullptr || protocol == nullptr || *protocol == u'\0') return E_INVALIDARG;
    // Taken before the entry can be seen, so that Find never meets a factory the session holds no
    // reference to.
    factory->AddRef();
    std::lock_guard lock(mutex_);
    // Goes to the front because Find takes the first match; older registrations of the scheme stay
    // behind it and answer again once this one is dropped.
    entries_.insert(entries_.begin(), Entry{factory, clsid, protocol});
    return S_OK;
  }

  HRESULT UnregisterNameSpace(IClassFactory* factory, const char16_t* protocol) override {
    if (factory == nullptr || protocol == nullptr) return E_INVALIDARG;
    // Collects the factories so that they are released after the lock is left. A last Release may
    // run the factory's own clean-up, and if that called the session the mutex, which isn't
    // recursive, would deadlock.
    std::vector<IClassFactory*> dropped;
    {
      std::lock_guard lock(mutex_);
      std::erase_if(entries_, [&](const Entry& e) {
        bool match = e.factory == factory && SameScheme(e.scheme, protocol);
        // One element per entry: a factory registered twice for the scheme took two references and
        // gives both back.
        if (match) dropped.push_back(e.factory);
        return match;
      });
    }
    for (IClassFactory* f : dropped) f->Release();
    return dropped.empty() ? S_FALSE : S_OK;
  }

  IClassFactory* Find(std::u16string_view url) {
    // Without a colon find gives npos and the whole text counts as the scheme, so "pdf" is looked
    // up like "pdf:x".
    std::u16string_view scheme = url.substr(0, url.find(u':'));
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
      if (SameScheme(e.scheme, scheme)) {
        // Done under the lock, or another thread could unregister the factory and release its last
        // reference before the caller has one.
        e.factory->AddRef();
        return e.factory;
      }
    }
    return nullptr;
  }

  HGLOBAL Store(std::string bytes) {
    std::lock_guard lock(mutex_);
    // Handles count up from 1, which leaves 0 for "no block"; a freed number isn't given out again
    // before the 32-bit counter wraps.
    HGLOBAL handle = ++last_global_;
    globals_[handle] = std::move(bytes);
    return handle;
  }
  const std::string* Data(HGLOBAL handle) {
    std::lock_guard lock(mutex_);
    auto it = globals_.find(handle);
    // Points into the map. Storing or freeing other blocks doesn't move it, but it dangles once
    // this handle is freed, and the lock no longer covers the caller's reading.
    return it != globals_.end() ? &it->second : nullptr;
  }
  void Free(HGLOBAL handle) {
    std::lock_guard lock(mutex_);
    globals_.erase(handle);
  }

 private:
  struct Entry {
    IClassFactory* factory;
    CLSID clsid;
    std::u16string scheme;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;  // latest first
  std::map<HGLOBAL, std::string> globals_;
  HGLOBAL last_global_ = 0;
};

Session& TheSession() {
  static Session* session = new Session;  // never freed: registrations may outlive static objects
  return *session;
}

}  // namespace

HRESULT CoInternetGetSession(DWORD mode, IInternetSession** session, DWORD reserved) {
  if (session == nullptr) return E_POINTER;
  // Only mode 0 is served; on this error *session is left as it was.
  if (mode != 0 || reserved != 0) return E_INVALIDARG;
  *session = &TheSession();
  return S_OK;
}

IClassFactory* FindNameSpace(std::u16string_view url) { return TheSession().Find(url); }

HGLOBAL GlobalStore(std::string bytes) { return TheSession().Store(std::move(bytes)); }
const std::string* GlobalData(HGLOBAL handle) { return TheSession().Data(handle); }
void GlobalFree(HGLOBAL handle) { TheSession().Free(handle); }

}  // namespace brev::urlmoniker
