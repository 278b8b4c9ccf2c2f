// Everything here reads record buffers and the lists built at start-up;
// nothing writes to the database. List sizes are not limited to 16 bits.
#include "core/rights.h"

#include <algorithm>
#include <functional>

#include "core/configuration.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "core/record_files.h"

namespace brev::core {

bool SecurityUnrestricted = false;
SecurityList AllowedSecurityList;
SecurityList AllowedBoxSecurityList;
SecurityList GlobalAllowedSecurityList;
std::vector<UserDatabase> UserDatabaseList;
SecurityCodeTableSet SecurityCodeTables;
SecurityCodeTableSet GlobalSecurityCodeTables;
std::string CodeSecuritySwitch;
int32_t DefaultSecurityBookmark = 0;

bool SecurityList::Holds(int32_t bookmark) const {
  return std::find(bookmarks.begin() + 1, bookmarks.end(), bookmark) != bookmarks.end();
}

namespace {

// Switch 18 "Y" lets a user without an action officer number see everything.
bool ComputeUnrestricted(const std::string& ao) {
  return CodeSwitches1.size() > 18 && SameText(CodeSwitches1[18], "Y") && IsBlank(ao);
}


void LoadBoxGrants(RecordFile file) {
  std::string directory, prefix;
  db_io_getDirectory(MainConnection, directory, prefix);
  SecurityUnrestricted = ComputeUnrestricted(UserActionOfficerNumber());
  if (!SecurityUnrestricted) {
    for (const auto& database : UserDatabaseList) {
      if (IsBlank(database.ao_no)) continue;
      db_io_setDirectory(MainConnection, "data", database.prefix);
      db_io_open(file, "");
      ForEachGrant(file, database.ao_no, [](int32_t bookmark) {
        if (AllowedBoxSecurityList.Holds(bookmark)) return true;
        return AppendGrant(AllowedBoxSecurityList, bookmark);
      });
      db_io_close(file);
    }
  }
  db_io_setDirectory(MainConnection, directory, prefix);
}

// Appends every record of a scan whose security code is set.
void AppendSecured(const FieldDescriptor& code, const FieldDescriptor& security,
                   SecurityCodeTable& table) {
  const int32_t bookmark = FieldNumber(security);
  if (bookmark > 0) table.push_back({FieldText(code), bookmark});
}

void LoadFileTable(RecordFile file, const FieldDescriptor& code, int security_offset, SecurityCodeTable& table) {
  table.assign(1, {});
  const FieldDescriptor security = FieldAt(file, security_offset, 6, kFieldNumber);
  ClearRecordBuffer(file);
  db_io_start(file, 0, 0, 1025);
  for (db_io_next(file, 0); db_io_erc == 0; db_io_next(file, 0)) AppendSecured(code, security, table);
  db_io_endstart(file);
}

void LoadCodeTypeSecurity(char type, SecurityCodeTable& table) {
  table.assign(1, {});
  const FieldDescriptor type_field = FieldAt(kCode, 0, 1), code = FieldAt(kCode, 1, 10);
  const FieldDescriptor security = FieldAt(kCode, 512, 6, kFieldNumber);
  const std::string letter(1, type);
  ClearRecordBuffer(kCode);
  SetField(type_field, letter);
  SetField(code, std::string(10, 'Z'));
  db_io_startRange(kCode, 0);
  SetField(type_field, letter);
  SetField(code, std::string(10, ' '));
  db_io_start(kCode, 0, 0, 1025);
  for (db_io_next(kCode, 0); db_io_erc == 0 && SameText(FieldText(type_field), letter); db_io_next(kCode, 0))
    AppendSecured(code, security, table);
  db_io_endstart(kCode);
}

void LoadTables(SecurityCodeTableSet& tables) {
  LoadFileTable(kKwth, FieldAt(kKwth, 1, 50), 765, tables[kTermsTable]);
  LoadFileTable(kLocn, FieldAt(kLocn, 0, 4), 34, tables[kLocationsTable]);
  LoadFileTable(kDept, FieldAt(kDept, 0, 4), 54, tables[kDepartmentsTable]);
  db_io_setDirectory(MainConnection, "DATA", "std");
  db_io_open(kSers, "");
  LoadFileTable(kSers, FieldAt(kSers, 0, 10), 82, tables[kSeriesTable]);
  db_io_close(kSers);
  db_io_setDirectory(MainConnection, DatabaseDir, DbPrefix);
  LoadFileTable(kAut, FieldAt(kAut, 0, 50), 465, tables[kAuthorsTable]);
  const char types[] = "SVMEO123456";
  for (int i = 0; i < 11; ++i) LoadCodeTypeSecurity(types[i], tables[kCodeS + i]);
  LoadCodeTypeSecurity('8', tables[kCode8]);
}

// One coded field of a record and the table its values are looked up in.
struct CodedField {
  int offset, length;
  SecurityTable table;
};
struct RecordRule {
  RecordFile file;
  int security_offset;
  std::vector<CodedField> coded;
};

std::vector<CodedField> TenCodes(int first, SecurityTable table) {
  std::vector<CodedField> fields;
  for (int i = 0; i < 10; ++i) fields.push_back({first + 10 * i, 10, table});
  return fields;
}

RecordRule Concat(RecordRule rule, const std::vector<CodedField>& more, const std::vector<CodedField>& after = {}) {
  rule.coded.insert(rule.coded.end(), more.begin(), more.end());
  rule.coded.insert(rule.coded.end(), after.begin(), after.end());
  return rule;
}

const RecordRule& FileRule() {
  static const RecordRule rule = Concat(
      {kFile, 1153,
       {{148, 50, kTermsTable}, {198, 50, kTermsTable}, {248, 50, kTermsTable}, {298, 50, kTermsTable},
        {348, 4, kDepartmentsTable}, {352, 4, kLocationsTable}, {1018, 10, kCodeS}, {1006, 10, kSeriesTable},
        {1159, 10, kCodeV}, {1274, 10, kCode1}, {1284, 10, kCode2}, {1294, 10, kCode3}}},
      TenCodes(1174, kCode8));
  return rule;
}

const RecordRule& DocumentRule() {
  static const RecordRule rule = Concat(
      {kDocs, 632,
       {{32, 50, kAuthorsTable}, {505, 10, kCodeS}, {896, 10, kCodeV}, {960, 10, kCodeM}, {970, 10, kCodeE},
        {985, 10, kCodeO}}},
      TenCodes(995, kCode8), {{1095, 10, kCode4}, {1105, 10, kCode5}, {1115, 10, kCode6}});
  return rule;
}

const RecordRule kBoxRule{
    kBox, 400, {{296, 4, kDepartmentsTable}, {300, 10, kCodeS}, {311, 10, kSeriesTable}, {406, 10, kCodeV}}};
const RecordRule kAttachmentRule{kAtts, 80, {{170, 10, kCodeS}, {86, 10, kCodeM}, {96, 10, kCodeE}, {110, 10, kCodeO}}};

bool OwnCodeRestricted(RecordFile file, int offset, const SecurityList& allowed) {
  const int32_t bookmark = FieldNumber(FieldAt(file, offset, 6, kFieldNumber));
  return bookmark > 0 && (allowed.Empty() || !allowed.Holds(bookmark));
}

// The record's own security code against `own`, then its coded fields.
bool RecordRestricted(const RecordRule& rule, const SecurityList& own, const SecurityCodeTableSet& tables,
                      int16_t global) {
  if (SecurityUnrestricted) return false;
  // A granted own code does not clear the record: its coded fields are still
  // tested, so a folder with a granted code and a secured term stays hidden.
  if (OwnCodeRestricted(rule.file, rule.security_offset, own)) return true;
  // Without code security, or with a table that secures no code, no coded field can withhold the record.
  if (CodeSecuritySwitch != "Y") return false;
  for (const auto& coded : rule.coded) {
    const SecurityCodeTable& table = tables[coded.table];
    if (table.size() > 1 && IsCodeRestricted(FieldAt(rule.file, coded.offset, coded.length), table, global))
      return true;
  }
  return false;
}

bool DocumentRestricted(const SecurityList& own, const SecurityCodeTableSet& tables, int16_t global,
                        bool (*folder_restricted)()) {
  if (SecurityUnrestricted) return false;
  if (FieldText(FieldAt(kDocs, 598, 1)) == "Y") {
    ClearRecordBuffer(kFile);
    SetField(FieldAt(kFile, 0, 20), FieldText(FieldAt(kDocs, 0, 20)));
    SetField(FieldAt(kFile, 1028, 4), FieldText(FieldAt(kDocs, 615, 4)));
    db_io_read(kFile, 0, 0);
    if (db_io_erc == 0 && folder_restricted()) return true;
    // A folder that exists but cannot be read may be one the user must not see.
    if (db_io_erc != 0 && db_io_erc != IO_NOT_FOUND) return true;
  }
  return RecordRestricted(DocumentRule(), own, tables, global);
}

}  // namespace

void ForEachGrant(RecordFile file, const std::string& ao, const std::function<bool(int32_t bookmark)>& on_grant) {
  const FieldDescriptor bookmark = FieldAt(file, 0, 6, kFieldNumber);
  const FieldDescriptor access = FieldAt(file, 6, 1);
  const FieldDescriptor officer = FieldAt(file, 7, 10);
  SetField(bookmark, int32_t{0});
  SetField(officer, ao);
  SetField(access, std::string("A"));
  db_io_startRange(file, 1);
  SetField(officer, ao);
  SetField(access, std::string("A"));
  db_io_start(file, 1, 0, 1025);
  for (db_io_next(file, 0); db_io_erc == 0; db_io_next(file, 0)) {
    if (!SameText(FieldText(officer), ao) || !SameText(FieldText(access), "A")) break;
    if (!on_grant(FieldNumber(bookmark))) break;
  }
  db_io_endstart(file);
}

bool AppendGrant(SecurityList& list, int32_t bookmark) {
  list.bookmarks.push_back(bookmark);
  list.codes.emplace_back();
  int32_t at = bookmark;
  db_io_readrec(kSec, at, 0);
  if (db_io_erc != 0) return false;
  list.codes.back() = FieldText(FieldAt(kSec, 6, 30));
  return true;
}

std::string UserActionOfficerNumber() {
  std::string ao;
  ipcReadString("USER_AONO", ao);
  return PadToLength(ao, 10);
}

void LoadUserSecurity() {
  AllowedSecurityList.Reset();
  DefaultSecurityBookmark = 0;
  const std::string ao = UserActionOfficerNumber();
  SecurityUnrestricted = ComputeUnrestricted(ao);
  if (SecurityUnrestricted) return;
  ForEachGrant(kAsec, ao, [](int32_t bookmark) { return AppendGrant(AllowedSecurityList, bookmark); });
  if (AllowedSecurityList.Empty()) return;
  SetField(FieldAt(kAo, 0, 10), ao);
  db_io_find(kAo, 0);
  if (db_io_erc != 0) return;
  db_io_read(kAo, 0, 0);
  if (db_io_erc == 0) DefaultSecurityBookmark = FieldNumber(FieldAt(kAo, 180, 6, kFieldNumber));
}

void LoadUserSsecSecurity() {
  if (SecurityUnrestricted) return;
  ForEachGrant(kSsec, UserActionOfficerNumber(), [](int32_t bookmark) { return AppendGrant(AllowedSecurityList, bookmark); });
}

void LoadSecurityCodeTables() {
  SetField(FieldAt(kConf, 0, 3), std::string("C00"));
  db_io_read(kConf, 0, 0);
  if (db_io_erc == 0) CodeSecuritySwitch = FieldText(FieldAt(kConf, 1203, 1));
  for (auto& table : SecurityCodeTables) table.assign(1, {});
  if (SameText(CodeSecuritySwitch, "Y")) LoadTables(SecurityCodeTables);
}

void LoadGlobalSecurityCodeTables() {
  for (auto& table : GlobalSecurityCodeTables) table.assign(1, {});
  if (SameText(CodeSecuritySwitch, "Y")) LoadTables(GlobalSecurityCodeTables);
}

bool LoadUserDatabaseList(const std::string& user_id) {
  UserDatabaseList.clear();
  std::string standard = "data";
  CheckDovranePath(standard);
  db_io_setDirectory(MainConnection, standard, "std");
  db_io_open(kUid, "");
  db_io_open(kDb, "");
  db_io_open(kUdb, "");
  ScanUserDatabases(user_id, [](const std::string& name, const std::string& ao_no) {
    UserDatabaseList.push_back(
        {PadToLength(name, 10), PadToLength(FieldText(FieldAt(kDb, 116, 3)), 3), PadToLength(ao_no, 10)});
    return true;
  });
  db_io_setDirectory(MainConnection, DatabaseDir, DbPrefix);
  return true;
}

void LoadUserBoxSecurity() {
  AllowedBoxSecurityList.Reset();
  LoadBoxGrants(kAsec);
}

void LoadUserSsecBoxSecurity() { LoadBoxGrants(kSsec); }

bool IsCodeRestricted(const FieldDescriptor& field, const SecurityCodeTable& table, int16_t global) {
  if (SecurityUnrestricted) return false;
  if (CodeSecuritySwitch != "Y") return false;
  const SecurityList& allowed = global != 0 ? GlobalAllowedSecurityList : AllowedSecurityList;
  if (table.size() <= 1) return false;
  const std::string value = FieldText(field);
  if (IsBlank(value)) return false;
  int32_t bookmark = 0;
  for (size_t i = 1; i < table.size(); ++i)
    if (SameText(table[i].code, value)) {
      bookmark = table[i].bookmark;
      break;
    }
  if (bookmark <= 0) return false;
  return allowed.Empty() || !allowed.Holds(bookmark);
}

bool IsFileRestricted() { return RecordRestricted(FileRule(), AllowedSecurityList, SecurityCodeTables, 0); }
bool IsFileHidden() { return RecordRestricted(FileRule(), GlobalAllowedSecurityList, GlobalSecurityCodeTables, -1); }
bool IsDocumentRestricted() { return DocumentRestricted(AllowedSecurityList, SecurityCodeTables, 0, IsFileRestricted); }
bool IsDocumentHidden() {
  return DocumentRestricted(GlobalAllowedSecurityList, GlobalSecurityCodeTables, -1, IsFileHidden);
}
// A box's own code is judged by the grants of all the user's databases; its
// coded fields by the grants of the current one.
bool IsBoxRestricted() { return RecordRestricted(kBoxRule, AllowedBoxSecurityList, SecurityCodeTables, 0); }
bool IsAttachmentRestricted() { return RecordRestricted(kAttachmentRule, AllowedSecurityList, SecurityCodeTables, 0); }

bool IsTermRestricted() { return !SecurityUnrestricted && OwnCodeRestricted(kKwth, 765, AllowedSecurityList); }
bool IsCodeRecordRestricted() {
  if (SecurityUnrestricted || IsBlank(FieldText(FieldAt(kCode, 0, 1))) || IsBlank(FieldText(FieldAt(kCode, 1, 10))))
    return false;
  return OwnCodeRestricted(kCode, 512, AllowedSecurityList);
}
bool IsDepartmentRestricted() {
  if (SecurityUnrestricted || IsBlank(FieldText(FieldAt(kDept, 0, 4)))) return false;
  return OwnCodeRestricted(kDept, 54, AllowedSecurityList);
}

std::string GetSecurityCodeAt(int32_t bookmark) {
  ClearRecordBuffer(kSec);
  int32_t at = bookmark;
  db_io_readrec(kSec, at, 0);
  if (db_io_erc != 0) {
    db_io_erc = 0;
    return std::string(30, ' ');
  }
  return FieldText(FieldAt(kSec, 6, 30));
}

int32_t GetSecurityBookmark(const std::string& code) {
  ClearRecordBuffer(kSec);
  SetField(FieldAt(kSec, 6, 30), code);
  db_io_find(kSec, 1);
  if (db_io_erc != 0) return 0;
  db_io_read(kSec, 1, 0);
  int32_t bookmark = 0;
  db_io_get_bookmark(kSec, bookmark);
  return bookmark;
}

}  // namespace brev::core
