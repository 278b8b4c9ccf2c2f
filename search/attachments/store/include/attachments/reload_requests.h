// Reload requests for components moved to archive storage: a request is one
// RELD record of the standard database, shared by every database of the
// installation; the component's COMP record is then marked "R". Carrying out
// the reload is the business of programs outside the system.
#pragma once

#include <cstdint>
#include <string>

#include "attachments/component_entry.h"
#include "layouts/record_file.h"

namespace brev::attachments {

// A RELD record in memory; the first five fields are the key.
struct ReloadRequest {
  std::string database_name;  // 10 characters
  int32_t document_no = 0;
  int16_t attachment_no = 0;
  int16_t version_no = 0;
  int16_t component_no = 0;
  std::string component_path;
  std::string archive_location;
  std::string file_no;       // the file folder's number, or "Loose"
  std::string registration;
  std::string requested_by;
  std::string request_date;  // the user's short-date text
  std::string request_time;  // "hhmm"
  int16_t random_number = 0;
};

// Looks the request up by its key in the standard database's RELD file; true
// with the other fields filled when it is on file. The record layer stays on
// the current database and file 64 closed.
bool FindReloadRequest(RecordFile file_number, ReloadRequest& request);

// Stores a request for the component of the document in the DOCS buffer,
// requested by the signed-on user. After the add the entry's stored name is
// the full network path of its file and its status "R", and the COMP record
// is marked "R". A request already on file (status 5) is shown with who
// asked for it and when, and leaves the COMP record alone; another failure of
// the add is shown and changes nothing.
void RequestComponentReload(ComponentEntry& entry);

}  // namespace brev::attachments
