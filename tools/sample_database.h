// The sample records database: a standard database and two records databases
// with users, grants, configuration, codes, file folders, documents, boxes and
// their word indexes, written through the record layer and the data
// dictionary, so that both programs start and sign on against it.
//
// Folder layout under the data root (the user's data folder):
//   data/            the standard database (prefix "std"), password store
//   data/general/    records database GENERAL (prefix "gen")
//   data/archive/    records database ARCHIVE (prefix "arc")
//   images/<name>/   image folders of the three databases
// The DB records name the folders as the programs address them from the
// program folder: "data", "data\general", "data\archive".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brev::sample {

struct SampleUser {
  std::string_view id;        // upper case, as the sign-on forms upper-case what is typed
  std::string_view name;
  std::string_view password;  // only ever hashed into the password store
  std::string_view level;     // security level: the code of its CODE "L" record
  std::string_view ao_no;     // action officer number in every granted database
  std::vector<std::string_view> databases;
};
std::span<const SampleUser> SampleUsers();

struct SampleDatabaseInfo {
  std::string_view name;        // DB key, upper case
  std::string_view directory;   // DB directory, Windows form, relative to the program folder
  std::string_view folder;      // the same under the data root, POSIX form
  std::string_view prefix;      // table prefix as the DB record holds it
  std::string_view description;
  std::string_view image_directory;
};
std::span<const SampleDatabaseInfo> SampleDatabases();  // STANDARD first

// The stored file (the part after its folder) of the attachment of GENERAL
// that the full-text engine reads through its document viewer.
inline constexpr std::string_view kViewerDocumentFile = "00070002.TXT";

// The security codes of SEC in their record order (bookmarks 1, 2, 3).
std::span<const std::string_view> SampleSecurityCodes();

struct SampleOptions {
  std::string data_root;     // POSIX folder that receives data/ and images/
  bool recreate = false;     // replace an existing sample
  bool shared_with_group = false;  // the data is its group's: folders 2770, files 0660
  uint64_t seed = 20260101;
};

enum class SampleOutcome { Created, LeftAlone };

// Creates the sample under the data root when its data folder is missing, or
// with `recreate`. The new data is built beside the old and moved into place
// only when complete, so an interrupted run leaves nothing half-made. The
// data folder and the sample's image folders are replaced together; what
// was there is moved into a new folder "sample-replaced-<date>-<time>" of
// the data root (data/, images/<database>), named in `kept_aside` (empty
// when nothing was replaced). Throws std::runtime_error naming the failing
// step.
SampleOutcome CreateSampleData(const SampleOptions& options, std::string* kept_aside = nullptr);

}  // namespace brev::sample
