// The calls of the SQL bridge library (TARQSQL.DLL, here libtarqsql.so) as
// the engine binds them by name. Texts are NUL-terminated; buffers the
// bridge fills are of the sizes the engine passes. A bridge handle is never
// 1, which the engine keeps for "not loaded".
#pragma once

#include <cstdint>

namespace brev::engine::sql {

inline constexpr int kKeyBufferSize = 257;
inline constexpr int kErrorBufferSize = 256;

extern "C" {
using SQL_EnsureSQLBridgeAvailable_Function = std::int32_t (*)(const char* engine_folder, const char* index_folder);
using SQL_OpenSQLRecord_Function = std::uint8_t (*)(std::int32_t bridge, const char* key, const char* engine_folder,
                                                    const char* index_folder, std::int32_t* size,
                                                    std::int32_t* offset, std::int32_t* tertiary);
using SQL_GetCharSQL_Function = void (*)(std::int32_t bridge, std::int32_t* offset, std::uint8_t* character);
using SQL_CloseRecord_Function = void (*)(std::int32_t bridge);
using SQL_GetFirstDataSource_Function = std::uint8_t (*)(std::int32_t bridge, const char* index_folder);
using SQL_ScanFirstNext_Function = std::uint8_t (*)(std::int32_t bridge, std::uint8_t first, char* key,
                                                    std::int32_t size, std::int32_t* time_stamp);
using SQL_DoneOneDoNext_Function = std::uint8_t (*)(std::int32_t bridge, char* name, std::int32_t size);
using SQL_GetLastError_Function = std::uint8_t (*)(std::int32_t bridge, char* buffer, std::int32_t size);
using SQL_ShutDown_Function = void (*)(std::int32_t bridge);
using SQL_Wizard_Function = void (*)();
using SQL_ReadSourceTypes_Function = void (*)();
}

}  // namespace brev::engine::sql
