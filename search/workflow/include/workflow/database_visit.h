// Reading another database of the user on a connection: Select points the
// connection and the given files at that database; the destructor points
// them back at the connection's own database.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/session_databases.h"
#include "layouts/record_file.h"

namespace brev::workflow {

class DatabaseVisit {
 public:
  DatabaseVisit(int16_t connection, std::initializer_list<RecordFile> files);
  ~DatabaseVisit();
  DatabaseVisit(const DatabaseVisit&) = delete;
  DatabaseVisit& operator=(const DatabaseVisit&) = delete;
  // False when the database's files cannot be opened.
  bool Select(const core::DatabaseRow& row);
  // True when the row names the connection's own database.
  bool IsOwn(const core::DatabaseRow& row) const;

 private:
  int16_t connection_;
  std::vector<RecordFile> files_;
  std::string directory_, prefix_;
};

}  // namespace brev::workflow
