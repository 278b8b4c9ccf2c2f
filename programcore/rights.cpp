// Everything here reads record buffers and the lists built at start-up;
// nothing writes to the database. List sizes are not limited to 16 bits.
#include "core/rights.h"

#include <algorithm>
#include <functional>
#include <span>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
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


// Opens a file of another database for its codes or grants: false for a
// database without it, which holds none; records out of reach end the load
// (RecordReadError) rather than pass for one.
bool OpenedElsewhere(RecordFile file) {
  db_io_open(file, "");
  if (db_io_erc == 0) return true;
  if (db_io_erc == kUnreachable) throw RecordReadError(file, db_io_erc);
  return false;
}

// The current database again once a load of another's ends, the way it ends.
class BackInDatabase {
 public:
  BackInDatabase() { db_io_getDirectory(MainConnection, directory_, prefix_); }
  ~BackInDatabase() { db_io_setDirectory(MainConnection, directory_, prefix_); }
  BackInDatabase(const BackInDatabase&) = delete;
  BackInDatabase& operator=(const BackInDatabase&) = delete;

 private:
  std::string directory_, prefix_;
};

void LoadBoxGrants(RecordFile file) {
  const BackInDatabase back;
  SecurityUnrestricted = ComputeUnrestricted(UserActionOfficerNumber());
  if (SecurityUnrestricted) return;
  for (const auto& database : UserDatabaseList) {
    if (IsBlank(database.ao_no)) continue;
    db_io_setDirectory(MainConnection, "data", database.prefix);
    if (!OpenedElsewhere(file)) continue;
    const ScopeExit close([file] { db_io_close(file); });
    ForEachGrant(file, database.ao_no, [](int32_t bookmark) {
      if (AllowedBoxSecurityList.Holds(bookmark)) return true;
      return AppendGrant(AllowedBoxSecurityList, bookmark);
    });
  }
}

// Appends every record of a scan whose security code is set.
void AppendSecured(const FieldDescriptor& code, const FieldDescriptor& security,
                   SecurityCodeTable& table) {
  const int32_t bookmark = FieldNumber(security);
  if (bookmark > 0) table.push_back({FieldText(code), bookmark});
}

// A table cut short by a failed read would leave the codes after it
// unsecured: the read's failure ends the load (RecordReadError).
void LoadFileTable(RecordFile file, const FieldDescriptor& code, const FieldDescriptor& security,
                   SecurityCodeTable& table) {
  table.assign(1, {});
  ClearRecordBuffer(file);
  db_io_start(file, 0, 0, 1025);
  const ScopeExit end_scan([file] { db_io_endstart(file); });
  for (db_io_next(file, 0); RecordFound(file); db_io_next(file, 0)) AppendSecured(code, security, table);
}

void LoadCodeTypeSecurity(char type, SecurityCodeTable& table) {
  table.assign(1, {});
  const std::string letter(1, type);
  ClearRecordBuffer(kCode);
  SetField(CODE_type, letter);
  SetField(CODE_code, std::string(10, 'Z'));
  db_io_startRange(kCode, 0);
  SetField(CODE_type, letter);
  SetField(CODE_code, std::string(10, ' '));
  db_io_start(kCode, 0, 0, 1025);
  const ScopeExit end_scan([] { db_io_endstart(kCode); });
  for (db_io_next(kCode, 0); RecordFound(kCode) && SameText(FieldText(CODE_type), letter); db_io_next(kCode, 0))
    AppendSecured(CODE_code, CODE_sec, table);
}

