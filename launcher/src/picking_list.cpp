#include "launcher/picking_list.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"

namespace brev::launcher {

namespace {

constexpr int16_t kUserKindNumberKey = 1;  // user, kind, number, part
constexpr int16_t kLockForUpdate = 2;

void SetEntry(char kind, const std::string& number, const std::string& part, const std::string& first_field) {
  core::ClearRecordBuffer(kPl);
  core::SetField(core::PL18_x0, first_field);
  core::SetField(core::PL18_x4, std::string(1, kind));
  core::SetField(core::PL18_file_no, number);
  core::SetField(core::PL18_x25, part);
  core::SetField(core::PL18_x29, PickingListUser.substr(0, 10));
}

// Drops an entry of the same user, kind, number and part, then adds the new
// one; the lock taken by the read is released in every case.
void ReplaceEntry(char kind, const std::string& number, const std::string& part, const std::string& first_field) {
  SetEntry(kind, number, part, first_field);
  core::db_io_read(kPl, kUserKindNumberKey, kLockForUpdate);
  if (core::db_io_erc != 0 && core::db_io_erc != IO_NOT_FOUND) return;  // locked elsewhere or not open
  if (core::db_io_erc == 0) {
    core::db_io_delete(kPl);
    if (core::db_io_erc != 0) {
      const int16_t failed = core::db_io_erc;
      core::db_io_unlock(kPl);
      core::db_io_erc = failed;
      return;
    }
  }
  SetEntry(kind, number, part, first_field);
  core::db_io_add(kPl);
  const int16_t added = core::db_io_erc;
  core::db_io_unlock(kPl);
  core::db_io_erc = added;
}

}  // namespace

void AddBoxToPickingList(const std::string& box_number) {
  ReplaceEntry(kPickedBox, box_number, "    ", "    ");
}

void AddDocumentToPickingList(const std::string& registration_number) {
  ReplaceEntry(kPickedDocument, registration_number, "    ", "    ");
}

void AddFileToPickingList(const std::string& file_number, const std::string& part_number,
                          const std::string& first_field) {
  ReplaceEntry(kPickedFile, file_number, part_number, first_field);
}

}  // namespace brev::launcher
