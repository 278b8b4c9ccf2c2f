/*
 * Copies one attachment's ATTS, VERS, COMP and EXT records to another document under a new
 * attachment number, in one record-layer transaction; the source's records are read but not
 * removed here. The target's DOCS record is locked first, then the number is chosen and the copies
 * are added. Helpers share one record buffer per file, so records are saved as byte strings before
 * the next call overwrites them. A failed step throws with db_io_erc set, and the single handler
 * rolls back and hands that status to the caller.
 */
#include "attachments/attachment_move.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "attachments/component_entry.h"
#include "core/dictionary_fields.h"
#include "core/fcb_table.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "layouts/record_file.h"

namespace brev::attachments {

namespace {

constexpr int16_t kNotFound = 4;

// Thrown with db_io_erc set; the transaction is then rolled back.
struct RecordStop {};

// Belongs directly after the call it tests, since the next record-layer call sets db_io_erc anew.
void Check() {
  if (core::db_io_erc != 0) throw RecordStop{};
}

// The explicit length keeps zero bytes inside the record, which a plain C string conversion would
// cut off.
std::string RecordBytes(RecordFile file) { return std::string(core::Fcb(file).record, IO_RECORD_SIZE); }
// `bytes` must hold at least IO_RECORD_SIZE bytes, as those from RecordBytes do.
void PutRecordBytes(RecordFile file, const std::string& bytes) {
  std::memcpy(core::Fcb(file).record, bytes.data(), IO_RECORD_SIZE);
}

// The records of one attachment in key order (the scan holds no lock).
std::vector<std::string> RecordsOf(RecordFile file, const core::FieldDescriptor& document_field,
                                   const core::FieldDescriptor& attachment_field, int32_t document,
                                   int16_t attachment, const std::function<void()>& zero_rest_of_key) {
  // The scan starts at the lowest key of the attachment: the caller's function zeroes the key
  // fields that follow the attachment number.
  core::ClearRecordBuffer(file);
  core::SetField(document_field, document);
  core::SetField(attachment_field, static_cast<int32_t>(attachment));
  zero_rest_of_key();
  core::db_io_start(file, 0, 0, 1025);
  std::vector<std::string> records;
  for (core::db_io_next(file, 0); core::db_io_erc == 0; core::db_io_next(file, 0)) {
    // The scan runs on past the attachment's last record, so the first foreign key ends it.
    if (core::FieldNumber(document_field) != document || core::FieldNumber(attachment_field) != attachment) break;
    records.push_back(RecordBytes(file));
  }
  core::db_io_endstart(file);
  core::db_io_erc = 0;
  return records;
}

// The highest attachment number of the document's ATTS records.
int16_t HighestAttachmentNo(int32_t document) {
  // Returns 0 for a document without attachments, so its first one gets number 1. With attachments
  // 1 and 3 the result is 3 and the new number 4, where the count of 2 plus one would give 3,
  // already in use.
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, document);
  core::SetField(core::ATTS_no, int32_t{0});
  core::db_io_start(kAtts, 0, 0, 1025);
  int16_t highest = 0;
  for (core::db_io_next(kAtts, 0); core::db_io_erc == 0; core::db_io_next(kAtts, 0)) {
    if (core::FieldNumber(core::ATTS_docintno) != document) break;
    highest = std::max<int16_t>(highest, static_cast<int16_t>(core::FieldNumber(core::ATTS_no)));
  }
  core::db_io_endstart(kAtts);
  core::db_io_erc = 0;
  return highest;
}

// Adds a copy of each record under the target's keys.
void AddCopies(RecordFile file, const std::vector<std::string>& records, const std::function<void()>& rekey) {
  // The whole record goes in first and `rekey` then overwrites the key fields; the other way round
  // the source's keys would come back.
  for (const std::string& record : records) {
    PutRecordBytes(file, record);
    rekey();
    core::db_io_add(file);
    Check();
  }
}

// Copies the source ATTS record's addressee texts to the new ATTS record.
void CopyAddressees(int32_t source_bookmark, int32_t new_bookmark) {
  // EXT records hang on the ATTS record's bookmark, not on document and attachment number, so the
  // copy needs the new record's bookmark.
  core::ClearRecordBuffer(kExt);
  core::SetField(core::EXT_type, std::string("T"));
  core::SetField(core::EXT_internal_no, source_bookmark);
  core::db_io_read(kExt, 0, 0);
  if (core::db_io_erc != 0) {
    core::db_io_erc = 0;  // no addressees to copy
    return;
  }
  core::SetField(core::EXT_internal_no, new_bookmark);
  core::db_io_add(kExt);
  Check();
}

}  // namespace

