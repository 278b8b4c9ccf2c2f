// Exports that list and set the enabled document formats and edit the
// indexing rules of TARQ.CFG in the current folder: Open_Rules reads the file,
// the others work on the rules read, Close_Rules writes them when asked.
// Texts given to the host are NUL-terminated and cut to their field.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One format of CFG_Formats: display name, FORMATS keyword, enabled (int16
// boolean: -1 true, 0 false; any non-zero counts as true on input).
struct [[gnu::packed]] TFormatItem {
  char name[41];
  char keyword[21];
  int16_t enabled;
};

inline constexpr std::size_t kRuleAreaEntryBytes = 60;
inline constexpr std::size_t kRuleEntryBytes = 255;

void CFG_Formats(int16_t* count, TFormatItem* items, char* message_buffer);
void Open_Rules(char* message_buffer);
void Fetch_Rule_Areas(int16_t* count, int16_t* current_area, char* entries, char* message_buffer);
void Fetch_Rule_List(int16_t* count, char* entries, char* message_buffer);
void Create_Rule(const char* rule_line, char* message_buffer);
void Move_Rule(int16_t from, int16_t to, char* message_buffer);
void Close_Rules(int32_t write, char* message_buffer);
// `name` is read as a text and receives at most 255 characters and a NUL.
void Find_Applicable_Rule(char* name, int32_t directory, char* message_buffer);
}
