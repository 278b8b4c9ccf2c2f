// The rules every sign-on applies, shared by the login form, the database
// selection and the change of database: the user's grants and switches in a
// database, the action-officer link, the function checks, the release of
// the database, one sign-on per user (the picking-list lock) and the
// minimum password length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::launcher {

struct DatabaseEntry {
  std::string directory;  // data directory as listed
  std::string name;
  std::string prefix;
  std::string description;
};

// The databases the user holds a grant for, in key order (UDB, then DB);
// records that cannot be read throw core::RecordReadError rather than cut
// the list short. `drop_backslash` drops one trailing "\" of the data
// directory.
std::vector<DatabaseEntry> UserDatabases(const std::string& user_id, bool drop_backslash);

// Rule 1: writes the user's values for the database (UDB of the standard
// database), then selects the database and loads the function switches of
// the user's security level from its CODE.
void LoadGrantAndSwitches(const std::string& database_name, const std::string& directory, const std::string& prefix,
                          bool close_code);
// Rules 2-4: may end the launcher. `close_user_files` closes UID first on
// the refusal of rule 2.
void ApplyFunctionRules(bool close_user_files);
// Rule 5 on the selected database's CONF (open): the release is "500A".
enum class ReleaseCheck { Current, NoC00, OldRelease };
ReleaseCheck CheckRelease();
inline constexpr char kOldReleaseMessage[] =
    "This database wasn't converted. Please, run conversion and then try again.";

// The picking-list lock of the selected database: 0 when this session holds
// it (or the back end reports the user signed on nowhere), else the status.
int16_t TakePickingListLock();
// The same test on a database the user is not signing on to: the lock is
// given up again at once. 0 when nobody else holds it.
int16_t ProbePickingListLock();

// While the launcher is idle, on a timer: the picking-list lock this session
// took, which a restarted records server dropped, is taken again as soon as
// the server is back; where another workstation signed the user on
// meanwhile, the user is told.
void KeepPickingListLock();
inline constexpr char kSignedOnElsewhereText[] =
    "While the records server was away, this user was signed on at another workstation. This user may be signed "
    "on at one workstation at a time: please exit here or there.";

// The "(Database: n )" and other texts of rule 7.
inline constexpr char kShortPasswordText[] =
    "The password for this user ID is shorter than the minimum password length assigned to this database.";

}  // namespace brev::launcher
