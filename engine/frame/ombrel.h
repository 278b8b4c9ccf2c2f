// The engine's exported interface: records exchanged with the host and the
// exports of the frame. Every export that returns a message takes, as its last
// argument, a 240-byte message buffer; hosts read at most those 240 bytes
// (byte 0 NUL means success; a message of 240 characters has no NUL).
#pragma once

#include <cstddef>
#include <cstdint>


// Filled by Init_Instance.
struct [[gnu::packed]] TInstanceInfo {
  char version[16];      // "6.03", NUL-filled
  int16_t index_format;  // 1364
  char reserved[82];     // not written by the engine
};
static_assert(sizeof(TInstanceInfo) == 100);
static_assert(offsetof(TInstanceInfo, index_format) == 16);
static_assert(offsetof(TInstanceInfo, reserved) == 18);

// The settings exchanged by Def_Settings; booleans -1 true, 0 false; texts NUL-terminated.
struct [[gnu::packed]] TDefaultSettings {
  char command;  // 'L' load, 'R' return, 'S' store
  char folder_constraint[255];
  int16_t print_limit;
  int16_t dda_allowed;
  int16_t synonym_edit_allowed;
  int16_t saved_edit_allowed;
  int16_t annotation_allowed;
  int16_t copy_allowed;
  int16_t audit_on;
  char audit_user_id[255];
  char audit_file[255];
  int16_t audit_errors;
  int16_t audit_queries;
  int16_t audit_results;
  int16_t audit_browses;
  int16_t audit_activates;
  int16_t audit_annotates;
  int16_t audit_starts;
  int16_t audit_loads;
  int16_t audit_databases;
  int16_t folder_select_allowed;
  int16_t category_edit_allowed;
  int16_t print_allowed;
  int16_t security_visibility;
};
static_assert(sizeof(TDefaultSettings) == 806);
static_assert(offsetof(TDefaultSettings, folder_constraint) == 1);
static_assert(offsetof(TDefaultSettings, print_limit) == 256);
static_assert(offsetof(TDefaultSettings, audit_on) == 268);
static_assert(offsetof(TDefaultSettings, audit_user_id) == 270);
static_assert(offsetof(TDefaultSettings, audit_file) == 525);
static_assert(offsetof(TDefaultSettings, audit_errors) == 780);
static_assert(offsetof(TDefaultSettings, audit_databases) == 796);
static_assert(offsetof(TDefaultSettings, folder_select_allowed) == 798);
static_assert(offsetof(TDefaultSettings, security_visibility) == 804);


extern "C" {

// Delivers the engine's window messages (host records, busy beats) to the
// host's windows; the host's window-message library installs it once.
typedef intptr_t (*Ombrel_Host_Sender)(int32_t window, uint32_t message, intptr_t wparam, intptr_t lparam);
void Set_Host_Message_Sender(Ombrel_Host_Sender sender);

void Init_Instance(int32_t host_window, const char* engine_folder, TInstanceInfo* info, int16_t* instance_number,
                   char* message_buffer);
void Switch_Instance(int16_t instance_number, char* message_buffer);
void Close_Instance(char* message_buffer);
int16_t Get_Cursor_Handle(char* message_buffer);
void Interrupt_Processing(char* message_buffer);

}  // extern "C"
