// Records that cannot be reached: a record operation that failed with
// kUnreachable is told to the user in one message, which names the database
// folder or the records server with the system's or the server's own answer,
// as the record library gave it. Nothing of it reads as a missing record, a
// wrong password or a lock another user holds.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "layouts/record_file.h"

namespace brev::core {

// `text` as a sentence: a capital first, a full stop last unless it ends
// one already (the server's own words may end with a question).
std::string AsSentence(std::string text);

// The message of a record operation that failed with kUnreachable: the
// record library's reason as a sentence, then " Erc = " and the status.
std::string UnreachableRecordsMessage();

// A caller's own message for a failed `status`: when the records cannot be
// reached, the record library's reason follows on a line of its own.
std::string WithUnreachableReason(const std::string& message, int16_t status);

// A read of `file` that failed with `status` other than NoSuchRecord, thrown
// where a list would otherwise go on without the record: "Error #" + status
// + " while reading " + the file's code + " rec.".
class RecordReadError : public std::runtime_error {
 public:
  RecordReadError(RecordFile file, int16_t status);
  // The error's words and, for records that could not be reached, the
  // record library's reason as it stood when the read failed, on a line of
  // its own: what the user is told, whatever was read or opened since.
  const std::string& Told() const { return told_; }

 private:
  std::string told_;
};

// The one rule by which a read of `file` answers whether there is a record:
// after a read, find, start, next, previous or record-number read, true when
// it found one (db_io_erc 0), false when the records say there is none
// (NoSuchRecord: not found, the end of a scan). Any other status says
// nothing of the records: it throws RecordReadError, so that no lookup,
// detail window or list tells a read that failed as "not found", or ends a
// list there as though the records had run out.
bool RecordFound(RecordFile file);

// Every message of the program as the user is shown it (core::ShowMessage,
// and forms::MsgBox once InstallFormServices has run): while the latest
// record operation found the records unreachable
// (db_io_records_unreachable), the record library's reason follows the
// window's own words on a line of its own, unless they name it already.
// So no window's failed read is told without its cause.
std::string WithUnreachableRecordsNamed(const std::string& message);

}  // namespace brev::core
