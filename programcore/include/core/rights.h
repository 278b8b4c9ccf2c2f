// What the signed-on user may see. Start-up builds, once per run, the
// security codes granted to the user (through the user's action officer
// numbers) and the tables of codes that carry a security code of their own;
// every list and window then asks a restriction test about the record just
// read, which answers true when the record must be kept from the user.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/data_dictionary.h"
#include "layouts/record_file.h"

namespace brev::core {

// Granted security codes: entry 0 holds bookmark 0 and an empty text and
// never matches; grants follow from entry 1.
struct SecurityList {
  std::vector<int32_t> bookmarks{0};
  std::vector<std::string> codes{""};
  bool Empty() const { return bookmarks.size() <= 1; }
  bool Holds(int32_t bookmark) const;
  void Reset() { *this = SecurityList{}; }
};

struct SecurityCodeEntry {
  std::string code;
  int32_t bookmark = 0;
};
// Entry 0 is empty; codes from entry 1.
using SecurityCodeTable = std::vector<SecurityCodeEntry>;

enum SecurityTable : int {
  kTermsTable, kLocationsTable, kDepartmentsTable, kSeriesTable, kAuthorsTable,
  kCodeS, kCodeV, kCodeM, kCodeE, kCodeO, kCode1, kCode2, kCode3, kCode4, kCode5, kCode6, kCode8,
  kSecurityTableCount
};
using SecurityCodeTableSet = std::array<SecurityCodeTable, kSecurityTableCount>;

struct UserDatabase {
  std::string name;    // 10 characters
  std::string prefix;  // 3 characters
  std::string ao_no;   // the user's action officer number there, 10 characters
};

extern bool SecurityUnrestricted;
extern SecurityList AllowedSecurityList;
extern SecurityList AllowedBoxSecurityList;
extern SecurityList GlobalAllowedSecurityList;
extern std::vector<UserDatabase> UserDatabaseList;
extern SecurityCodeTableSet SecurityCodeTables;
extern SecurityCodeTableSet GlobalSecurityCodeTables;
extern std::string CodeSecuritySwitch;
extern int32_t DefaultSecurityBookmark;

// Start-up builders, in this order.
void LoadUserSecurity();
void LoadUserSsecSecurity();
void LoadSecurityCodeTables();
bool LoadUserDatabaseList(const std::string& user_id);
void LoadUserBoxSecurity();
void LoadUserSsecBoxSecurity();
// The code tables of the database a global search is showing.
void LoadGlobalSecurityCodeTables();

// Restriction tests of the record in the named file's buffer. A document
// filed in a folder is tested with its folder, read for it: a folder that
// cannot be read throws core::RecordReadError rather than answer either way.
bool IsCodeRestricted(const FieldDescriptor& field, const SecurityCodeTable& table, int16_t global);
bool IsFileRestricted();
bool IsDocumentRestricted();
bool IsBoxRestricted();
bool IsAttachmentRestricted();
bool IsTermRestricted();
bool IsCodeRecordRestricted();
bool IsDepartmentRestricted();
bool IsFileHidden();
bool IsDocumentHidden();

// Walks the "A" grants of one action officer in ASEC (72) or SSEC (76) as
// opened now, in key order; `on_grant` answers false to stop.
void ForEachGrant(layouts::RecordFile file, const std::string& ao_no, const std::function<bool(int32_t bookmark)>& on_grant);
// Appends a grant with its code text (SEC as selected now); false when SEC
// cannot be read there.
bool AppendGrant(SecurityList& list, int32_t bookmark);
// USER_AONO as 10 characters.
std::string UserActionOfficerNumber();

// The SEC code text at a bookmark (30 blanks when it cannot be read).
std::string GetSecurityCodeAt(int32_t bookmark);
// The bookmark of a SEC code text; 0 when there is none.
int32_t GetSecurityBookmark(const std::string& code);

}  // namespace brev::core