std::optional<int16_t> MoveAttachmentRecords(int32_t source_document, int16_t attachment_no,
                                             int32_t target_bookmark) {
  core::db_io_transtart(core::MainConnection, 0);
  // Without a transaction there is nothing to roll back, so this leaves before the try block.
  if (core::db_io_erc != 0) return std::nullopt;
  bool target_locked = false;
  try {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, source_document);
    core::SetField(core::ATTS_no, static_cast<int32_t>(attachment_no));
    core::db_io_read(kAtts, 0, 0);
    if (core::db_io_erc != 0) {
      core::db_io_erc = kNotFound;
      throw RecordStop{};
    }
    const std::string attachment = RecordBytes(kAtts);
    int32_t source_bookmark = 0;
    core::db_io_get_bookmark(kAtts, source_bookmark);

    int32_t bookmark = target_bookmark;
    // The lock is taken before the number and count are worked out, so two moves to the same
    // document cannot both pick the same number.
    core::db_io_readrec(kDocs, bookmark, 1);
    Check();
    target_locked = true;
    const int32_t target = core::FieldNumber(core::DOCS_internal_no);
    const int32_t count = core::FieldNumber(core::DOCS_attachment_count);
    const std::string target_profile = RecordBytes(kDocs);

    // The next free number: a count of the target's records can name one in use.
    const auto new_no = static_cast<int16_t>(HighestAttachmentNo(target) + 1);
    PutRecordBytes(kAtts, attachment);
    core::SetField(core::ATTS_docintno, target);
    core::SetField(core::ATTS_no, static_cast<int32_t>(new_no));
    core::db_io_add(kAtts);
    Check();
    int32_t new_bookmark = 0;
    core::db_io_get_bookmark(kAtts, new_bookmark);

    PutRecordBytes(kDocs, target_profile);
    core::SetField(core::DOCS_attachment_count, count + 1);
    core::db_io_rewrec(kDocs, bookmark);
    Check();

    const auto versions = RecordsOf(kVers, core::VERS_docintno, core::VERS_att_no, source_document, attachment_no,
                                    [] { core::SetField(core::VERS_no, int32_t{0}); });
    // Version numbers stay as they were; only document and attachment number change.
    AddCopies(kVers, versions, [&] {
      core::SetField(core::VERS_docintno, target);
      core::SetField(core::VERS_att_no, static_cast<int32_t>(new_no));
    });
    const auto components =
        RecordsOf(kComp, core::COMP_docintno, core::COMP_att_no, source_document, attachment_no, [] {
          core::SetField(core::COMP_ver_no, int32_t{0});
          core::SetField(core::COMP_no, int32_t{0});
        });
    AddCopies(kComp, components, [&] {
      core::SetField(core::COMP_docintno, target);
      core::SetField(core::COMP_att_no, static_cast<int32_t>(new_no));
      core::SetField(core::COMP_original_name, StoredOriginalName(core::FieldText(core::COMP_original_name)));
    });
    CopyAddressees(source_bookmark, new_bookmark);

    core::db_io_unlock(kDocs);
    // Cleared before the commit is checked, so a failed commit does not unlock a second time.
    target_locked = false;
    core::db_io_tranend(core::MainConnection, 1);
    Check();
    return new_no;
  } catch (const RecordStop&) {
    // Kept aside because the unlock and the rollback set db_io_erc themselves.
    const int16_t status = core::db_io_erc;
    if (target_locked) core::db_io_unlock(kDocs);
    core::db_io_tranend(core::MainConnection, 0);
    core::db_io_erc = status;
    return std::nullopt;
  }
}

}  // namespace brev::attachments
