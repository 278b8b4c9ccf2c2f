// A stand-in for the SQL bridge that records the calls that open and close
// a record and end the bridge. Every key names a record whose text is
// "record " and the key; the scan lists nothing.
#include <cstdint>
#include <string>

namespace {
constexpr std::int32_t kBridgeHandle = 2;  // 1 means "not loaded" to the engine
std::string calls;
std::string text;
void Note(const std::string& call) { calls += call + "\n"; }
}  // namespace

extern "C" {

const char* Recorded_SQL_Calls() { return calls.c_str(); }
void Clear_SQL_Calls() { calls.clear(); }

std::int32_t SQL_EnsureSQLBridgeAvailable(const char*, const char*) { return kBridgeHandle; }

std::uint8_t SQL_OpenSQLRecord(std::int32_t bridge, const char* key, const char*, const char*, std::int32_t* size,
                               std::int32_t* offset, std::int32_t* tertiary) {
  Note("SQL_OpenSQLRecord " + std::to_string(bridge) + " " + key);
  text = std::string("record ") + key;
  *size = static_cast<std::int32_t>(text.size());
  *offset = 0;
  *tertiary = 0;
  return 1;
}

void SQL_GetCharSQL(std::int32_t, std::int32_t* offset, std::uint8_t* character) {
  const bool inside = *offset >= 0 && static_cast<std::size_t>(*offset) < text.size();
  *character = inside ? static_cast<std::uint8_t>(text[static_cast<std::size_t>((*offset)++)]) : 0x1A;
}

void SQL_CloseRecord(std::int32_t bridge) { Note("SQL_CloseRecord " + std::to_string(bridge)); }
std::uint8_t SQL_GetFirstDataSource(std::int32_t, const char*) { return 0; }
std::uint8_t SQL_ScanFirstNext(std::int32_t, std::uint8_t, char*, std::int32_t, std::int32_t*) { return 0; }
std::uint8_t SQL_DoneOneDoNext(std::int32_t, char*, std::int32_t) { return 0; }
std::uint8_t SQL_GetLastError(std::int32_t, char* buffer, std::int32_t size) {
  if (size > 0) buffer[0] = '\0';
  return 0;
}
void SQL_ShutDown(std::int32_t bridge) { Note("SQL_ShutDown " + std::to_string(bridge)); }
}