void LoadTables(SecurityCodeTableSet& tables) {
  LoadFileTable(kKwth, KWTH_term, KWTH_sec, tables[kTermsTable]);
  LoadFileTable(kLocn, LOCN_code, LOCN_sec, tables[kLocationsTable]);
  LoadFileTable(kDept, DEPT_no, DEPT_sec, tables[kDepartmentsTable]);
  {
    const ScopeExit back([] { db_io_setDirectory(MainConnection, DatabaseDir, DbPrefix); });
    db_io_setDirectory(MainConnection, "DATA", "std");
    if (OpenedElsewhere(kSers)) {
      const ScopeExit close([] { db_io_close(kSers); });
      LoadFileTable(kSers, SERS_code, SERS_sec, tables[kSeriesTable]);
    } else {
      tables[kSeriesTable].assign(1, {});
    }
  }
  LoadFileTable(kAut, AUT_name, AUT_sec, tables[kAuthorsTable]);
  const char types[] = "SVMEO123456";
  for (int i = 0; i < 11; ++i) LoadCodeTypeSecurity(types[i], tables[kCodeS + i]);
  LoadCodeTypeSecurity('8', tables[kCode8]);
}

// One coded field of a record and the table its values are looked up in.
// The rules point at the dictionary's fields, which are filled at start-up.
struct CodedField {
  const FieldDescriptor* field;
  SecurityTable table;
};
struct RecordRule {
  const FieldDescriptor* security;
  std::vector<CodedField> coded;
};

std::vector<CodedField> Coded(std::span<const FieldDescriptor* const> fields, SecurityTable table) {
  std::vector<CodedField> coded;
  for (const FieldDescriptor* field : fields) coded.push_back({field, table});
  return coded;
}

RecordRule Concat(RecordRule rule, const std::vector<CodedField>& more, const std::vector<CodedField>& after = {}) {
  rule.coded.insert(rule.coded.end(), more.begin(), more.end());
  rule.coded.insert(rule.coded.end(), after.begin(), after.end());
  return rule;
}

const RecordRule& FileRule() {
  static const RecordRule rule = Concat(
      {&FILE_sec,
       {{&FILE_title1, kTermsTable},
        {&FILE_title2, kTermsTable},
        {&FILE_title3, kTermsTable},
        {&FILE_title4, kTermsTable},
        {&FILE_department, kDepartmentsTable},
        {&FILE_location, kLocationsTable},
        {&FILE_retention, kCodeS},
        {&FILE_series, kSeriesTable},
        {&FILE_vital_record_type, kCodeV},
        {&FILE_user_code1, kCode1},
        {&FILE_user_code2, kCode2},
        {&FILE_user_code3, kCode3}}},
      Coded(FILE_supplemental_rows, kCode8));
  return rule;
}

const RecordRule& DocumentRule() {
  static const RecordRule rule = Concat(
      {&DOCS_sec,
       {{&DOCS_author, kAuthorsTable},
        {&DOCS_retention, kCodeS},
        {&DOCS_vital_record_type, kCodeV},
        {&DOCS_media_type, kCodeM},
        {&DOCS_format, kCodeE},
        {&DOCS_originating_org, kCodeO}}},
      Coded(DOCS_supplemental_rows, kCode8),
      {{&DOCS_user_code1, kCode4}, {&DOCS_user_code2, kCode5}, {&DOCS_user_code3, kCode6}});
  return rule;
}

const RecordRule kBoxRule{&BOX_sec,
                          {{&BOX_department, kDepartmentsTable},
                           {&BOX_retention, kCodeS},
                           {&BOX_series, kSeriesTable},
                           {&BOX_vital_record_type, kCodeV}}};
const RecordRule kAttachmentRule{
    &ATTS_sec,
    {{&ATTS_retention, kCodeS}, {&ATTS_media_type, kCodeM}, {&ATTS_format, kCodeE}, {&ATTS_originating_org, kCodeO}}};

bool OwnCodeRestricted(const FieldDescriptor& security, const SecurityList& allowed) {
  const int32_t bookmark = FieldNumber(security);
  return bookmark > 0 && (allowed.Empty() || !allowed.Holds(bookmark));
}

// The record's own security code against `own`, then its coded fields.
bool RecordRestricted(const RecordRule& rule, const SecurityList& own, const SecurityCodeTableSet& tables,
                      int16_t global) {
  if (SecurityUnrestricted) return false;
  // A granted own code does not clear the record: its coded fields are still
  // tested, so a folder with a granted code and a secured term stays hidden.
  if (OwnCodeRestricted(*rule.security, own)) return true;
  // Without code security, or with a table that secures no code, no coded field can withhold the record.
  if (CodeSecuritySwitch != "Y") return false;
  for (const auto& coded : rule.coded) {
    const SecurityCodeTable& table = tables[coded.table];
    if (table.size() > 1 && IsCodeRestricted(*coded.field, table, global)) return true;
  }
  return false;
}

