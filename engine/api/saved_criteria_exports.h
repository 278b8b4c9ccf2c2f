// The exports that read and edit the saved-criteria tree, entry by entry, in
// the host's 864-byte record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/find_exports.h"

namespace brev::engine {

struct [[gnu::packed]] Saved_Criteria_Record {
  char title[40];  // texts blank-padded, no length byte
  char query[128];
  std::uint8_t ored;
  char unused;
  std::int16_t level;
  char info[4][70];
  TFilterRecord constraints;
};
static_assert(sizeof(Saved_Criteria_Record) == 864);
static_assert(offsetof(Saved_Criteria_Record, level) == 170);
static_assert(offsetof(Saved_Criteria_Record, info) == 172);
static_assert(offsetof(Saved_Criteria_Record, constraints) == 452);

}  // namespace brev::engine

extern "C" {
int16_t SCT_Open(char* message_buffer);
void SCT_Set_File_Name(const char* name, char* message_buffer);
void SCT_Entry(int16_t n, brev::engine::Saved_Criteria_Record* record, char* message_buffer);
void SCT_Insert_After(int16_t n, const brev::engine::Saved_Criteria_Record* record, char* message_buffer);
void SCT_Replace(int32_t n, const brev::engine::Saved_Criteria_Record* record, char* message_buffer);
void SCT_Move(int32_t n, int16_t m, char* message_buffer);
void SCT_Close_And_Save(char* message_buffer);
void SCT_Close(char* message_buffer);
}
