#include "details/folder_documents.h"

#include "core/field_access.h"
#include "core/field_at.h"
#include "core/number_entry.h"
#include "core/record_layer.h"
#include "core/texts.h"

namespace brev::details {

namespace {
const core::FieldDescriptor kListedFileNo = core::FieldAt(kFile, 0, 20), kListedPartNo = core::FieldAt(kFile, 1028, 4),
                            kListedDocsFileNo = core::FieldAt(kDocs, 0, 20), kListedDocsDocNo = core::FieldAt(kDocs, 20, 4),
                            kDocsOnFileNo = core::FieldAt(kDocs, 444, 20),
                            kListedDocsPartNo = core::FieldAt(kDocs, 615, 4);

// Ends the scan however the visit leaves.
struct EndScan {
  ~EndScan() { core::db_io_endstart(kDocs); }
};
}  // namespace

void ForEachFolderDocument(const std::string& file_no, const std::string& part_no,
                           const std::function<bool()>& visit) {
  core::SetField(kListedFileNo, file_no);
  core::SetField(kListedPartNo, part_no);
  core::db_io_find(kFile, 0);
  if (core::db_io_erc != 0) return;
  {
    EndScan end;
    core::SetField(kListedDocsFileNo, file_no);
    core::SetField(kListedDocsPartNo, part_no);
    core::SetField(kListedDocsDocNo, std::string("0001"));
    core::db_io_startRange(kDocs, 0);
    core::SetField(kListedDocsDocNo, std::string("9999"));
    core::db_io_start(kDocs, 0, 0, 1025);
    for (core::db_io_next(kDocs, 0); core::db_io_erc == 0; core::db_io_next(kDocs, 0))
      if (core::SameText(core::FieldText(kListedDocsFileNo), file_no) && core::SameText(core::FieldText(kListedDocsPartNo), part_no) &&
          !visit())
        return;
  }
  std::string last_part;
  if (core::GetLastPartNo(file_no, last_part) == 0 || core::Trim(part_no) != core::Trim(last_part)) return;
  EndScan end;
  core::SetField(kDocsOnFileNo, file_no);
  core::db_io_startRange(kDocs, 4);
  core::db_io_start(kDocs, 4, 0, 1025);
  for (core::db_io_next(kDocs, 0);
       core::db_io_erc == 0 && core::Trim(core::FieldText(kDocsOnFileNo)) == core::Trim(file_no);
       core::db_io_next(kDocs, 0))
    if (!visit()) return;
}

}  // namespace brev::details
