// The URL moniker service of the process: its session, where a process
// registers temporary handlers of URL schemes (a class factory per scheme),
// and the interfaces a browser and a pluggable protocol speak to each other.
//
// A browser asks the session for the handler of a URL's scheme, makes a
// protocol object with the factory, starts it with its sink and bind
// information, and reads the data the sink is told of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "urlmoniker/com.h"

namespace brev::urlmoniker {

inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005);
inline constexpr HRESULT INET_E_DEFAULT_ACTION = static_cast<HRESULT>(0x800C0011);
inline constexpr HRESULT INET_E_QUERYOPTION_UNKNOWN = static_cast<HRESULT>(0x800C0013);

// Bind flags (BINDF).
inline constexpr DWORD BINDF_ASYNCHRONOUS = 0x1;
inline constexpr DWORD BINDF_ASYNCSTORAGE = 0x2;
inline constexpr DWORD BINDF_NOPROGRESSIVERENDERING = 0x4;
inline constexpr DWORD BINDF_OFFLINEOPERATION = 0x8;
inline constexpr DWORD BINDF_GETNEWESTVERSION = 0x10;
inline constexpr DWORD BINDF_NOWRITECACHE = 0x20;
inline constexpr DWORD BINDF_NEEDFILE = 0x40;
inline constexpr DWORD BINDF_PULLDATA = 0x80;

// Bind verbs.
inline constexpr DWORD BINDVERB_GET = 0;
inline constexpr DWORD BINDVERB_POST = 1;
inline constexpr DWORD BINDVERB_PUT = 2;
inline constexpr DWORD BINDVERB_CUSTOM = 3;

// Progress the protocol reports (BINDSTATUS).
inline constexpr ULONG BINDSTATUS_FINDINGRESOURCE = 1;
inline constexpr ULONG BINDSTATUS_CONNECTING = 2;
inline constexpr ULONG BINDSTATUS_SENDINGREQUEST = 11;
inline constexpr ULONG BINDSTATUS_MIMETYPEAVAILABLE = 13;
inline constexpr ULONG BINDSTATUS_CACHEFILENAMEAVAILABLE = 14;

// How data arrive (BSCF).
inline constexpr DWORD BSCF_FIRSTDATANOTIFICATION = 0x1;
inline constexpr DWORD BSCF_INTERMEDIATEDATANOTIFICATION = 0x2;
inline constexpr DWORD BSCF_LASTDATANOTIFICATION = 0x4;
inline constexpr DWORD BSCF_DATAFULLYAVAILABLE = 0x8;
inline constexpr DWORD BSCF_AVAILABLEDATASIZEUNKNOWN = 0x10;

// Bind strings by kind (BINDSTRING).
inline constexpr ULONG BINDSTRING_HEADERS = 1;
inline constexpr ULONG BINDSTRING_ACCEPT_MIMES = 2;
inline constexpr ULONG BINDSTRING_USER_AGENT = 10;
inline constexpr ULONG BINDSTRING_POST_DATA_MIME = 13;
inline constexpr ULONG BINDSTRING_URL = 14;

inline constexpr DWORD QUERY_CAN_NAVIGATE = 7;
inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// Memory blocks handed between browser and protocol by handle (the posted
// data of a request); a handle names a block until it is freed.
using HGLOBAL = uint32_t;
HGLOBAL GlobalStore(std::string bytes);
// nullptr for 0 or a freed or unknown handle.
const std::string* GlobalData(HGLOBAL handle);
void GlobalFree(HGLOBAL handle);

struct [[gnu::packed]] STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  HGLOBAL hGlobal = 0;
  uint32_t pUnkForRelease = 0;
};
struct [[gnu::packed]] SECURITY_ATTRIBUTES {
  DWORD nLength = 0;
  uint32_t lpSecurityDescriptor = 0;
  int32_t bInheritHandle = 0;
};
// Addresses in the record are 32-bit cells that carry handles or 0: the
// record keeps the size that the browser and the protocols check. Every
// field lies at its natural place, so the record is not packed (its IID, a
// type with initialisers, could not be).
struct BINDINFO {
  ULONG cbSize = 0;
  uint32_t szExtraInfo = 0;
  STGMEDIUM stgmedData;
  DWORD grfBindInfoF = 0;
  DWORD dwBindVerb = BINDVERB_GET;
  uint32_t szCustomVerb = 0;
  DWORD cbstgmedData = 0;
  DWORD dwOptions = 0;
  DWORD dwOptionsFlags = 0;
  DWORD dwCodePage = 0;
  SECURITY_ATTRIBUTES securityAttributes;
  IID iid;
  uint32_t pUnk = 0;
  DWORD dwReserved = 0;
};
static_assert(sizeof(STGMEDIUM) == 12 && sizeof(SECURITY_ATTRIBUTES) == 12);
static_assert(sizeof(BINDINFO) == 84);
static_assert(offsetof(BINDINFO, stgmedData) == 8 && offsetof(BINDINFO, securityAttributes) == 48);
static_assert(offsetof(BINDINFO, grfBindInfoF) == 20 && offsetof(BINDINFO, dwCodePage) == 44 &&
              offsetof(BINDINFO, iid) == 60 && offsetof(BINDINFO, dwReserved) == 80);

