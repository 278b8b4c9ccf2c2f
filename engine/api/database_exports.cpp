// Shells of the database exports: Open_Database, Close_Database and
// Get_Database_Name over the database workers of the frame.
#include <cstring>
#include <string>

#include "engine/frame/database_open.h"
#include "engine/frame/export_call.h"
#include "engine/frame/short_strings.h"

using namespace brev::engine;

// Any non-zero value of exclusive asks for an exclusive open.
extern "C" void Open_Database(const char* database, int16_t exclusive, char* message_buffer) {
  Export_Call(message_buffer, [&] { Open_Database_Worker(PChar_To_Text(database), exclusive != 0); });
}

extern "C" void Close_Database(char* message_buffer) {
  Export_Call(message_buffer, [] { Close_Database_Worker(); });
}

extern "C" void Get_Database_Name(const char* database, char* result, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const std::string name = Get_Database_Name_Worker(PChar_To_Text(database));
    // A null result still runs the worker but copies nothing. Otherwise the buffer must hold the
    // whole name and its closing NUL, since the host passes no size to check against.
    if (result) {
      std::memcpy(result, name.data(), name.size());
      result[name.size()] = '\0';
    }
  });
}
