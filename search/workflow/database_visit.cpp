/*
 * Lends one connection and a fixed set of files to other databases: the constructor saves the
 * directory and prefix, Select replaces them, and the destructor restores them and reopens the
 * files.
 */
#include "workflow/database_visit.h"

#include "core/record_layer.h"
#include "core/texts.h"

namespace brev::workflow {

DatabaseVisit::DatabaseVisit(int16_t connection, std::initializer_list<RecordFile> files)
    : connection_(connection), files_(files) {
  core::db_io_getDirectory(connection_, directory_, prefix_);
}

DatabaseVisit::~DatabaseVisit() {
  core::db_io_setDirectory(connection_, directory_, prefix_);
  for (RecordFile file : files_) core::db_io_open(file, "");
}

bool DatabaseVisit::Select(const core::DatabaseRow& row) {
  core::db_io_setDirectory(connection_, row.DataDir, row.Prefix);
  if (core::db_io_erc != 0) return false;
  for (RecordFile file : files_) {
    core::db_io_open(file, "");
    // On failure the connection stays switched until another Select or the destructor.
    if (core::db_io_erc != 0) return false;
  }
  return true;
}

bool DatabaseVisit::IsOwn(const core::DatabaseRow& row) const {
  // Compares with the saved directory, so an earlier Select does not change the answer.
  return core::SameText(core::Trim(row.DataDir), core::Trim(directory_)) &&
         core::SameText(core::Trim(row.Prefix), core::Trim(prefix_));
}

}  // namespace brev::workflow