struct IInternetBindInfo : IUnknown {
  // The browser fills the flags and the record, whose cbSize the caller set.
  virtual HRESULT GetBindInfo(DWORD* bind_flags, BINDINFO* bind_info) = 0;
  // The texts of a kind (at most `count`), as the browser holds them.
  virtual HRESULT GetBindString(ULONG kind, std::u16string* strings, ULONG count, ULONG* fetched) = 0;

 protected:
  ~IInternetBindInfo() = default;
};

struct IInternetProtocolSink : IUnknown {
  virtual HRESULT Switch(const void* data) = 0;
  virtual HRESULT ReportProgress(ULONG status, const char16_t* text) = 0;
  virtual HRESULT ReportData(DWORD bscf, ULONG progress, ULONG progress_max) = 0;
  virtual HRESULT ReportResult(HRESULT result, DWORD error, const char16_t* text) = 0;

 protected:
  ~IInternetProtocolSink() = default;
};

struct IInternetProtocolRoot : IUnknown {
  virtual HRESULT Start(const char16_t* url, IInternetProtocolSink* sink, IInternetBindInfo* bind_info, DWORD flags,
                        uintptr_t reserved) = 0;
  virtual HRESULT Continue(const void* data) = 0;
  virtual HRESULT Abort(HRESULT reason, DWORD options) = 0;
  virtual HRESULT Terminate(DWORD options) = 0;
  virtual HRESULT Suspend() = 0;
  virtual HRESULT Resume() = 0;

 protected:
  ~IInternetProtocolRoot() = default;
};

struct IInternetProtocol : IInternetProtocolRoot {
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* new_position) = 0;
  virtual HRESULT LockRequest(DWORD options) = 0;
  virtual HRESULT UnlockRequest() = 0;

 protected:
  ~IInternetProtocol() = default;
};

struct IInternetProtocolInfo : IUnknown {
  virtual HRESULT ParseUrl(const char16_t* url, DWORD action, DWORD flags, char16_t* result, DWORD size,
                           DWORD* needed, DWORD reserved) = 0;
  // `result` holds `size` characters; *needed gets the count with the NUL.
  virtual HRESULT CombineUrl(const char16_t* base, const char16_t* relative, DWORD flags, char16_t* result,
                             DWORD size, DWORD* needed, DWORD reserved) = 0;
  virtual HRESULT CompareUrl(const char16_t* url1, const char16_t* url2, DWORD flags) = 0;
  virtual HRESULT QueryInfo(const char16_t* url, DWORD option, DWORD flags, void* buffer, DWORD size,
                            DWORD* needed, DWORD reserved) = 0;

 protected:
  ~IInternetProtocolInfo() = default;
};

inline constexpr IID IID_IInternetProtocolRoot{0x79EAC9E3, 0xBAF9, 0x11CE, {0x8C, 0x82, 0, 0xAA, 0, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IInternetProtocol{0x79EAC9E4, 0xBAF9, 0x11CE, {0x8C, 0x82, 0, 0xAA, 0, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IInternetProtocolSink{0x79EAC9E5, 0xBAF9, 0x11CE, {0x8C, 0x82, 0, 0xAA, 0, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IInternetBindInfo{0x79EAC9E1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0, 0xAA, 0, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IInternetProtocolInfo{0x79EAC9EC, 0xBAF9, 0x11CE, {0x8C, 0x82, 0, 0xAA, 0, 0x4B, 0xA9, 0x0B}};

// The session of the process: temporary namespace handlers.
struct IInternetSession : IUnknown {
  // Registers `factory` (one more reference) for the scheme `protocol`; the
  // latest registration of a scheme answers first. Patterns are not used.
  virtual HRESULT RegisterNameSpace(IClassFactory* factory, const CLSID& clsid, const char16_t* protocol,
                                    ULONG pattern_count, const char16_t* const* patterns, DWORD reserved) = 0;
  // Drops the registrations of `factory` for the scheme; S_FALSE when none.
  virtual HRESULT UnregisterNameSpace(IClassFactory* factory, const char16_t* protocol) = 0;

 protected:
  ~IInternetSession() = default;
};

HRESULT CoInternetGetSession(DWORD mode, IInternetSession** session, DWORD reserved);

// The browser's look-up: the factory registered for the scheme of `url` (the
// text before its first ":", compared without case), with a reference the
// caller releases; nullptr when none.
IClassFactory* FindNameSpace(std::u16string_view url);

// Texts crossing between the 8-bit system and the wide interfaces: bytes
// widen one to one; a character above 0xFF narrows to "?".
std::u16string Widen(std::string_view text);
std::string Narrow(std::u16string_view text);

}  // namespace brev::urlmoniker
