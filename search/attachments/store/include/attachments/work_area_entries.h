// The rows of the version control's tables: an attachment of the loaded
// document, a version of an attachment (ComponentEntry, a version's file, is
// in component_entry.h), and the numbers that name a table and an entry's
// state.
#pragma once

#include <cstdint>
#include <string>

#include "attachments/component_entry.h"
#include "core/field_value.h"

namespace brev::attachments {

// EntryState values.
inline constexpr int16_t kUnchanged = 0, kNew = 1, kChanged = 2, kDeleted = 3, kMoved = 4, kNotWritten = 5;
// Tables.
inline constexpr int16_t kAttachmentTable = 0, kVersionTable = 1, kComponentTable = 2;

struct AttachmentEntry {
  int16_t attachment_no = 0;
  std::string description;
  int16_t num_versions = 0;
  int16_t state = 0;
  int16_t stored = 0;  // -1 for entries read from the database
  std::string security_code;
  std::string media_type;
  std::string format;
  std::string originating_org;
  std::string publication_date;  // masked-box text
  std::string record_category;
  std::string disposal_code;
  std::string addressees;
  std::string other_addresses;
  std::string author;
  std::string date_received;
  std::string date_created;
  int32_t document_no = 0;
};

struct VersionEntry {
  int16_t attachment_no = 0;
  int16_t version_no = 0;
  std::string description;
  core::FieldValue date;  // a date value, also after a check-in
  std::string time;       // "hhmmss"
  int32_t size = 0;
  int16_t file_count = 0;
  int16_t state = 0;
  int32_t target_document = 0;
  int16_t target_attachment = 0;
  int16_t target_version = 0;
  int16_t stored = 0;
  int16_t checked_out = 0;
  std::string checked_out_by;
  std::string checkout_date;
  std::string checkout_path;
  std::string file_name;
};

}  // namespace brev::attachments
