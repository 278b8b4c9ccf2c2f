// One component file of an attachment version as the version control holds
// it in its work areas.
#pragma once

#include <cstdint>
#include <string>

namespace brev::attachments {

// Fields in the order of the version control's component table.
struct ComponentEntry {
  int16_t attachment_no = 0;  // comp_att_no
  int16_t version_no = 0;     // comp_ver_no
  int16_t component_no = 0;   // 4 digits in the record; 1 for components added in memory
  // comp_filename: the file's name in the component store relative to the
  // image folder ("00000001\00000002.TIF"); empty until written back.
  std::string stored_name;
  // The path the file came from, as the user chose it (plain, or with its
  // network share in square brackets), or the scanner's name for a scan.
  std::string original_name;
  int16_t file_type = 0;        // a ViewFileType code; 9999 asks the viewer to find it
  int16_t position = 0;         // order within the version, from 1
  std::string archive_location;  // the twelve-character text of the record
  std::string reload_status;     // "U" moved to archive storage, "R" reload requested
  int16_t state = 0;             // EntryState
  // Full path of the local file to show instead of the stored one; for a
  // multi-page image the file that receives all pages.
  std::string local_copy;
  int16_t own_copy = 0;
  int32_t target_document = 0;
  int16_t target_attachment = 0;
  int16_t target_version = 0;
  int16_t stored = 0;            // -1 for entries read from the database
  int16_t keep_stored_file = 0;
  std::string source_path;       // the file to copy from instead of the original name
};

// A stored name of the component store: digits, one backslash, digits, a dot
// and one to nine letters or digits ("00000001\00000002.TIF").
bool IsValidStoredName(const std::string& name);

// An original file name in the form COMP keeps it (key 1): upper-cased by
// code page 1252, so that accented letters match whichever writer stored them,
// and without trailing blanks.
std::string StoredOriginalName(const std::string& original_name);

}  // namespace brev::attachments
