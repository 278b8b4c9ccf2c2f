// The FTP exports: a host lists the files of an FTP site through the
// engine's one kept connection (the FTP source layer) and the bound find
// calls. Handles travel as the layer's handle numbers.
#pragma once

#include <cstdint>

struct WIN32_FIND_DATAA;

extern "C" {
void FTP_load_winInet(char* message_buffer);
int32_t FTP_Assert_Connection(const char* site, const char* user, const char* password, int32_t port,
                              char* message_buffer);
int32_t FTPFindFirst(int32_t connection, const char* search_file, WIN32_FIND_DATAA* find_data, int32_t flags,
                     int32_t context);
int32_t FTPFindNext(int32_t find, WIN32_FIND_DATAA* find_data);
int32_t FTPCloseHandle(int32_t handle);
void FTPFinalise(char* message_buffer);
}
