// Members of ZIP archives as documents of their own: the central directory
// walked one entry at a time, and members decoded whole into work files.
// An archive member is named "<archive> (<MEMBER PATH>)", the path with
// backslashes and in upper case.
//
// All state lives in the engine instance: its directory cursor and the
// in-use mark of its one extraction.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

// Zip_Result values.
namespace zip_result {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kCrcMismatch = -1;
inline constexpr std::int32_t kWriteFailed = -2;
inline constexpr std::int32_t kReadFailed = -3;
inline constexpr std::int32_t kBadData = -4;
inline constexpr std::int32_t kAborted = -5;
inline constexpr std::int32_t kUnsupportedMethod = -6;
inline constexpr std::int32_t kEncrypted = -7;
inline constexpr std::int32_t kInUse = -8;
inline constexpr std::int32_t kDamagedDirectory = -9;
inline constexpr std::int32_t kNoMoreEntries = -10;
inline constexpr std::int32_t kCannotOpenArchive = -11;
inline constexpr std::int32_t kCannotOpenForExtraction = -14;
}  // namespace zip_result

struct ZipDirectoryCursor {
  std::vector<std::uint8_t> directory;  // the central directory and the end record's first 4 bytes
  std::int32_t entry_position = 0;
  std::int32_t date_time = 0;
  std::int32_t uncompressed_size = 0;
  std::int32_t compressed_size = 0;
  std::int32_t local_header_offset = 0;
  std::string name;  // at most 259 characters, '/' turned into '\'
  std::uint16_t method = 0;
  std::uint8_t attribute = 0;
  bool open = false;
};

struct ZipState : StatePart<ZipState> {
  ZipDirectoryCursor cursor;
  std::string archive_name;
  std::int32_t last_result = 0;
  bool archive_open = false;
  std::int32_t open_status = 0;
  bool extraction_in_use = false;
};

std::int32_t Find_First_Zip_Entry(const std::string& archive, ZipDirectoryCursor& cursor);
std::int32_t Find_Next_Zip_Entry(ZipDirectoryCursor& cursor);
void Close_Zip_Directory(ZipDirectoryCursor& cursor);

// Decodes the member at `local_header_offset` into `output`; its bytes
// never exceed `size_limit` (the directory's uncompressed size), more is
// bad data. No output file is left on a non-zero result.
std::int32_t Unzip_Member(const std::string& archive, const std::string& output, std::int32_t local_header_offset,
                          std::int64_t size_limit);

// The member's first decoded bytes (at most 1,023, from the first flush of
// the window), whatever its method; no file is written.
std::int32_t Peek_Archive_Member(const std::string& archive, std::int32_t local_header_offset,
                                 std::vector<std::uint8_t>& first_bytes);
// The member decoded whole into memory, never more than `size_limit` bytes;
// empty on a non-zero result.
std::int32_t Read_Archive_Member(const std::string& archive, std::int32_t local_header_offset,
                                 std::int64_t size_limit, std::vector<std::uint8_t>& content);

// The structure of a compound-file member (Compound_Structure_Of), decoded
// as often as it takes, never held whole; nothing when it is not gathered.
std::optional<std::vector<std::uint8_t>> Archive_Member_Structure(const std::string& archive,
                                                                 std::int32_t local_header_offset,
                                                                 std::int64_t size_limit);

bool Is_Zip_File(const std::string& name);
bool Is_Archive_File(const std::string& name);
void Open_Archive_Directory(const std::string& archive);
bool Accept_Archive_Member();
// The current entry's name, size and date-time; advances. False after the last.
bool Next_Archive_Member(std::string& member, std::int32_t& size, std::int32_t& date_time);
// Next_Archive_Member that also gives the member's first bytes (a compound
// file whole, or a large one's structure), for detection. They stay in memory: a member's content is
// never written to a file in the folder the scan runs in, which others may
// read. False at the end or when the member cannot be decoded.
bool Preview_Archive_Member(std::string& member, std::int32_t& size, std::int32_t& date_time,
                            std::vector<std::uint8_t>& content);
void Close_Archive_Directory();
// Extracts the member a document name "<archive> (<member>)" names, whole.
bool Extract_Named_Archive_Member(const std::string& document_name, const std::string& work_file);

// Puts the member extraction into the document open.
void Install_Zip_Members();
// Lists the members of an archive the scanner meets, each as a document of
// its own, "<archive> (<MEMBER>)".
void Scan_Archive_Members(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name,
                          Scan_Members& members);

}  // namespace brev::engine