bool DocumentRestricted(const SecurityList& own, const SecurityCodeTableSet& tables, int16_t global,
                        bool (*folder_restricted)()) {
  if (SecurityUnrestricted) return false;
  if (FieldText(DOCS_on_file) == "Y") {
    ClearRecordBuffer(kFile);
    SetField(FILE_no, FieldText(DOCS_file_no));
    SetField(FILE_part_no, FieldText(DOCS_file_part_no));
    db_io_read(kFile, 0, 0);
    // A folder that cannot be read may be one the user must not see: the
    // test ends there (core::RecordReadError), and nothing of the document
    // is shown, nor is it told as one that is not there.
    if (RecordFound(kFile) && folder_restricted()) return true;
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
  const ScopeExit end_scan([file] { db_io_endstart(file); });
  // A scan cut short by a failed read is no end of the grants.
  for (db_io_next(file, 0); RecordFound(file); db_io_next(file, 0)) {
    if (!SameText(FieldText(officer), ao) || !SameText(FieldText(access), "A")) break;
    if (!on_grant(FieldNumber(bookmark))) break;
  }
}

bool AppendGrant(SecurityList& list, int32_t bookmark) {
  list.bookmarks.push_back(bookmark);
  list.codes.emplace_back();
  int32_t at = bookmark;
  db_io_readrec(kSec, at, 0);
  if (!RecordFound(kSec)) return false;
  list.codes.back() = FieldText(SEC_code);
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
  SetField(AO_no, ao);
  db_io_find(kAo, 0);
  if (!RecordFound(kAo)) return;
  db_io_read(kAo, 0, 0);
  if (RecordFound(kAo)) DefaultSecurityBookmark = FieldNumber(AO_sec);
}

void LoadUserSsecSecurity() {
  if (SecurityUnrestricted) return;
  ForEachGrant(kSsec, UserActionOfficerNumber(), [](int32_t bookmark) { return AppendGrant(AllowedSecurityList, bookmark); });
}

void LoadSecurityCodeTables() {
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 0);
  if (RecordFound(kConf)) CodeSecuritySwitch = FieldText(CONF_code_security);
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
    UserDatabaseList.push_back({PadToLength(name, 10), PadToLength(FieldText(DB_prefix), 3), PadToLength(ao_no, 10)});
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

bool IsTermRestricted() { return !SecurityUnrestricted && OwnCodeRestricted(KWTH_sec, AllowedSecurityList); }
bool IsCodeRecordRestricted() {
  if (SecurityUnrestricted || IsBlank(FieldText(CODE_type)) || IsBlank(FieldText(CODE_code))) return false;
  return OwnCodeRestricted(CODE_sec, AllowedSecurityList);
}
bool IsDepartmentRestricted() {
  if (SecurityUnrestricted || IsBlank(FieldText(DEPT_no))) return false;
  return OwnCodeRestricted(DEPT_sec, AllowedSecurityList);
}

std::string GetSecurityCodeAt(int32_t bookmark) {
  ClearRecordBuffer(kSec);
  int32_t at = bookmark;
  db_io_readrec(kSec, at, 0);
  if (db_io_erc != 0) {
    db_io_erc = 0;
    return std::string(30, ' ');
  }
  return FieldText(SEC_code);
}

int32_t GetSecurityBookmark(const std::string& code) {
  ClearRecordBuffer(kSec);
  SetField(SEC_code, code);
  db_io_find(kSec, 1);
  if (db_io_erc != 0) return 0;
  db_io_read(kSec, 1, 0);
  int32_t bookmark = 0;
  db_io_get_bookmark(kSec, bookmark);
  return bookmark;
}

}  // namespace brev::core
