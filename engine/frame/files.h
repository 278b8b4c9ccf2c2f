// Files and folders of the engine, named in Windows form: existence, full
// names, the search along the engine folder and PATH, temporary files, the
// DOS-style directory search, free disk space and record-file positioning.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/share_mode.h"

namespace brev::engine {

// DOS attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrAnyFile = 0x3F;

inline constexpr int16_t kDosNoMoreFiles = 18;

// stat(2) of the file or folder the engine's name names (in the held index
// folder at its descriptor); false when there is none.
bool Look_Up_File(std::string_view name, struct stat& info);
bool File_Exists(std::string_view name);
bool Directory_Exists(std::string_view name);
std::string Expand_File_Name(std::string_view name);
std::string Current_Directory();  // upper-cased, with a trailing "\"
// The engine's name of the folder at the host path, as Current_Directory
// names the current one.
std::string Folder_Name_Of(const std::string& host_path);
std::string Get_Environment(std::string_view name_with_equals);
std::string Engine_Folder();
bool Search_File(std::string_view name, std::string& full_name);
std::string Locate_File(std::string_view name);
std::string Engine_Data_Folder();
// A new empty file, created exclusively, in the temporary folder (the
// work-file folder when one is set and differs from the current folder).
std::string Temp_File_Name();
// The same with the given extension ("HTM" or ".HTM").
std::string Temp_File_Name_With_Ext(std::string_view extension);
bool Is_Chm_File(std::string_view name);
std::string Long_File_Name(std::string_view path);
inline std::string Short_File_Name(std::string_view path) { return std::string(path); }

// What a directory search returns: every entry the attributes admit, or
// only its folders (the entries it can tell apart as files by their
// directory entry are then passed over without being looked at).
enum class Dos_Find_Entries { kAll, kFoldersOnly };

// One directory search.
struct DosSearchRecord {
  std::string name;  // whole, as long as the folder's entry (at most 255 bytes)
  std::string host_name;  // the entry's own name in its folder, as found
  int32_t size = 0;
  int32_t time = 0;  // DOS date-time
  uint8_t attributes = 0;
  // The entry itself as the search found it, never through a link: its type
  // and permission bits (st_mode), owner and group.
  uint32_t mode = 0, owner = 0, group = 0;
  // search state
  std::string folder;  // host folder searched
  std::string pattern;
  uint8_t mask = 0;
  Dos_Find_Entries wanted = Dos_Find_Entries::kAll;
  std::shared_ptr<const int> folder_fd;  // the folder, open while the search runs
  std::vector<std::string> entries;
  std::size_t next = 0;
};

// Each step leaves its result in the instance's DOS error word (0: found).
void Dos_Find_First(std::string_view pattern, uint8_t attributes, DosSearchRecord& record,
                    Dos_Find_Entries wanted = Dos_Find_Entries::kAll);
void Dos_Find_Next(DosSearchRecord& record);
void Dos_Find_Close(DosSearchRecord& record);

// Free bytes of a drive (0 current, 1 A, 2 B ...), -1 when unknown. Measured
// in 64 bits: a cap would make any document that large seem not to fit.
int64_t Disk_Free(uint8_t drive);

// Free bytes of the file system of a host folder, -1 when unknown.
using DiskFreeSource = int64_t (*)(const std::string& host_folder);
// Replaces the measure behind Disk_Free (statvfs by default; nullptr puts it
// back); returns the previous one. Tests state a nearly full disk with it.
DiskFreeSource Set_Disk_Free_Source(DiskFreeSource source);

// An untyped file of fixed-size records (record size 1 = bytes).
struct RecordFile {
  SharedFile file;
  int32_t record_size = 1;
  int io_result = 0;
};

void Block_Read(RecordFile& file, void* buffer, int16_t n, int16_t& count);
void Block_Write(RecordFile& file, const void* buffer, int16_t n, int16_t& count);
int64_t Record_File_Position(RecordFile& file);
int64_t Record_File_Size(RecordFile& file);
void Record_File_Seek(RecordFile& file, int64_t record);
bool Record_File_Eof(RecordFile& file);
void Get_File_Time(const RecordFile& file, int32_t& dos);
void Set_File_Time(RecordFile& file, int32_t dos);

}  // namespace brev::engine
