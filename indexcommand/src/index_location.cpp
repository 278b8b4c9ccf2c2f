#include "indexcommand/index_location.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "paths/paths.h"
#include "profile/profile.h"

namespace brev::indexcommand {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDatabaseKeyLength = 10;

bool IsDatabaseKey(std::string_view name) {
  return !name.empty() && name.size() <= kDatabaseKeyLength &&
         std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// The back end the installation keeps its records on, as the record library
// reads it: 2 unless BREVWIN.INI says otherwise.
int RecordBackEnd(const fs::path& settings) {
  const std::string file = paths::ToWindows(settings.string());
  return static_cast<int>(GetPrivateProfileInt("DATABASE", "DbType", 2, file.c_str()));
}

fs::path EngineFolderOf(const fs::path& installation) { return installation / "TARQ"; }

// The installation's engine databases folder, MISC, and how messages name
// where it lies.
struct EngineDatabases {
  OpenFolder folder;
  fs::path shown;
};

// MISC is the installation's own: a folder in it, or the link the layout
// makes to the shared data folder's MISC, which only the installation's
// owner may change. That link is read once and the folder it names reached
// from the root folder without following a link, as everything below it
// is: any member of the shared folder's group may put a link in place of a
// name there.
EngineDatabases EngineDatabasesOf(const fs::path& installation) {
  const OpenFolder folder = OpenFolder::At(installation);
  if (const std::optional<fs::path> named = MiscLinkTarget(folder.fd(), installation))
    return {OpenFolder::FromRoot(*named), *named};
  const fs::path own = installation / "MISC";
  return {folder.Below("MISC", own), own};
}

}  // namespace

std::optional<fs::path> MiscLinkTarget(int installation_fd, const fs::path& installation) {
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(installation_fd, "MISC", target, sizeof target);
  if (length < 0) {
    if (errno != EINVAL && errno != ENOENT)
      throw std::runtime_error((installation / "MISC").string() + " cannot be read: " + std::strerror(errno));
    return std::nullopt;
  }
  if (static_cast<std::size_t>(length) >= sizeof target)
    throw std::runtime_error((installation / "MISC").string() + " names too long a path");
  fs::path named(std::string(target, static_cast<std::size_t>(length)));
  if (named.is_relative()) named = fs::canonical(installation) / named;
  return named.lexically_normal();
}

IndexPlace DatabaseIndex(const fs::path& installation, std::string_view database) {
  if (!IsDatabaseKey(database))
    throw std::runtime_error("\"" + std::string(database) +
                             "\" is not a database name (letters, digits, _ and -, at most 10)");
  std::string name(database);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  const fs::path settings = installation / "BREVWIN.INI";
  if (!fs::is_regular_file(settings))
    throw std::runtime_error("no installation in " + installation.string() + " (no BREVWIN.INI there)");
  const int back_end = RecordBackEnd(settings);
  if (back_end != 2 && back_end != 3)
    throw std::runtime_error("the installation in " + installation.string() +
                             " keeps its full-text indexes beside its component files: name the index folder");
  const fs::path index = installation / "MISC" / "TARQ" / name;
  const auto missing = [&] {
    return std::runtime_error("database " + name + " has no full-text index in " + index.string());
  };
  const EngineDatabases misc = EngineDatabasesOf(installation);
  if (misc.folder.fd() < 0) throw missing();
  OpenFolder engine_databases = misc.folder.Below("TARQ", misc.shown / "TARQ");
  if (engine_databases.fd() < 0) throw missing();
  OpenFolder folder = engine_databases.Below(name, misc.shown / "TARQ" / name);
  if (folder.fd() < 0) throw missing();
  return {EngineFolderOf(installation), index, std::move(folder)};
}

IndexPlace FolderIndex(const fs::path& installation, const fs::path& folder) {
  if (!fs::is_directory(folder)) throw std::runtime_error(folder.string() + " is not a folder");
  const fs::path engine = EngineFolderOf(installation);
  return {fs::is_directory(engine) ? engine : folder, folder, OpenFolder::At(folder)};
}

}  // namespace brev::indexcommand
