// Settings of the WinInet stand-in that WinInet takes from the system: the CA
// file against which secure connections check the peer, and the time limits.
#pragma once

#include <string>

namespace brev::wininet {

// The CA file (PEM) that secure connections trust; empty = the system's store.
void SetCaFile(const std::string& path);
std::string CaFile();

// Time allowed to set up a connection, and how long a transfer may stall
// (no byte moving) before it fails with ERROR_INTERNET_TIMEOUT.
struct Timeouts {
  long connect_seconds = 30;
  long stall_seconds = 60;
};
void SetTimeouts(const Timeouts& timeouts);
Timeouts CurrentTimeouts();

}  // namespace brev::wininet
