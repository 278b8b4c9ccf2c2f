// The protocol object: started by the browser with a URL, it finds the
// component of the URL's scheme, lets it dispatch the request, keeps the
// response's content and tells the sink about it; the browser then reads.
#include "protocol_object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "pdfmodule/pluggable_protocol.h"

namespace brev::pdfmodule {
namespace {

using namespace urlmoniker;

// The three interface bases share one object and one reference count. Start sets content_, and
// later Read and Seek calls work on it. The object's own sink methods play no part in that, as
// Start reports to the sink it is given.
class TProtocolObject final : public IInternetProtocol, public IInternetProtocolInfo, public IInternetProtocolSink {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown always goes through the IInternetProtocol base: each of the three bases has its own
    // IUnknown part, and COM tells objects apart by that one pointer.
    if (iid == IID_IUnknown || iid == IID_IInternetProtocol || iid == IID_IInternetProtocolRoot) {
      *object = static_cast<IInternetProtocol*>(this);
    } else if (iid == IID_IInternetProtocolInfo) {
      *object = static_cast<IInternetProtocolInfo*>(this);
    } else if (iid == IID_IInternetProtocolSink) {
      *object = static_cast<IInternetProtocolSink*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // Kept in a local because the object may be gone by the return, and another thread may change
    // the counter meanwhile.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Protocol.
  HRESULT Start(const char16_t* url, IInternetProtocolSink* sink, IInternetBindInfo* bind_info, DWORD, uintptr_t)
      override {
    if (url == nullptr || sink == nullptr) return E_INVALIDARG;
    try {
      BINDINFO info{};
      info.cbSize = sizeof info;
      DWORD bind_flags = 0;
      if (bind_info != nullptr) bind_info->GetBindInfo(&bind_flags, &info);
      sink->ReportProgress(BINDSTATUS_CONNECTING, url);
      sink->ReportProgress(BINDSTATUS_SENDINGREQUEST, nullptr);

      TPluggableProtocol* component = protocol_manager::FindComponent(Narrow(url));
      TProtocolRequest request(url, bind_info, sink);
      TProtocolResponse response;
      sink->ReportProgress(BINDSTATUS_CONNECTING, u"TarqTarnwell");
      // An unknown scheme and a request that no action handled give the same answer.
      if (component == nullptr || !component->Dispatch(request, response)) return INET_E_RESOURCE_NOT_FOUND;

      content_ = response.TakeContent();
      int64_t size = content_->Size();
      if (size > 0) {
        // An action may leave the stream at some other position. The rewind has to precede
        // ReportData, since the sink may start reading from within that call.
        content_->Seek(0, STREAM_SEEK_SET);
        sink->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, Widen(response.ContentType).c_str());
        if ((bind_flags & BINDF_NEEDFILE) != 0 && !response.FileName.empty()) {
          sink->ReportProgress(BINDSTATUS_CACHEFILENAMEAVAILABLE, Widen(response.FileName).c_str());
        }
        // ULONG is 32 bits wide, so larger content is reported as 4294967295 bytes.
        auto progress = static_cast<ULONG>(std::min<int64_t>(size, UINT32_MAX));
        sink->ReportData(BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE, progress, progress);
        sink->ReportResult(S_OK, 0, nullptr);
      }
      return S_OK;
    } catch (const std::exception&) {
      // No exception may cross the COM boundary; one thrown while the request is built or
      // dispatched ends here as a plain failure code.
      return E_FAIL;
    }
  }
  HRESULT Continue(const void*) override { return S_OK; }
  HRESULT Abort(HRESULT, DWORD) override { return S_OK; }
  HRESULT Terminate(DWORD) override { return S_OK; }
  HRESULT Suspend() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  HRESULT LockRequest(DWORD) override { return S_OK; }
  HRESULT UnlockRequest() override { return S_OK; }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (content_ == nullptr) return E_FAIL;
    std::size_t n = count == 0 || buffer == nullptr ? 0 : content_->Read(static_cast<char*>(buffer), count);
    if (read != nullptr) *read = static_cast<ULONG>(n);
    // Of 10 bytes read 8 at a time, the first call gives S_OK and 8, the second S_FALSE and 2. The
    // short read tells the caller that the content is used up.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* new_position) override {
    int64_t position = 0;
    // Only the low 32 bits of the move count, taken as signed: 0xFFFFFFFF means one back from the
    // origin. Without content the position is reported as 0.
    if (content_ != nullptr) position = content_->Seek(static_cast<int32_t>(move & 0xFFFFFFFF), origin);
    if (new_position != nullptr) *new_position = static_cast<uint64_t>(position);
    return S_OK;
  }

