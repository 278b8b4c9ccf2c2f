/*
 * Walks the documents of a folder part in up to two scans: those numbered 0001 to 9999 on the
 * part, then the loose ones filed with the folder. The visitor finds the current record in the
 * shared DOCS buffer and ends the whole walk by returning false. A folder that is not found gives
 * no visits.
 */
#include "details/folder_documents.h"

#include "core/field_access.h"
#include "core/dictionary_fields.h"
#include "core/number_entry.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::details {

namespace {
// Ends the scan however the visit leaves.
struct EndScan {
  ~EndScan() { core::db_io_endstart(kDocs); }
};
}  // namespace

void ForEachFolderDocument(const std::string& file_no, const std::string& part_no,
                           const std::function<bool()>& visit) {
  core::SetField(core::FILE_no, file_no);
  core::SetField(core::FILE_part_no, part_no);
  core::db_io_find(kFile, 0);
  if (!core::RecordFound(kFile)) return;
  {
    EndScan end;
    core::SetField(core::DOCS_file_no, file_no);
    core::SetField(core::DOCS_file_part_no, part_no);
    core::SetField(core::DOCS_no, std::string("0001"));
    core::db_io_startRange(kDocs, 0);
    core::SetField(core::DOCS_no, std::string("9999"));
    core::db_io_start(kDocs, 0, 0, 1025);
    for (core::db_io_next(kDocs, 0); core::RecordFound(kDocs); core::db_io_next(kDocs, 0))
      if (core::SameText(core::FieldText(core::DOCS_file_no), file_no) &&
          core::SameText(core::FieldText(core::DOCS_file_part_no), part_no) && !visit())
        return;
  }
  std::string last_part;
  // Loose documents are searched by folder number alone, so they are listed under the last part
  // only: of parts 1 to 3, just part 3 shows them.
  if (core::GetLastPartNo(file_no, last_part) == 0 || core::Trim(part_no) != core::Trim(last_part)) return;
  EndScan end;
  core::SetField(core::DOCS_on_file_no, file_no);
  core::db_io_startRange(kDocs, 4);
  core::db_io_start(kDocs, 4, 0, 1025);
  for (core::db_io_next(kDocs, 0);
       core::RecordFound(kDocs) && core::Trim(core::FieldText(core::DOCS_on_file_no)) == core::Trim(file_no);
       core::db_io_next(kDocs, 0))
    if (!visit()) return;
}

}  // namespace brev::details
