#include "core/locations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/data_dictionary.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/raw_date.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/record_files.h"

namespace brev::core {

namespace {

constexpr const char* kLatestTime = "9999";

const FieldDescriptor kFileDisposition = FieldAt(kFile, 20, 3), kFileCreated = FieldAt(kFile, 362, 4, kFieldDate);
const FieldDescriptor kMoveFile = FieldAt(kMove, 0, 20), kMoveDate = FieldAt(kMove, 20, 4, kFieldDate),
                      kMoveTime = FieldAt(kMove, 24, 4), kMoveOfficer = FieldAt(kMove, 28, 10),
                      kMovePart = FieldAt(kMove, 39, 4);
const FieldDescriptor kDocsInternal = FieldAt(kDocs, 24, 8, kFieldNumber);
const FieldDescriptor kDomvInternal = FieldAt(kDomv, 0, 8, kFieldNumber), kDomvDate = FieldAt(kDomv, 8, 4, kFieldDate),
                      kDomvTime = FieldAt(kDomv, 12, 4), kDomvDestination = FieldAt(kDomv, 27, 20);
const FieldDescriptor kBoxNo = FieldAt(kBox, 0, 20), kBoxSpace = FieldAt(kBox, 20, 20);
const FieldDescriptor kBxmvBox = FieldAt(kBxmv, 0, 20), kBxmvDate = FieldAt(kBxmv, 20, 4, kFieldDate),
                      kBxmvTime = FieldAt(kBxmv, 24, 4), kBxmvOfficer = FieldAt(kBxmv, 28, 10),
                      kBxmvKind = FieldAt(kBxmv, 38, 1), kBxmvDestination = FieldAt(kBxmv, 39, 20);
const FieldDescriptor kBxctBox = FieldAt(kBxct, 0, 20), kBxctFile = FieldAt(kBxct, 20, 20),
                      kBxctPart = FieldAt(kBxct, 40, 4), kBxctRegistration = FieldAt(kBxct, 44, 10),
                      kBxctDatabase = FieldAt(kBxct, 54, 10);
const FieldDescriptor kSpceNo = FieldAt(kSpce, 0, 20), kSpceCentre = FieldAt(kSpce, 40, 20);
const FieldDescriptor kContInternal = FieldAt(kCont, 0, 8, kFieldNumber), kContSequence = FieldAt(kCont, 8, 3),
                      kContText = FieldAt(kCont, 11, 500);
const FieldDescriptor kAoNo = FieldAt(kAo, 0, 10), kAoName = FieldAt(kAo, 10, 30);


FieldValue Value(const FieldDescriptor& field) {
  FieldValue value;
  GetField(field, value);
  return value;
}

std::string DateText(const FieldValue& date) {
  if (const auto* d = std::get_if<Date>(&date)) return FormatShortDate(*d);
  return ValueText(date);
}

// Runs `read` with the blocks on the main connection, then gives them back
// the connection they carried.
template <typename Read>
void OnMainConnection(Read read) {
  int16_t current = 0;
  db_io_get_connection(current);
  db_io_set_connection(MainConnection);
  read();
  db_io_set_connection(current);
}

// Positions a movement file at the newest movement of the thing whose key
// fields are set; true when the start succeeded.
bool StartAtNewest(RecordFile file, const FieldDescriptor& date, const FieldDescriptor& time) {
  SetField(date, MaxKeyDate);
  SetField(time, std::string(kLatestTime));
  db_io_start(file, 0, 0, 1);
  return db_io_erc == 0;
}

std::string DispositionText(const std::string& code) {
  if (code == "003") return "Archives";
  if (code == "004") return "Intermediate storage";
  if (code == "005") return "Destroyed";
  if (code == "006") return "Missing";
  return "Registry";
}

// "number - name" of an action officer, or the number alone when unknown.
std::string OfficerText(const std::string& officer) {
  SetField(kAoNo, officer);
  db_io_read(kAo, 0, 0);
  if (db_io_erc != 0) return TrimRight(officer);
  return TrimRight(officer) + " - " + TrimRight(FieldText(kAoName));
}

void FindBoxOf(const std::string& file_no, const std::string& part_no, const std::string& registration_no,
               std::string& box_no, const std::string& database_name) {
  OnMainConnection([&] {
    box_no.clear();
    SetField(kBxctFile, file_no);
    SetField(kBxctPart, part_no);
    SetField(kBxctRegistration, registration_no);
    SetField(kBxctDatabase, database_name);
    db_io_read(kBxct, 0, 0);
    if (db_io_erc == 0) box_no = FieldText(kBxctBox);
  });
}

// A box's place as a sentence, for a part whose box is `box`.
std::string BoxText(const std::string& box, const std::string& disposition, FieldValue& since) {
  bool found = false;
  OnMainConnection([&] {
    SetField(kBoxNo, box);
    db_io_read(kBox, 0, 0);
    found = db_io_erc == 0;
  });
  if (!found) return DispositionText(disposition);

  std::string officer, space, place;
  std::string moved_box, kind;
  int16_t status = 0;
  OnMainConnection([&] {
    SetField(kBxmvBox, box);
    StartAtNewest(kBxmv, kBxmvDate, kBxmvTime);
    db_io_next(kBxmv, 0);
    status = db_io_erc;
  });
  moved_box = FieldText(kBxmvBox);
  if (moved_box == TrimRight(box) && status == 0) {
    officer = FieldText(kBxmvOfficer);
    kind = FieldText(kBxmvKind);
    if (kind == "S") space = FieldText(kBxmvDestination);
    if (kind == "R") place = FieldText(kBxmvDestination);
    const FieldValue moved = Value(kBxmvDate);
    const auto* moved_date = std::get_if<Date>(&moved);
    const auto* since_date = std::get_if<Date>(&since);
    if (moved_date && (!since_date || *since_date < *moved_date)) since = moved;
  } else {
    space = FieldText(kBoxSpace);
  }
  db_io_endstart(kBxmv);

  if (!IsBlank(officer)) return "Box " + box + " at " + OfficerText(officer);
  std::string location;
  if (!IsNulString(place))
    location = place;
  else if (!IsNulString(space))
    location = GetRecCenterSpace(space);
  if (!IsNulString(location)) return "Box " + box + " at " + location + " " + space;
  return "Box " + box;
}

}  // namespace

void GetBoxLocationText(const std::string& database_name, std::string& text) {
  const std::string file_no = FieldText(kFileNo), part_no = FieldText(kFilePart);
  FieldValue since = Value(kFileCreated);
  const std::string disposition = FieldText(kFileDisposition);
  std::string box;
  FindBoxOfFilePart(file_no, part_no, box, database_name);

  // The part's newest movement.
  SetField(kMoveFile, file_no);
  SetField(kMovePart, part_no);
  SetField(kMoveDate, std::string(" "));
  SetField(kMoveTime, std::string("    "));
  db_io_startRange(kMove, 0);
  StartAtNewest(kMove, kMoveDate, kMoveTime);
  db_io_next(kMove, 0);
  std::string officer = FieldText(kMoveOfficer);
  if (FieldText(kMoveFile) == file_no && db_io_erc == 0 && FieldText(kMovePart) == part_no)
    since = Value(kMoveDate);
  else
    officer.clear();
  db_io_endstart(kMove);

  // A movement into the part's own box counts as being in the box.
  if (!box.empty() && TrimRight(officer) == TrimRight(PadToLength(box, 10))) officer.clear();

  text = IsBlank(officer) ? BoxText(box, disposition, since) : OfficerText(officer);
  const std::string since_text = DateText(since);
  if (!IsBlank(since_text)) text += " since " + TrimRight(since_text) + " ";
}

void GetDocumentNowAtText(const std::string& database_name, std::string& text) {
  const std::string registration = FieldText(kDocsRegistration);
  const std::string status = FieldText(FieldAt(kDocs, 485, 10));
  const int32_t internal_no = FieldNumber(kDocsInternal);
  FieldValue since = Value(FieldAt(kDocs, 89, 4, kFieldDate));
  if (!std::holds_alternative<Date>(since)) since = Value(FieldAt(kDocs, 85, 4, kFieldDate));
  std::string box;
  FindBoxOfDocument(registration, box, database_name);

  // The newest movement to an action officer ("M").
  std::string officer;
  SetField(kDomvInternal, internal_no);
  if (StartAtNewest(kDomv, kDomvDate, kDomvTime)) {
    for (db_io_next(kDomv, 0); db_io_erc == 0 && FieldNumber(kDomvInternal) == internal_no; db_io_next(kDomv, 0))
      if (FieldText(FieldAt(kDomv, 26, 1)) == "M") {
        officer = FieldText(kDomvDestination);
        since = Value(kDomvDate);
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

std::string GetFileLocationText() {
  const std::string file_no = FieldText(kFileNo), part_no = FieldText(kFilePart);
  std::string answer;
  SetField(kMoveFile, file_no);
  SetField(kMovePart, part_no);
  if (StartAtNewest(kMove, kMoveDate, kMoveTime)) {
    db_io_next(kMove, 0);
    if (db_io_erc == 0 && SameText(FieldText(kMoveFile), file_no) && SameText(FieldText(kMovePart), part_no))
      answer = FieldText(kMoveOfficer);
    db_io_endstart(kMove);
  }
  if (!IsBlank(answer)) return answer;

  std::string database_name, box;
  ipcReadString("DATABASENAME", database_name);
  FindBoxOfFilePart(file_no, part_no, box, database_name);
  if (box.empty()) return answer;
  SetField(kBoxNo, box);
  db_io_read(kBox, 0, 0);
  return db_io_erc == 0 ? GetLatestBoxMovement() : std::string();
}

std::string GetDocumentLocationText() {
  if (SameText(FieldText(kDocsOnFile), "Y")) {
    SetField(kFileNo, FieldText(kDocsFile));
    SetField(kFilePart, FieldText(kDocsPart));
    db_io_read(kFile, 0, 0);
    return db_io_erc == 0 ? GetFileLocationText() : std::string();
  }
  std::string answer;
  const int32_t internal_no = FieldNumber(kDocsInternal);
  SetField(kDomvInternal, internal_no);
  if (StartAtNewest(kDomv, kDomvDate, kDomvTime)) {
    db_io_next(kDomv, 0);
    int32_t moved = -1;
    if (db_io_erc == 0) GetField(kDomvInternal, moved);
    if (db_io_erc == 0 && moved == internal_no) answer = FieldText(kDomvDestination);
    db_io_endstart(kDomv);
  }
  if (!IsBlank(answer)) return answer;

  std::string database_name, box;
  ipcReadString("DATABASENAME", database_name);
  FindBoxOfDocument(FieldText(kDocsRegistration), box, database_name);
  if (box.empty()) return {};
  SetField(kBoxNo, box);
  db_io_read(kBox, 0, 0);
  return db_io_erc == 0 ? GetLatestBoxMovement() : std::string();
}

int16_t ReadParentFile() {
  const std::string flag = FieldText(kDocsOnFile);
  if (flag != "Y" && !IsBlank(flag)) return 0;
  SetField(kFileNo, FieldText(kDocsFile));
  SetField(kFilePart, FieldText(kDocsPart));
  db_io_read(kFile, 0, 0);
  return db_io_erc == 0 ? -1 : 99;
}

std::string GetLatestBoxMovement() {
  const std::string box = FieldText(kBoxNo);
  SetField(kBxmvBox, box);
  if (!StartAtNewest(kBxmv, kBxmvDate, kBxmvTime)) return {};
  std::string answer;
  db_io_next(kBxmv, 0);
  if (db_io_erc == 0 && SameText(FieldText(kBxmvBox), box)) answer = FieldText(kBxmvOfficer);
  db_io_endstart(kBxmv);
  return answer;
}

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
  FindDbName(current, database_name);
  OnMainConnection([&] {
    SetField(kBxctRegistration, registration_no);
    SetField(kBxctFile, std::string(20, ' '));
    SetField(kBxctPart, std::string(4, ' '));
    SetField(kBxctDatabase, database_name);
    db_io_read(kBxct, 0, 0);
    if (db_io_erc == 0 && SameText(FieldText(kBxctRegistration), registration_no))
      answer = PadToLength(FieldText(kBxctBox), 20);
  });
  return answer;
}

std::string GetFileBoxNo(const std::string& file_no, const std::string& part_no) {
  std::string answer;
  // A numeric part number is keyed with four digits.
  std::string part = Trim(part_no);
  if (!part.empty() && part.size() <= 4 && std::all_of(part.begin(), part.end(), ::isdigit))
    part = std::string(4 - part.size(), '0') + part;
  OnMainConnection([&] {
    SetField(kBxctRegistration, std::string(10, ' '));
    SetField(kBxctFile, file_no);
    SetField(kBxctPart, part);
    SetField(kBxctDatabase, std::string(10, ' '));
    db_io_start(kBxct, 0, 0, 1);
    db_io_next(kBxct, 0);
    if (db_io_erc == 0 && SameText(FieldText(kBxctPart), part) && SameText(FieldText(kBxctFile), file_no))
      answer = PadToLength(FieldText(kBxctBox), 20);
    db_io_endstart(kBxct);
  });
  return answer;
}

void GetOtherBoxContent(int32_t box_internal_no, std::string& text) {
  const int16_t kept = db_io_erc;
  text.clear();
  try {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", box_internal_no);
    SetField(kContInternal, std::string(number));
    SetField(kContSequence, std::string("001"));
    db_io_start(kCont, 0, 0, 1);
    for (db_io_next(kCont, 0); db_io_erc == 0; db_io_next(kCont, 0)) {
      if (FieldNumber(kContInternal) != box_internal_no) break;
      text += FieldText(kContText);
    }
    db_io_endstart(kCont);
  } catch (const std::exception&) {
    ShowMessage("Can't extract other box content", 0, "");
  }
  db_io_erc = kept;
}

bool GetBoxContentText(const std::string& content_number, int16_t length, std::string& text) {
  const int16_t kept = db_io_erc;
  text.clear();
  bool done = false;
  try {
    const int32_t number = static_cast<int32_t>(std::strtol(Trim(content_number).c_str(), nullptr, 10));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", number);
    SetField(kContInternal, std::string(digits));
    SetField(kContSequence, std::string("001"));
    db_io_read(kCont, 0, 0);
    // The number read back is compared as a number: the caller may pass it
    // with leading zeros.
    if (db_io_erc == 0 && FieldNumber(kContInternal) == number) text = TrimRight(FieldText(kContText));
    if (length != 0 && text.size() >= static_cast<size_t>(length)) text.resize(static_cast<size_t>(length));
    done = true;
  } catch (const std::exception&) {
    ShowMessage("Can't extract other box content.", 16, "");
  }
  db_io_erc = kept;
  return done;
}

std::string GetRecCenterSpace(const std::string& space_no) {
  std::string answer;
  OnMainConnection([&] {
    SetField(kSpceNo, space_no);
    db_io_read(kSpce, 0, 0);
    if (db_io_erc == 0) answer = FieldText(kSpceCentre);
  });
  return answer;
}

}  // namespace brev::core
