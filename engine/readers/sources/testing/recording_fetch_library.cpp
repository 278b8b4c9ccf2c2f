// A stand-in for the web fetch library that records every call. A page is
// "page of " and the address, dated 2025-04-11 12:00:00; an address holding
// "missing" is not found, one holding "nodata" gives no data.
#include <cstdint>
#include <cstring>
#include <string>

namespace {
std::string calls;
std::string page;
void Note(const std::string& call) { calls += call + "\n"; }
}  // namespace

extern "C" {

const char* Recorded_Fetch_Calls() { return calls.c_str(); }
void Clear_Fetch_Calls() { calls.clear(); }

void Initialize_Spd(const char* index_folder) { Note(std::string("Initialize_Spd ") + index_folder); }

int32_t OpenSpdHttp(const char* address, int32_t value, const char** data, int32_t* time_stamp, int32_t* size) {
  Note(std::string("OpenSpdHttp ") + address + " " + std::to_string(value));
  if (std::strstr(address, "missing") != nullptr) return -1;
  page = std::string("page of ") + address;
  *data = std::strstr(address, "nodata") != nullptr ? nullptr : page.data();
  *time_stamp = 0x5A8B6000;
  *size = static_cast<int32_t>(page.size());
  return 7;
}

void CloseSpdHttp(int32_t handle) { Note("CloseSpdHttp " + std::to_string(handle)); }

void Finalize_Spd() { Note("Finalize_Spd"); }
}
