// The PDF viewer exports: each binds the PDF module once for the instance
// and calls the module's function of the same name with its own arguments.
// Without a module they answer -1 with error 2000.
#pragma once

#include <cstdint>

extern "C" {
int32_t PDF_Create_Viewer(int32_t host_window, uint8_t* installed, char* message_buffer);
int32_t PDF_Show_Document(int32_t viewer_window, int16_t document, uint8_t* sent, uint8_t* has_previous,
                          uint8_t* has_next, char* message_buffer);
int32_t PDF_Show_Unfound_Document(int32_t viewer_window, const char* path, char* message_buffer);
int32_t PDF_Nav_Next_Hit(int32_t viewer_window, uint8_t* has_previous, uint8_t* has_next, char* message_buffer);
int32_t PDF_Nav_Prev_Hit(int32_t viewer_window, uint8_t* has_previous, uint8_t* has_next, char* message_buffer);
int32_t PDF_Exec_Command(int32_t viewer_window, int32_t command, intptr_t unused1, intptr_t unused2,
                         char* message_buffer);
void PDF_Destroy_Viewer(int32_t viewer_window, char* message_buffer);
int32_t PDF_Get_Highlight_XML(int16_t document, char* destination, int32_t* length, char* message_buffer);
int32_t PDF_Get_Acrobat_Path(char* destination, int32_t* length, char* message_buffer);
int32_t PDF_Install_Acrobat_PlugIn(char* message_buffer);
}
