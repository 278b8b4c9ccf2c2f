/*
 * Words the messages for failed record reads, adding why the records cannot be reached when that
 * is the cause.
 */
#include "core/unreachable_records.h"

#include <cctype>

#include "core/record_layer.h"

namespace brev::core {

namespace {

std::string UnreachableReason() {
  const std::string reason = db_io_open_failure();
  return AsSentence(reason.empty() ? "the records database cannot be reached" : reason);
}

}  // namespace

std::string AsSentence(std::string text) {
  if (text.empty()) return text;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  // Without any such mark the search gives npos, which also differs from the last position, so the
  // full stop is added.
  if (text.find_last_of(".?!") != text.size() - 1) text += '.';
  return text;
}

std::string UnreachableRecordsMessage() { return UnreachableReason() + " Erc = " + std::to_string(kUnreachable); }

std::string WithUnreachableReason(const std::string& message, int16_t status) {
  return status == kUnreachable ? message + "\n" + UnreachableReason() : message;
}

// what() keeps the bare error line, while told_ adds the reason when the status is kUnreachable.
RecordReadError::RecordReadError(RecordFile file, int16_t status)
    : std::runtime_error("Error #" + std::to_string(status) + " while reading " +
                         std::string(layouts::RecordFileRowOf(file).code) + " rec."),
      told_(WithUnreachableReason(what(), status)) {}

// Judges db_io_erc as it stands, so call it before another record call; a missing record is an
// answer, other failures throw.
bool RecordFound(RecordFile file) {
  if (db_io_erc == 0) return true;
  if (NoSuchRecord(db_io_erc)) return false;
  throw RecordReadError(file, db_io_erc);
}

std::string WithUnreachableRecordsNamed(const std::string& message) {
  if (!db_io_records_unreachable()) return message;
  const std::string reason = UnreachableReason();
  // A message that went through WithUnreachableReason may hold the reason already; it is not told
  // twice.
  if (message.find(reason) != std::string::npos) return message;
  return message.empty() ? reason : message + "\n" + reason;
}

}  // namespace brev::core
