// Settings of the WinInet stand-in that WinInet takes from the system: the CA
// file against which secure connections check the peer, the time limits, and
// how much of a server's answer the layer keeps.
#pragma once

#include <string>

namespace brev::wininet {

// The CA file (PEM) that secure connections trust; empty = the system's store.
void SetCaFile(const std::string& path);
std::string CaFile();

// Time allowed to set up a connection, how long a transfer may stall (no
// byte moving), and how long one call's transfer may take in all, however
// slowly its bytes keep coming; past either it fails with
// ERROR_INTERNET_TIMEOUT.
struct Timeouts {
  long connect_seconds = 30;
  long stall_seconds = 60;
  long transfer_seconds = 1800;
};
void SetTimeouts(const Timeouts& timeouts);
Timeouts CurrentTimeouts();

// What the layer keeps of an answer in memory: an HTTP body (the request
// fails past it, nothing kept), an FTP folder listing's entries (the find
// fails past it) and the length of one listing line (a longer line names no
// file and is passed over). The failures are ERROR_NOT_ENOUGH_MEMORY.
struct Limits {
  unsigned long long body_bytes = 256ULL << 20;
  unsigned long listing_entries = 100000;
  unsigned long listing_line_bytes = 8192;
};
void SetLimits(const Limits& limits);
Limits CurrentLimits();

}  // namespace brev::wininet
