// The calls of the Notes bridge library (tarqln.dll, here libtarqln.so) as
// the engine binds them by name. Texts are NUL-terminated; a buffer the
// bridge fills is of the size the engine passes. Database and note handles
// are 1 or more; a note's handle is its id.
#pragma once

#include <cstdint>

namespace brev::engine::notes {

inline constexpr int kFieldSize = 150;
inline constexpr int kUnidSize = 256;

extern "C" {
using Call_OpenSession_Function = void (*)();
using Ext_Prepare_For_WEP_Function = void (*)();
using OpenDatabaseByServer_Function = std::int32_t (*)(const char* file, const char* server, const char* port,
                                                       std::int32_t* error);
using GetNumRecords_Function = std::int32_t (*)(std::int32_t database);
using OpenRecordByIndex_Function = std::int32_t (*)(std::int32_t database, std::int32_t index, std::int32_t* error);
using OpenRecordByID_Function = std::int32_t (*)(std::int32_t database, std::int32_t id, std::int32_t* error);
using GetRecordLastModifiedDate_Function = std::int32_t (*)(std::int32_t note);
using GetRecordField_Function = std::int32_t (*)(std::int32_t note, const char* field, char* buffer,
                                                 std::int32_t size);
using GetRecordTextSize_Function = std::int32_t (*)(std::int32_t note, std::int32_t* size);
using GetRecordContent_Function = std::int32_t (*)(std::int32_t note, char* buffer, std::int32_t size);
using GetUNIDURLByID_Function = void (*)(std::int32_t database, std::int32_t id, char* buffer, std::int32_t* out);
using CloseRecord_Function = void (*)(std::int32_t note);
using CloseDatabase_Function = void (*)(std::int32_t database);
}

}  // namespace brev::engine::notes
