/*
 * Lets a host list the files of an FTP site step by step: bind the WinInet calls, assert the
 * connection, find first, find next, close the handle, finalise. The find and close exports test
 * one process-wide flag before they touch WinInet, then take the engine lock, so they run one at a
 * time across threads. Handles cross the boundary as 32-bit numbers.
 */
#include "engine/api/ftp_exports.h"

#include <atomic>
#include <mutex>
#include <string>

#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/instances.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/sources/ftp_source.h"
#include "wininet/wininet.h"

namespace brev::engine {
namespace {

// The find calls are bound by FTP_load_winInet, for the process; before it
// the find exports answer 0.
std::atomic<bool> find_calls_bound{false};

HINTERNET Handle_Of(int32_t number) { return reinterpret_cast<HINTERNET>(static_cast<intptr_t>(number)); }
int32_t Number_Of(HINTERNET handle) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)); }

}  // namespace
}  // namespace brev::engine

using namespace brev::engine;

// A failed load leaves the flag as it was, so the call can be repeated. Nothing here clears the
// flag again, not even FTPFinalise.
extern "C" void FTP_load_winInet(char* message_buffer) {
  Export_Call(message_buffer, [] {
    if (Load_WinInet_For_FTP()) find_calls_bound = true;
  });
}

// Returns 0 exactly when the error is raised. Null texts count as empty, and just the low 16 bits
// of the port are used.
extern "C" int32_t FTP_Assert_Connection(const char* site, const char* user, const char* password, int32_t port,
                                         char* message_buffer) {
  int32_t connection = 0;
  Export_Call(message_buffer, [&] {
    const auto text = [](const char* t) { return std::string(Cut_Short(t ? t : "")); };
    // The error names no site, user or password.
    if (Connect_FTP_Source(text(site), text(user), text(password), static_cast<std::uint16_t>(port & 0xFFFF)))
      connection = Number_Of(FTP_Connection_Handle());
    if (connection == 0) Raise_Error(kErrorDetailOnly, "FTP Connection Failed");
  });
  return connection;
}

extern "C" int32_t FTPFindFirst(int32_t connection, const char* search_file, WIN32_FIND_DATAA* find_data,
                                int32_t flags, int32_t context) {
  if (!find_calls_bound) return 0;
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  // The context passes through uint32_t so that a negative value is not sign-extended: -1 arrives
  // as 0xFFFFFFFF.
  return Number_Of(FtpFindFirstFileA(Handle_Of(connection), search_file, find_data, static_cast<DWORD>(flags),
                                     static_cast<DWORD_PTR>(static_cast<std::uint32_t>(context))));
}

extern "C" int32_t FTPFindNext(int32_t find, WIN32_FIND_DATAA* find_data) {
  if (!find_calls_bound) return 0;
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  return InternetFindNextFileA(Handle_Of(find), find_data);
}

extern "C" int32_t FTPCloseHandle(int32_t handle) {
  if (!find_calls_bound) return 0;
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  return InternetCloseHandle(Handle_Of(handle));
}

extern "C" void FTPFinalise(char* message_buffer) {
  Export_Call(message_buffer, [] { Disconnect_FTP(); });
}
