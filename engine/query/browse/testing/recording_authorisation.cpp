// A stand-in for the outside authorisation library: it records every check
// and refuses documents whose path contains "FRUIT".
#include <cstdint>
#include <cstring>
#include <string>

namespace {
std::string calls;
}

extern "C" {

int32_t Auth_OpenableEx(const char* index_folder, const char* path, int32_t zero, int32_t kind) {
  calls += std::string(index_folder) + "|" + path + "|" + std::to_string(zero) + "|" + std::to_string(kind) + "\n";
  return std::strstr(path, "FRUIT") != nullptr ? 5 : 0;
}

void Ext_Prepare_For_WEP() { calls += "WEP\n"; }

const char* Recorded_Authorisation_Calls() { return calls.c_str(); }
void Clear_Authorisation_Calls() { calls.clear(); }
}
