/*
 * Keeps the objects behind WinInet handles in one locked table, where a handle is just an integer
 * key. A lookup returns a shared owner, so an object stays alive for a running call even if its
 * handle is closed meanwhile. Closing a handle also closes what was opened under it. The last
 * error and last server reply are kept per thread, and cookies are shared between transfers under
 * a mutex of their own.
 */
#include "internet_objects.h"

#include <map>
#include <utility>

namespace brev::wininet {

CookieJar::CookieJar() : share_(curl_share_init()) {
  if (share_ == nullptr) return;
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieJar::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieJar::Unlock);
  // The lock callbacks get this address back, so the jar must stay in place while its share is in
  // use.
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
}

CookieJar::~CookieJar() {
  // libcurl refuses to free a share that a handle still uses, so those handles must be cleaned up
  // first.
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void CookieJar::Lock(CURL*, curl_lock_data, curl_lock_access, void* jar) { static_cast<CookieJar*>(jar)->mutex_.lock(); }

void CookieJar::Unlock(CURL*, curl_lock_data, void* jar) { static_cast<CookieJar*>(jar)->mutex_.unlock(); }

namespace {

struct Table {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<InternetObject>> objects;
  uintptr_t next_key = 0x10000;  // far from small integers and null
};

Table& TheTable() {
  static Table* table = new Table;  // lives to process exit, after every caller
  return *table;
}

thread_local DWORD last_error = 0;
thread_local std::string last_response;

}  // namespace

FtpConnection::~FtpConnection() {
  if (curl) {
    // The goodbye of the closing control connection is not a reply of a call.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
    curl_easy_cleanup(curl);
  }
}

HINTERNET AddObject(std::shared_ptr<InternetObject> object, uintptr_t parent) {
  Table& table = TheTable();
  std::lock_guard guard(table.lock);
  object->parent = parent;
  // Keys only count up, so a closed handle's number is not given to a later object.
  const uintptr_t key = table.next_key++;
  table.objects.emplace(key, std::move(object));
  return reinterpret_cast<HINTERNET>(key);
}

std::shared_ptr<InternetObject> FindObject(HINTERNET handle, std::initializer_list<Kind> kinds) {
  Table& table = TheTable();
  std::lock_guard guard(table.lock);
  const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found != table.objects.end()) {
    for (Kind kind : kinds) {
      // A live handle of the wrong kind fails just like an unknown one.
      if (found->second->kind == kind) return found->second;
    }
  }
  last_error = ERROR_INVALID_HANDLE;
  return nullptr;
}

bool RemoveObject(HINTERNET handle) {
  // Destroying an object can mean network traffic, such as an FTP goodbye, which would hold up
  // every other lookup.
  std::vector<std::shared_ptr<InternetObject>> closing;  // destroyed outside the lock
  {
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
    if (!table.objects.count(key)) return false;
    std::vector<uintptr_t> pending{key};
    while (!pending.empty()) {
      const uintptr_t current = pending.back();
      pending.pop_back();
      // Children are found by their parent key and queued in turn, so closing a session reaches
      // its connections and then their requests.
      for (const auto& [child_key, child] : table.objects) {
        if (child->parent == current) pending.push_back(child_key);
      }
      auto node = table.objects.find(current);
      closing.push_back(std::move(node->second));
      table.objects.erase(node);
    }
  }
  return true;
}

void SetLastResponse(std::string reply) { last_response = std::move(reply); }
const std::string& LastResponse() { return last_response; }

BOOL Fail(DWORD error) {
  last_error = error;
  return FALSE;
}

}  // namespace brev::wininet

extern "C" DWORD GetLastError() { return brev::wininet::last_error; }
extern "C" void SetLastError(DWORD error) { brev::wininet::last_error = error; }
