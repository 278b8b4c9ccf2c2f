// Document-management log and program-instance values.
//
// The log holds one 128-byte record per action, numbered from the sequence
// kept in the configuration record C00. Program-instance values are the
// 4-byte module handles (process ids) that the launcher registers in the
// session store.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "brantel32/brantel32.h"
#include "helpers.h"
#include "ipcstore/ipcstore.h"
#include "trace.h"

namespace {

// Offsets into the C00 record: logging runs only if byte 384 is 'Y', and the sequence is six
// decimal digits in bytes 395 to 400.
constexpr int kLoggingSwitch = 384;
constexpr int kSequence = 395;
constexpr int kSequenceWidth = 6;

// The record is copied to the log byte for byte, so the order and widths of these fields are the
// file format; the assertions below pin them.
struct [[gnu::packed]] DmsLogRecord {
  unsigned char date[4];
  char sequence[6];
  char action;
  char b_84[8];      // record B bytes 84-91
  char b_0[20];      // record B bytes 0-19
  char b_1028[4];    // record B bytes 1,028-1,031
  char a_24[8];      // record A bytes 24-31
  char a_588[10];    // record A bytes 588-597
  char user_id[30];
  char value[10];    // actions D and L
  char spare[27];
};
static_assert(sizeof(DmsLogRecord) == 128);
static_assert(offsetof(DmsLogRecord, b_84) == 11);
static_assert(offsetof(DmsLogRecord, b_0) == 19);
static_assert(offsetof(DmsLogRecord, b_1028) == 39);
static_assert(offsetof(DmsLogRecord, a_24) == 43);
static_assert(offsetof(DmsLogRecord, a_588) == 51);
static_assert(offsetof(DmsLogRecord, user_id) == 61);
static_assert(offsetof(DmsLogRecord, value) == 91);
static_assert(offsetof(DmsLogRecord, spare) == 101);

// The field has no terminator, so it is copied into a zeroed buffer one byte longer before strtol
// reads it. "000041" gives 41; a blank field gives 0, which makes the next number 1.
long stored_sequence(const char* c00) {
  char digits[kSequenceWidth + 1] = {};
  std::memcpy(digits, c00 + kSequence, kSequenceWidth);
  return std::strtol(digits, nullptr, 10);
}

}  // namespace

// The two codes are suppressed for this one open only, and its result is kept before the switches
// are turned back.
extern "C" short io_open_dmslog(FileControlBlock* log, const char* name) {
  io_suppress(4, 1);
  io_suppress(12, 1);
  const short rc = io_open(log, name);
  io_suppress(4, 0);
  io_suppress(12, 0);
  return rc;
}

extern "C" short io_close_dmslog(FileControlBlock* log) {
  io_suppress(3, 1);
  const short rc = io_close(log);
  io_suppress(3, 0);
  return rc;
}

// Returns -1 once the record is written, and also for action M, which touches no file; 0 means
// nothing was logged. Only one of a and b is read, depending on the action.
extern "C" short io_write_dmslog(FileControlBlock* c00, FileControlBlock* log, const FileControlBlock* a,
                                 const FileControlBlock* b, char action, const char* value10, short update) {
  if (action == 'M') return -1;
  std::memcpy(c00->record, "C00", 3);
  if (io_read(c00, 0, 0) != 0) return 0;
  if (c00->record[kLoggingSwitch] != 'Y') return 0;
  // Done only when logging is on, and matched by the io_unlock calls below. The sequence is then
  // taken from this second read, not from the first.
  if (update != 0 && io_read(c00, 0, 1) != 0) return 0;

  DmsLogRecord rec;
  std::memset(&rec, ' ', sizeof rec);
  // Only one of these two fields is filled from a source record later; the other keeps its zeros,
  // while unused text fields stay blank.
  std::memset(rec.b_84, '0', sizeof rec.b_84);
  std::memset(rec.a_24, '0', sizeof rec.a_24);
  TRACE_Msg2("before get date");
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  TRACE_Msg2("before copy date to buffer");
  brev::indexlib::binary_date(tm, rec.date);
  TRACE_Msg2("after copy date to buffer");
  const long sequence = stored_sequence(c00->record) + 1;
  char digits[16];
  // Keeps the number at six digits: 42 becomes "000042", and 999999 is followed by "000000".
  std::snprintf(digits, sizeof digits, "%.6ld", sequence % 1000000);
  std::memcpy(rec.sequence, digits, kSequenceWidth);
  rec.action = action;
  // D and L both carry a value, yet they part here: L lies in the range and reads a, D lies before
  // it and reads b.
  if (action >= 'E' && action <= 'L') {
    std::memcpy(rec.a_24, a->record + 24, sizeof rec.a_24);
    std::memcpy(rec.a_588, a->record + 588, sizeof rec.a_588);
  } else {
    std::memcpy(rec.b_84, b->record + 84, sizeof rec.b_84);
    std::memcpy(rec.b_0, b->record, sizeof rec.b_0);
    std::memcpy(rec.b_1028, b->record + 1028, sizeof rec.b_1028);
  }
  if ((action == 'D' || action == 'L') && value10 != nullptr) std::memcpy(rec.value, value10, sizeof rec.value);
  const std::string user = brev::indexlib::read_session_text("USER_ID", 30, nullptr);
  // The text must not exceed the 30 bytes of user_id; a shorter one leaves blanks behind it. Only
  // ASCII letters are raised, whatever the locale.
  for (size_t k = 0; k < user.size(); ++k) {
    const char c = user[k];
    rec.user_id[k] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }

  TRACE_Msg2("before write to dms");
  std::memcpy(log->record, &rec, sizeof rec);
  if (io_write(log) != 0) {
    if (update != 0) io_unlock(c00);
    return 0;  // nothing logged: the sequence stays as it was
  }
  TRACE_Msg2("after write to dms");
  // Without update the new number exists only in the caller's c00 buffer. The next call reads C00
  // again, so a caller that does not rewrite the record gets the same number twice.
  std::memcpy(c00->record + kSequence, digits, kSequenceWidth);
  if (update != 0) {
    io_rewrite(c00);
    io_unlock(c00);
  }
  return -1;
}

// Stores this module's handle under the given name; FindAppIndex finds it again only under
// AppIdxInst00 to AppIdxInst19.
extern "C" void WriteAppIdxInst(const char* name) {
  const int32_t handle = brev::indexlib::module_handle();
  const short rc = ipc_write(name, &handle, sizeof handle);
  if (rc != 0) io_report_error(rc, "IPC write error");
}

// Returns the lowest index whose stored handle is this module's own, or -1 if none of the 20 names
// holds it.
extern "C" short FindAppIndex(void) {
  const int32_t self = brev::indexlib::module_handle();
  for (short index = 0; index < 20; ++index) {
    char name[24];
    std::snprintf(name, sizeof name, "AppIdxInst%02d", index);
    int32_t value = 0;
    short length = 0;
    // An entry counts only if it is exactly four bytes long, so a shorter value cannot match by
    // its leading bytes.
    if (ipc_read_cap(name, &value, sizeof value, &length) == 0 && length == sizeof value && value == self)
      return index;
  }
  return -1;
}
