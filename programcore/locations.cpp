/*
 * Works out where a file part, a document or a box is now, and what a box holds. A location is
 * sought first in the newest movement of the thing itself, then through the box that contains it
 * and that box's own movement. The current record of each file sits in a shared buffer: public
 * functions take their input from it, and reads for one answer replace what it held. Box contents
 * are looked up through OnMainConnection, which switches the connection and puts it back. One set
 * of functions builds sentences for display, another returns the bare code.
 */
#include "core/locations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/raw_date.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "core/record_files.h"

namespace brev::core {

namespace {

// Sorts after any clock time written as four digits, so together with MaxKeyDate the start key
// lies beyond real movements.
constexpr const char* kLatestTime = "9999";

// The line number written as its stored digits, where its row reads a number.
FieldDescriptor ContSequence() { return FieldAt(kCont, CONT_line_no.offset, CONT_line_no.length); }

// Keeps the type the field was stored with, so a date can be compared as a Date and not as text.
FieldValue Value(const FieldDescriptor& field) {
  FieldValue value;
  GetField(field, value);
  return value;
}

// A value that is no Date comes back as its plain text. Callers leave out the "since" part when
// that text is blank.
std::string DateText(const FieldValue& date) {
  if (const auto* d = std::get_if<Date>(&date)) return FormatShortDate(*d);
  return ValueText(date);
}

// Runs `read` with the blocks on the main connection, then gives them back
// the connection they carried, also when a read that failed ends it.
template <typename Read>
void OnMainConnection(Read read) {
  int16_t current = 0;
  db_io_get_connection(current);
  const ScopeExit given_back([current] { db_io_set_connection(current); });
  db_io_set_connection(MainConnection);
  read();
}

// Positions a movement file at the newest movement of the thing whose key
// fields are set; true when the start succeeded.
bool StartAtNewest(RecordFile file, const FieldDescriptor& date, const FieldDescriptor& time) {
  SetField(date, MaxKeyDate);
  SetField(time, std::string(kLatestTime));
  // The start only positions the file; the following db_io_next brings the record. That record may
  // belong to another thing, so callers compare its key fields before they use it.
  db_io_start(file, 0, 0, 1);
  return RecordFound(file);
}

std::string DispositionText(const std::string& code) {
  if (code == "003") return "Archives";
  if (code == "004") return "Intermediate storage";
  if (code == "005") return "Destroyed";
  if (code == "006") return "Missing";
  // Any other code ends here too, including the empty one that GetDocumentNowAtText passes on.
  return "Registry";
}

// "number - name" of an action officer, or the number alone when unknown.
std::string OfficerText(const std::string& officer) {
  SetField(AO_no, officer);
  db_io_read(kAo, 0, 0);
  if (!RecordFound(kAo)) return TrimRight(officer);
  return TrimRight(officer) + " - " + TrimRight(FieldText(AO_name));
}

void FindBoxOf(const std::string& file_no, const std::string& part_no, const std::string& registration_no,
               std::string& box_no, const std::string& database_name) {
  // Box contents are keyed by database name as well as by file part or registration number.
  // `box_no` is emptied first, so an empty answer means that no box was found.
  OnMainConnection([&] {
    box_no.clear();
    SetField(BXCT_file_no, file_no);
    SetField(BXCT_part_no, part_no);
    SetField(BXCT_registration, registration_no);
    SetField(BXCT_database, database_name);
    db_io_read(kBxct, 0, 0);
    if (RecordFound(kBxct)) box_no = FieldText(BXCT_box_no);
  });
}

// A box's place as a sentence, for a part whose box is `box`.
std::string BoxText(const std::string& box, const std::string& disposition, FieldValue& since) {
  bool found = false;
  OnMainConnection([&] {
    SetField(BOX_no, box);
    db_io_read(kBox, 0, 0);
    found = RecordFound(kBox);
  });
  // Without a box record the disposition is all there is to tell, and `since` stays as the caller
  // set it.
  if (!found) return DispositionText(disposition);

  std::string officer, space, place;
  std::string moved_box, kind;
  bool moved_found = false;
  OnMainConnection([&] {
    SetField(BXMV_box_no, box);
    if (StartAtNewest(kBxmv, BXMV_date, BXMV_time)) db_io_next(kBxmv, 0);
    moved_found = RecordFound(kBxmv);
  });
  moved_box = FieldText(BXMV_box_no);
  // The movement counts only when it was found and carries this box's number. Otherwise the space
  // noted in the box record itself is used.
  if (moved_box == TrimRight(box) && moved_found) {
    officer = FieldText(BXMV_ao_no);
    kind = FieldText(BXMV_kind);
    // The kind tells what BXMV_to means: a space for "S", a place for "R". At most one of the two
    // strings is filled from a movement.
    if (kind == "S") space = FieldText(BXMV_to);
    if (kind == "R") place = FieldText(BXMV_to);
    const FieldValue moved = Value(BXMV_date);
    const auto* moved_date = std::get_if<Date>(&moved);
    const auto* since_date = std::get_if<Date>(&since);
    // `since` only ever moves forward. A part there since 3 March in a box moved on 10 May gives
    // 10 May, while a box last moved in January leaves 3 March.
    if (moved_date && (!since_date || *since_date < *moved_date)) since = moved;
  } else {
    space = FieldText(BOX_space_no);
  }
  db_io_endstart(kBxmv);

  // An action officer who holds the box goes before any place or space.
  if (!IsBlank(officer)) return "Box " + box + " at " + OfficerText(officer);
  std::string location;
  if (!IsNulString(place))
    location = place;
  else if (!IsNulString(space))
    location = GetRecCenterSpace(space);
  // For a space the location is its code from GetRecCenterSpace and the space number follows, as
  // in "Box 12 at MAIN A1".
  if (!IsNulString(location)) return "Box " + box + " at " + location + " " + space;
  return "Box " + box;
}

}  // namespace

// Needs the FILE record to be current. Builds the sentence from the part's own movement, or from
// its box and disposition when no officer holds it.
void GetBoxLocationText(const std::string& database_name, std::string& text) {
  // The fields are copied before the lookups start, because those refill the shared buffers.
  const std::string file_no = FieldText(FILE_no), part_no = FieldText(FILE_part_no);
  FieldValue since = Value(FILE_date_created);
  const std::string disposition = FieldText(FILE_disposition);
  std::string box;
  FindBoxOfFilePart(file_no, part_no, box, database_name);

  // The part's newest movement.
  SetField(MOVE_file_no, file_no);
  SetField(MOVE_part_no, part_no);
  // Date and time are blank when the range is opened; StartAtNewest then overwrites them with the
  // greatest values for the start.
  SetField(MOVE_date, std::string(" "));
  SetField(MOVE_time, std::string("    "));
  db_io_startRange(kMove, 0);
  if (StartAtNewest(kMove, MOVE_date, MOVE_time)) db_io_next(kMove, 0);
  // Taken down before other calls change the status. It also covers a failed start, after which
  // db_io_next is not called.
  const bool moved = RecordFound(kMove);
  std::string officer = FieldText(MOVE_ao_no);
  // When the record belongs to another part, this one has never moved: the officer is dropped and
  // `since` remains the creation date.
  if (FieldText(MOVE_file_no) == file_no && moved && FieldText(MOVE_part_no) == part_no)
    since = Value(MOVE_date);
  else
    officer.clear();
  db_io_endstart(kMove);

  // A movement into the part's own box counts as being in the box.
  if (!box.empty() && TrimRight(officer) == TrimRight(PadToLength(box, 10))) officer.clear();

  text = IsBlank(officer) ? BoxText(box, disposition, since) : OfficerText(officer);
  // Formatted only after the line above, because BoxText may have put a later date into `since`.
  const std::string since_text = DateText(since);
  if (!IsBlank(since_text)) text += " since " + TrimRight(since_text) + " ";
}

// Needs the DOCS record to be current. An action officer goes first, then the box, then the
// retention status, and "Registry" when that is blank too.
void GetDocumentNowAtText(const std::string& database_name, std::string& text) {
  const std::string registration = FieldText(DOCS_registration);
  const std::string status = FieldText(DOCS_retention_status);
  const int32_t internal_no = FieldNumber(DOCS_internal_no);
  FieldValue since = Value(DOCS_date_received);
  // The document's own date stands in when the received date field holds no date.
  if (!std::holds_alternative<Date>(since)) since = Value(DOCS_date);
  std::string box;
  FindBoxOfDocument(registration, box, database_name);

  // The newest movement to an action officer ("M").
  std::string officer;
  SetField(DOMV_docintno, internal_no);
  if (StartAtNewest(kDomv, DOMV_date, DOMV_time)) {
    // Reads from the newest movement to older ones and stops at the first of kind "M", so later
    // movements of another kind are passed over. It also ends at the first record of another
    // document.
    for (db_io_next(kDomv, 0); RecordFound(kDomv) && FieldNumber(DOMV_docintno) == internal_no; db_io_next(kDomv, 0))
      if (FieldText(DOMV_kind) == "M") {
        officer = FieldText(DOMV_to);
        since = Value(DOMV_date);
        break;
      }
    db_io_endstart(kDomv);
  }
  if (!IsBlank(officer))
    text = OfficerText(officer);
  else if (!box.empty())
    text = BoxText(box, "", since);
  else
    text = IsBlank(status) ? std::string("Registry") : TrimRight(status);
  const std::string since_text = DateText(since);
  if (!IsBlank(since_text)) text += " since " + TrimRight(since_text) + " ";
}

// Gives the bare code from the movement, not a sentence, for the FILE record that is current. The
// result is empty when neither the part nor its box has a usable movement.
std::string GetFileLocationText() {
  const std::string file_no = FieldText(FILE_no), part_no = FieldText(FILE_part_no);
  std::string answer;
  SetField(MOVE_file_no, file_no);
  SetField(MOVE_part_no, part_no);
  if (StartAtNewest(kMove, MOVE_date, MOVE_time)) {
    db_io_next(kMove, 0);
    if (RecordFound(kMove) && SameText(FieldText(MOVE_file_no), file_no) && SameText(FieldText(MOVE_part_no), part_no))
      answer = FieldText(MOVE_ao_no);
    db_io_endstart(kMove);
  }
  // A part's own movement outranks its box; the box is looked up only when this code is blank.
  if (!IsBlank(answer)) return answer;

  std::string database_name, box;
  ipcReadString("DATABASENAME", database_name);
  FindBoxOfFilePart(file_no, part_no, box, database_name);
  if (box.empty()) return answer;
  SetField(BOX_no, box);
  db_io_read(kBox, 0, 0);
  // GetLatestBoxMovement takes the number from the BOX buffer, so the box must have been read just
  // before.
  return RecordFound(kBox) ? GetLatestBoxMovement() : std::string();
}

std::string GetDocumentLocationText() {
  // A document on file is wherever its file part is, so the parent FILE record is read and
  // GetFileLocationText answers from it. This replaces the FILE record that was current.
  if (SameText(FieldText(DOCS_on_file), "Y")) {
    SetField(FILE_no, FieldText(DOCS_file_no));
    SetField(FILE_part_no, FieldText(DOCS_file_part_no));
    db_io_read(kFile, 0, 0);
    return RecordFound(kFile) ? GetFileLocationText() : std::string();
  }
  std::string answer;
  const int32_t internal_no = FieldNumber(DOCS_internal_no);
  SetField(DOMV_docintno, internal_no);
  if (StartAtNewest(kDomv, DOMV_date, DOMV_time)) {
    db_io_next(kDomv, 0);
    // Starts at -1 so that without a record the comparison below does not match a document's
    // number.
    int32_t moved = -1;
    if (RecordFound(kDomv)) GetField(DOMV_docintno, moved);
    if (moved == internal_no) answer = FieldText(DOMV_to);
    db_io_endstart(kDomv);
  }
  if (!IsBlank(answer)) return answer;

  std::string database_name, box;
  ipcReadString("DATABASENAME", database_name);
  FindBoxOfDocument(FieldText(DOCS_registration), box, database_name);
  if (box.empty()) return {};
  SetField(BOX_no, box);
  db_io_read(kBox, 0, 0);
  return RecordFound(kBox) ? GetLatestBoxMovement() : std::string();
}

// Returns 0 when the document is not on file, -1 when its file was read and is now the current
// FILE record, and 99 when that file was not found. A blank flag counts as on file here, while
// GetDocumentLocationText wants "Y".
int16_t ReadParentFile() {
  const std::string flag = FieldText(DOCS_on_file);
  if (flag != "Y" && !IsBlank(flag)) return 0;
  SetField(FILE_no, FieldText(DOCS_file_no));
  SetField(FILE_part_no, FieldText(DOCS_file_part_no));
  db_io_read(kFile, 0, 0);
  return RecordFound(kFile) ? -1 : 99;
}

// Answers for the box in the BOX buffer with the action officer of its newest movement, or with an
// empty string when it has none.
std::string GetLatestBoxMovement() {
  const std::string box = FieldText(BOX_no);
  SetField(BXMV_box_no, box);
  if (!StartAtNewest(kBxmv, BXMV_date, BXMV_time)) return {};
  std::string answer;
  db_io_next(kBxmv, 0);
  if (RecordFound(kBxmv) && SameText(FieldText(BXMV_box_no), box)) answer = FieldText(BXMV_ao_no);
  db_io_endstart(kBxmv);
  return answer;
}

// Documents and file parts share one contents file. The key fields that do not apply are filled
// with blanks to their width, here 20 for the file and 4 for the part, so the exact read can
// match.
void FindBoxOfDocument(const std::string& registration_no, std::string& box_no, const std::string& database_name) {
  FindBoxOf(std::string(20, ' '), std::string(4, ' '), registration_no, box_no, database_name);
}

void FindBoxOfFilePart(const std::string& file_no, const std::string& part_no, std::string& box_no,
                       const std::string& database_name) {
  FindBoxOf(file_no, part_no, std::string(10, ' '), box_no, database_name);
}

std::string GetDocumentBoxNo(const std::string& registration_no) {
  std::string answer;
  int16_t current = 0;
  db_io_get_connection(current);
  std::string database_name;
  // Looked up for the connection in use before the switch, so the key names the database the
  // document came from and not the main one.
  FindDbName(current, database_name);
  OnMainConnection([&] {
    SetField(BXCT_registration, registration_no);
    SetField(BXCT_file_no, std::string(20, ' '));
    SetField(BXCT_part_no, std::string(4, ' '));
    SetField(BXCT_database, database_name);
    db_io_read(kBxct, 0, 0);
    if (RecordFound(kBxct) && SameText(FieldText(BXCT_registration), registration_no))
      answer = PadToLength(FieldText(BXCT_box_no), 20);
  });
  return answer;
}

std::string GetFileBoxNo(const std::string& file_no, const std::string& part_no) {
  std::string answer;
  // A numeric part number is keyed with four digits.
  std::string part = Trim(part_no);
  // "7" becomes "0007" and "12" becomes "0012", while "12A" or anything longer than four
  // characters stays as it is.
  if (!part.empty() && part.size() <= 4 && std::all_of(part.begin(), part.end(), ::isdigit))
    part = std::string(4 - part.size(), '0') + part;
  OnMainConnection([&] {
    SetField(BXCT_registration, std::string(10, ' '));
    SetField(BXCT_file_no, file_no);
    SetField(BXCT_part_no, part);
    // The key carries no database name, so the entry is reached by a start and a next instead of
    // an exact read. The comparison below makes sure it belongs to this part.
    SetField(BXCT_database, std::string(10, ' '));
    db_io_start(kBxct, 0, 0, 1);
    db_io_next(kBxct, 0);
    if (RecordFound(kBxct) && SameText(FieldText(BXCT_part_no), part) && SameText(FieldText(BXCT_file_no), file_no))
      answer = PadToLength(FieldText(BXCT_box_no), 20);
    db_io_endstart(kBxct);
  });
  return answer;
}

void GetOtherBoxContent(int32_t box_internal_no, std::string& text) {
  // The caller's status is put back at the end, so showing box contents does not disturb a scan
  // whose result is still being tested.
  const int16_t kept = db_io_erc;
  text.clear();
  try {
    char number[16];
    // The key is stored as eight digits with leading zeros: 42 becomes "00000042".
    std::snprintf(number, sizeof number, "%08d", box_internal_no);
    SetField(CONT_internal_no, std::string(number));
    SetField(ContSequence(), std::string("001"));
    db_io_start(kCont, 0, 0, 1);
    for (db_io_next(kCont, 0); RecordFound(kCont); db_io_next(kCont, 0)) {
      // The lines of one box follow each other, so the first foreign number ends the text. Lines
      // are joined without anything between them.
      if (FieldNumber(CONT_internal_no) != box_internal_no) break;
      text += FieldText(CONT_text);
    }
    db_io_endstart(kCont);
  } catch (const std::exception&) {
    ShowMessage("Can't extract other box content", 0, "");
  }
  db_io_erc = kept;
}

namespace {

constexpr char kContentUnread[] = "Can't extract other box content.";

// GetBoxContentText's read, which throws when CONT cannot be read; the
// caller keeps db_io_erc.
std::string FirstContentLine(int32_t number, int16_t length) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", number);
  SetField(CONT_internal_no, std::string(digits));
  SetField(ContSequence(), std::string("001"));
  db_io_read(kCont, 0, 0);
  std::string text;
  // The number read back is compared as a number: the caller may pass it
  // with leading zeros.
  if (RecordFound(kCont) && FieldNumber(CONT_internal_no) == number) text = TrimRight(FieldText(CONT_text));
  // A length of 0 leaves the line whole; a length of 5 cuts "Invoices" to "Invoi".
  if (length != 0 && text.size() >= static_cast<size_t>(length)) text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

// False means the read failed and the user was told. A box without a content line gives true and
// an empty text.
bool GetBoxContentText(const std::string& content_number, int16_t length, std::string& text) {
  const int16_t kept = db_io_erc;
  const ScopeExit restore([kept] { db_io_erc = kept; });
  text.clear();
  try {
    // The number may come with blanks or leading zeros; text that does not begin with a number
    // counts as 0.
    text = FirstContentLine(static_cast<int32_t>(std::strtol(Trim(content_number).c_str(), nullptr, 10)), length);
    return true;
  } catch (const std::exception&) {
    ShowMessage(kContentUnread, 16, "");
    return false;
  }
}

// Made for callers that ask for many boxes in a row: a failure is noted and answered with an empty
// string, and TellFailure later shows a single message for all of them.
std::string BoxContentTexts::Of(int32_t box_internal_no, int16_t length) {
  const int16_t kept = db_io_erc;
  const ScopeExit restore([kept] { db_io_erc = kept; });
  try {
    return FirstContentLine(box_internal_no, length);
  } catch (const std::exception&) {
    // Only the first failure is kept. The status is read here because the scope exit restores the
    // old one on return.
    if (!failed_status_) failed_status_ = db_io_erc;
    return {};
  }
}

void BoxContentTexts::TellFailure() {
  if (!failed_status_) return;
  ShowMessage(WithUnreachableReason(kContentUnread, *failed_status_), 16, "");
  // Cleared after telling, so a second call stays silent until another read fails.
  failed_status_.reset();
}

// Returns the code stored with the space in SPCE, read on the main connection, or an empty string
// for an unknown space.
std::string GetRecCenterSpace(const std::string& space_no) {
  std::string answer;
  OnMainConnection([&] {
    SetField(SPCE_no, space_no);
    db_io_read(kSpce, 0, 0);
    if (RecordFound(kSpce)) answer = FieldText(SPCE_rc_code);
  });
  return answer;
}

}  // namespace brev::core
