// The indexing scanner: walks the places the index configuration names,
// looks each document up in the index by name and lists in TARQ.$$$ every
// document that is new or changed. Documents met unchanged are cleared in
// the run's Document_Bit_Set, so the bits left set name the documents that
// went or changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/frame/document_files.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/files.h"
#include "engine/query/indexing/document_bit_set.h"
#include "engine/query/indexing/index_records.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

// Host hooks: a result of 0 leaves the document out. Names are passed as
// length-prefixed strings; the filter's name (code 1, as the scan lists a
// document) is followed by the POSIX path of the file the folder walk found
// for it, NUL-ended, empty when the document is not such a file (a member,
// an annotation, an outside source's item). utility_exports.h tells its codes.
using Indexing_Filter_Hook_Function = std::int16_t (*)(std::int32_t code, const std::uint8_t* name);
using Scan_List_Hook_Function = std::int16_t (*)(std::int32_t code, std::int32_t format, const std::uint8_t* name);

struct ScanState : StatePart<ScanState>, Scan_Rule {
  bool trace = false;     // SCANTRACE ON
  bool preview = false;   // set by PREVIEW, never cleared
  bool add_run = false;   // ADD: changed documents are left alone
  bool statics = true;
  bool incomplete = false;  // an aborted stage: removal must not trust the bits
  std::int32_t minimum_file_time = 0;  // multiplex code 25
  Indexing_Filter_Hook_Function filter_hook = nullptr;
  Scan_List_Hook_Function list_hook = nullptr;
  // The file the folder walk is at: its engine path and its POSIX path, and
  // its mode, owner and group as the walk found them (DosSearchRecord).
  std::string walk_path, walk_posix;
  std::uint32_t walk_mode = 0, walk_owner = 0, walk_group = 0;
  std::int32_t walk_time = 0;
  // The message attachment the scan is in (its message and key; none when
  // the message is empty) and the message's date, 0 for a message without one.
  Attachment_Name_Parts attachment;
  std::int32_t attachment_date = 0;
  Document_Bit_Set bits;
  std::shared_ptr<RecordFile> list;  // TARQ.$$$
  std::string presort_key, presort_order;  // the command's words after PRESORT
  std::uint32_t drives = 0;  // drives found indexable, bit 0 = A
};
ScanState& Scan();
// The scanner's side of the walks of containers and outside sources.
Scan_Members& Scanner_Members();

void Scan_For_Documents();
void Scan_Directory_Tree(std::string folder);
void Scan_Folder_Files(const std::string& folder);
void Scan_File(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name);
void Add_File_To_Scan_List(const std::string& path, const DosSearchRecord& entry, std::string name);
void Bump_Scan_Counter(int n, std::int32_t increment);
// The message line that ends a place's scan: the place, a tab and " N files."
// ("No" for none).
void Send_Files_Count_Line(const std::string& place, std::int32_t count);
void Reset_Scan_Counters();
void Log_Scan_Line(std::string_view text);
bool Latency_Passed(std::int32_t time_stamp);
bool Time_Stamp_Changed(const std::string& name, std::int32_t stored, std::int32_t current, std::uint8_t format);
void Presort_Scan_List();
// The entries of TARQ.$$$ from its first.
std::int64_t Scan_List_Count();
bool Read_Scan_Entry(std::int64_t n, Scan_List_Entry& entry);

// Outlook messages and binder files, over the compound-file reader.
bool Scan_MSG_Attachments(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name);
bool Scan_OLE_Binder(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name);
// The server shares the NETWORK rules name, each walked once.
void Scan_UNC_Shares();
// TARQ.NET: the network names of the drives found indexable.
void Generate_Net_File();

}  // namespace brev::engine
