// The exports of intelligent agents: the table, its edits, evaluation, the
// next due agent, and an agent's stored results as the current result.
#pragma once

#include <cstdint>

#include "engine/query/find/rlist.h"
#include "engine/query/stores/agents.h"

extern "C" {
void IA_Load(char* message_buffer);
void IA_Close(char* message_buffer);
void IA_Edit(int32_t n, const char* command, brev::engine::Agent_Record* record, char* message_buffer);
void IA_Save(char* message_buffer);
void IA_Count(int16_t* count, char* message_buffer);
int16_t IA_Evaluate(int16_t n, char* message_buffer);
int16_t IA_Store_Size(int32_t n, char* message_buffer);
int16_t IA_Activate(int16_t n, int32_t window, brev::engine::QRB_Record* summary, char* db_list, char* message_buffer);
void IA_Save_Store_With_Dels(char* message_buffer);
int16_t IA_ListForDel(int32_t n, int16_t mode, char* message_buffer);
void IA_Get_Next_Due_Agent(int16_t* n, double* due, char* message_buffer);
}
