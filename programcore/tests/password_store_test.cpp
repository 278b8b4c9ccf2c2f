// The password store: hashes are salted and never hold the password, the
// right password verifies and others do not, and the file is its owner's.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/password_store.h"
#include "recordio/password_table.h"
#include "testsupport/temp_dir.h"

using brev::core::PasswordStore;

namespace {

// The row as the table keeps it, read past the store.
std::string StoredHash(const std::string& folder, const std::string& user) {
  return brev::recordio::OpenPasswordTable(folder, false)->Hash(user).value_or("");
}

}  // namespace

TEST(PasswordStore, VerifiesOnlyTheRightPasswordWithoutCaseOrSurroundingBlanks) {
  brev::testsupport::TempDir dir;
  auto store = PasswordStore::Open(dir.path().string(), true);
  store.Set("CLERK", "Search22");
  store.Set("OFFICER", "Search22");

  struct Case { const char* user; const char* password; bool ok; };
  const Case cases[] = {
      {"CLERK", "Search22", true},   {"CLERK", "SEARCH22", true},  {"CLERK", "  search22 ", true},
      {"CLERK ", "search22", true},  {"CLERK", "search2", false},  {"CLERK", "search22x", false},
      {"CLERK", "", false},          {"NOBODY", "search22", false}, {"clerk", "search22", false},
  };
  for (const Case& c : cases) EXPECT_EQ(store.Verify(c.user, c.password), c.ok) << c.user << "/" << c.password;
  EXPECT_EQ(store.Length("CLERK"), 8);
  EXPECT_EQ(store.Length("NOBODY"), std::nullopt);

  const std::string a = StoredHash(dir.path().string(), "CLERK"), b = StoredHash(dir.path().string(), "OFFICER");
  EXPECT_NE(a.find("$argon2"), std::string::npos) << a;
  EXPECT_EQ(a.find("SEARCH22"), std::string::npos);
  EXPECT_NE(a, b) << "the same password hashes differently for each user (salt)";
}

TEST(PasswordStore, ReplacesRemovesAndSurvivesReopening) {
  brev::testsupport::TempDir dir;
  {
    auto store = PasswordStore::Open(dir.path().string(), true);
    store.Set("ADMIN", "first1");
    store.Set("ADMIN", "second22");
  }
  struct stat info{};
  ASSERT_EQ(stat((dir.path() / PasswordStore::kFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto store = PasswordStore::Open(dir.path().string(), false);
  EXPECT_FALSE(store.Verify("ADMIN", "first1"));
  EXPECT_TRUE(store.Verify("ADMIN", "second22"));
  EXPECT_EQ(store.Length("ADMIN"), 8);
  EXPECT_TRUE(store.Remove("ADMIN"));
  EXPECT_FALSE(store.Verify("ADMIN", "second22"));
  EXPECT_FALSE(store.Remove("ADMIN"));
}

// A missing store is no store, never one that cannot be read: the sign-on
// then checks an older installation's password field.
TEST(PasswordStore, OpeningAMissingStoreWithoutCreateFails) {
  brev::testsupport::TempDir dir;
  for (const auto& [folder, create] : {std::pair{dir.path(), false}, {dir.path() / "missing", true}}) {
    bool missing = false;
    try {
      PasswordStore::Open(folder.string(), create);
    } catch (const brev::recordio::PasswordStoreUnreachable& unreachable) {
      ADD_FAILURE() << folder << ": " << unreachable.what();
    } catch (const std::runtime_error&) {
      missing = true;
    }
    EXPECT_TRUE(missing) << folder;
  }
}

// A store another session holds past the wait is there but cannot be read:
// opening it says so, naming the file, in plain words, with SQLite's own
// answer kept for the trace; it is never taken for a store that is not
// there.
TEST(PasswordStore, AStoreHeldElsewhereCannotBeReadAndIsNoMissingStore) {
  brev::testsupport::TempDir dir;
  PasswordStore::Open(dir.path().string(), true).Set("CLERK", "search22");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / PasswordStore::kFileName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  for (const bool create : {false, true}) {
    SCOPED_TRACE(create ? "to write" : "to read");
    try {
      PasswordStore::Open(dir.path().string(), create);
      ADD_FAILURE() << "opened a store another session holds";
    } catch (const brev::recordio::PasswordStoreUnreachable& unreachable) {
      const std::string told = unreachable.what();
      EXPECT_TRUE(told.starts_with("the password store /")) << told;
      EXPECT_TRUE(told.ends_with(std::string("/") + PasswordStore::kFileName +
                                 (create ? " cannot be written: " : " cannot be read: ") +
                                 "another session is using it. Please try again in a moment"))
          << told;
      EXPECT_EQ(unreachable.Detail(), "SQLite: database is locked (5)");
    }
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(PasswordStore::Open(dir.path().string(), false).Verify("CLERK", "search22"));
}

// A link another user of the database folder put at the store's name is
// never followed, to make, open or keep a file (the file it points at stays
// as it was, mode and all), nor is a pipe at the name waited on; the folder
// itself may be named through a link, as an installation's settings may.
TEST(PasswordStore, ALinkOrPipeAtTheStoresNameIsRefusedAndAFolderReachedByALinkIsNot) {
  namespace fs = std::filesystem;
  brev::testsupport::TempDir dir;
  const fs::path folder = dir.path() / "db", elsewhere = dir.path() / "victims-file";
  fs::create_directory(folder);
  const fs::path store = folder / PasswordStore::kFileName;
  for (const bool pipe : {false, true}) {
    fs::remove(store);
    if (pipe) {
      ASSERT_EQ(mkfifo(store.c_str(), 0666), 0);
    } else {
      std::ofstream(elsewhere) << "kept";
      fs::permissions(elsewhere, fs::perms(0644));
      fs::create_symlink(elsewhere, store);
    }
    for (const bool create : {false, true}) {
      SCOPED_TRACE(std::string(pipe ? "a pipe" : "a link") + (create ? ", to make" : ", to open"));
      try {
        PasswordStore::Open(folder.string(), create);
        ADD_FAILURE() << "opened what stands at the store's name";
      } catch (const brev::recordio::PasswordStoreUnreachable& refused) {
        EXPECT_EQ(std::string(refused.what()), "the password store " + store.string() + " is refused: " +
                                                   (pipe ? "not a plain file" : "a link"));
      }
    }
  }
  std::ifstream kept(elsewhere);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms(0644));

  fs::remove(store);
  fs::create_directory_symlink(folder, dir.path() / "db-link");
  PasswordStore::Open((dir.path() / "db-link").string(), true).Set("CLERK", "search22");
  EXPECT_TRUE(PasswordStore::Open(folder.string(), false).Verify("CLERK", "search22"));
}
