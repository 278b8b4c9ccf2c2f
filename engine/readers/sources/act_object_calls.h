// The contact manager's automation object "ACTOLE.DATABASE" as the engine
// calls it: the library libactole.so with one C function per method or
// property the engine uses, on a database object handle (1 or more) that
// ACTOLE_Create gives. The database's contact and note-history objects are
// reached through the same handle. Boolean results are -1 true, 0 false.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brev::engine::act {

// A field value as the object hands it out: its kind and its text (dates as
// "yyyy-mm-dd hh:mm:ss"); the text need not be NUL-terminated.
enum ValueKind : std::int32_t { kEmpty = 0, kText = 1, kDate = 2, kNumber = 3 };
struct [[gnu::packed]] Value {
  std::int32_t kind;
  char text[4096];
};
static_assert(sizeof(Value) == 4100);
static_assert(offsetof(Value, text) == 4);

inline constexpr int kLabelSize = 64;

extern "C" {
using ACTOLE_Create_Function = std::int32_t (*)();
using ACTOLE_Release_Function = void (*)(std::int32_t database);
using ACTOLE_open_Function = void (*)(std::int32_t database, const char* path);
using ACTOLE_close_Function = void (*)(std::int32_t database);
using ACTOLE_Flag_Function = std::int32_t (*)(std::int32_t database);  // error, IsMultiUser, IsEOF, IsEof
using ACTOLE_validateuser_Function = void (*)(std::int32_t database, const char* user, const char* password);
using ACTOLE_Step_Function = void (*)(std::int32_t database);  // MoveFirst, MoveNext, movenext
using ACTOLE_FieldLabel_Function = std::int32_t (*)(std::int32_t database, std::int32_t number, char* label,
                                                    std::int32_t size);
using ACTOLE_getdataex_Function = std::int32_t (*)(std::int32_t database, const std::int32_t* numbers,
                                                   std::int32_t count, Value* values);
using ACTOLE_data_Function = std::int32_t (*)(std::int32_t database, std::int32_t number, Value* value);
using ACTOLE_goto_Function = std::int32_t (*)(std::int32_t database, const char* contact);
using ACTOLE_SetContactScope_Function = void (*)(std::int32_t database, const char* contact);
}

}  // namespace brev::engine::act