  // Protocol info.
  HRESULT ParseUrl(const char16_t*, DWORD, DWORD, char16_t*, DWORD, DWORD*, DWORD) override {
    return INET_E_DEFAULT_ACTION;  // no component here parses: the system's own parsing applies
  }
  HRESULT CombineUrl(const char16_t* base, const char16_t* relative, DWORD, char16_t* result, DWORD size,
                     DWORD* needed, DWORD) override {
    if (base == nullptr || relative == nullptr) return INET_E_DEFAULT_ACTION;
    TPluggableProtocol* component = protocol_manager::FindComponent(Narrow(base));
    if (component == nullptr || !component->OnCombineURL) return INET_E_DEFAULT_ACTION;
    std::string combined;
    component->OnCombineURL(*component, Narrow(base), Narrow(relative), combined);
    std::u16string wide = Widen(combined);
    // Counts the terminator: "abc" needs 4. It is set even when the buffer is missing or short, so
    // the caller can learn the size.
    if (needed != nullptr) *needed = static_cast<DWORD>(wide.size() + 1);
    // A size of 0 must not reach the subtraction below, which would wrap; one place is kept for
    // the terminator.
    if (result != nullptr && size > 0) {
      std::size_t n = std::min<std::size_t>(wide.size(), size - 1);
      std::copy_n(wide.data(), n, result);
      result[n] = u'\0';
    }
    // An empty result from the handler leaves the combining to the system.
    return combined.empty() ? INET_E_DEFAULT_ACTION : S_OK;
  }
  HRESULT CompareUrl(const char16_t* url1, const char16_t* url2, DWORD) override {
    if (url1 == nullptr || url2 == nullptr) return INET_E_DEFAULT_ACTION;
    // The first URL alone picks the component, so its handler may be given a second URL of another
    // scheme.
    TPluggableProtocol* component = protocol_manager::FindComponent(Narrow(url1));
    if (component == nullptr || !component->OnCompareURL) return INET_E_DEFAULT_ACTION;
    bool same = false;
    component->OnCompareURL(*component, Narrow(url1), Narrow(url2), same);
    return same ? S_OK : S_FALSE;
  }
  HRESULT QueryInfo(const char16_t*, DWORD option, DWORD, void* buffer, DWORD size, DWORD* needed, DWORD) override {
    if (option != QUERY_CAN_NAVIGATE) return INET_E_QUERYOPTION_UNKNOWN;
    // Set before the buffer is checked, so a caller with a wrong size still learns that 4 bytes
    // are needed.
    if (needed != nullptr) *needed = 4;
    if (buffer == nullptr || size != 4) return S_FALSE;
    const uint32_t can_navigate = 1;
    std::memcpy(buffer, &can_navigate, 4);
    return S_OK;
  }

  // Protocol sink.
  HRESULT Switch(const void*) override { return S_OK; }
  HRESULT ReportProgress(ULONG, const char16_t*) override { return S_OK; }
  HRESULT ReportData(DWORD, ULONG, ULONG) override { return S_OK; }
  HRESULT ReportResult(HRESULT, DWORD, const char16_t*) override { return S_OK; }

 private:
  // Private, so that outside code can end the object only through Release; the count starts at 1
  // for the code that makes it.
  ~TProtocolObject() = default;
  std::atomic<ULONG> references_{1};
  std::unique_ptr<ContentStream> content_;
};

}  // namespace

HRESULT NewProtocolObject(const IID& iid, void** object) {
  // The count is 1 here, 2 after a successful query and 1 again after Release. A failed query
  // leaves it at 1, and Release then deletes the object.
  auto* protocol = new TProtocolObject;
  HRESULT hr = protocol->QueryInterface(iid, object);
  protocol->Release();  // the interface asked for holds it, or it goes
  return hr;
}

}  // namespace brev::pdfmodule
