// The exports that open found (or any) documents in a document slot, read
// their display lines, step between hit lines and close them again.
#pragma once

#include <cstdint>

extern "C" {
int16_t Open_Document(int32_t n, int16_t hits, int32_t* lines, int16_t* format, char* name, char* message_buffer);
int16_t Open_Unfound_Document(const char* file_name, int32_t* lines, int16_t* format, char* name,
                              char* message_buffer);
void Close_Document(int32_t handle, char* message_buffer);
int32_t Get_Document_Time_Stamp(int32_t handle, char* message_buffer);
int32_t Get_Line_With_Hit_After(int32_t handle, int32_t line, char* message_buffer);
int32_t Get_Line_With_Hit_Before(int32_t handle, int32_t line, char* message_buffer);
void Get_Document_Line(int32_t handle, int32_t line, char* text, char* message_buffer);
// The most documents a find keeps (0: no limit).
void Set_Maximum_Found_Documents(int32_t limit, char* message_buffer);
}

namespace brev::engine {

// Closes the document of a slot handle and frees the slot (what
// Close_Document does); an unknown or free handle does nothing.
void Close_Document_Worker(std::int32_t handle);

}  // namespace brev::engine
