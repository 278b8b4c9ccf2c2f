/*
 * Exercises the registry through its public functions against real files in a temporary folder.
 * The fixture points both roots there through environment variables, so each test starts without
 * registry files and leaves the user's own alone. The tests cover lookup without case, exact round
 * trips, refused input and the key tree. The last one forks several writers onto a single file to
 * show that no update is lost.
 */
#include "registry/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;
using namespace brev::registry;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Only the machine folder is made here; the user's is left missing so that a first write has to
  // create it.
  void SetUp() override { fs::create_directories(root_ / "machine"); }
  // Must stay declared before the two variables below: members are initialised in this order, and
  // both build their paths from it.
  brev::testsupport::TempDir root_;
  brev::testsupport::ScopedEnv config_home_{"XDG_CONFIG_HOME", (root_ / "config").string()};
  brev::testsupport::ScopedEnv machine_{"BREVWIN_REGISTRY_MACHINE", (root_ / "machine").string()};
};

const char kKey[] = "SOFTWARE\\Acme\\App\\6.0\\QUERY";

}  // namespace

TEST_F(RegistryTest, ValuesRoundTripPerRootWithoutCase) {
  EXPECT_EQ(RootFile(Root::Machine), (root_ / "machine/registry-machine.ini").string());
  EXPECT_EQ(RootFile(Root::User), (root_ / "config/brevwin/registry-user.ini").string());
  // Reading before any file exists gives no value rather than an error.
  EXPECT_EQ(ReadValue(Root::User, kKey, "HiLite"), std::nullopt);

  // The user's folder does not exist yet: the first write creates it.
  ASSERT_TRUE(WriteValue(Root::User, kKey, "HiLite", "&HFF&"));
  ASSERT_TRUE(WriteValue(Root::Machine, kKey, "HiLite", "machine"));
  EXPECT_EQ(ReadValue(Root::User, "\\software\\acme\\APP\\6.0\\query\\", "hilite"), "&HFF&");
  EXPECT_EQ(ReadValue(Root::Machine, kKey, "HILITE"), "machine");
  // A doubled backslash and other letter case still name the same key and value, so this replaces
  // "&HFF&". The listing below shows one entry, in the spelling first written.
  ASSERT_TRUE(WriteValue(Root::User, "SOFTWARE\\\\ACME\\App\\6.0\\Query", "HILITE", "255"));
  EXPECT_EQ(ReadValue(Root::User, kKey, "HiLite"), "255");
  EXPECT_EQ(ListValues(Root::User, kKey), std::vector<std::string>{"HiLite"});
}

TEST_F(RegistryTest, TextsComeBackExactly) {
  // These are the values a plain INI line could lose: outer blanks, whole and unpaired quotes, "="
  // and ";", a trailing backslash and a byte outside ASCII. Each write replaces the previous V,
  // which is why the final listing has V only once.
  for (const char* value : {"", " padded ", "\"quoted\"", "'single'", "\"half", "a=b;c", "C:\\DATA\\", "caf\xE9"}) {
    ASSERT_TRUE(WriteValue(Root::User, kKey, "V", value)) << value;
    EXPECT_EQ(ReadValue(Root::User, kKey, "V"), value);
  }
  ASSERT_TRUE(WriteValue(Root::User, kKey, "", "unnamed"));
  EXPECT_EQ(ReadValue(Root::User, kKey, ""), "unnamed");
  EXPECT_EQ(ListValues(Root::User, kKey), (std::vector<std::string>{"V", ""}));
}

TEST_F(RegistryTest, RefusesWhatTheFileCannotHold) {
  // Each case breaks one rule of what can be stored, in the value, the name or the key.
  struct Case {
    const char* key;
    const char* name;
    const char* value;
  } cases[] = {
      {kKey, "n", "two\nlines"}, {kKey, "a=b", "v"},      {kKey, " n", "v"}, {kKey, ";n", "v"},
      {kKey, "@", "v"},          {"A]B", "n", "v"},       {"A\rB", "n", "v"}, {" A", "n", "v"},
  };
  for (const auto& c : cases) EXPECT_FALSE(WriteValue(Root::User, c.key, c.name, c.value)) << c.key << " " << c.name;
  // Refusal comes before any file access, so not even an empty file appears.
  EXPECT_FALSE(fs::exists(RootFile(Root::User)));
}

TEST_F(RegistryTest, KeysAndSubKeys) {
  ASSERT_TRUE(WriteValue(Root::User, "Soft\\A\\X", "v", "1"));
  ASSERT_TRUE(WriteValue(Root::User, "Soft\\B", "v", "2"));
  // Same parent as the first key in other letter case; the listing must merge the two into one
  // "A".
  ASSERT_TRUE(WriteValue(Root::User, "soft\\a\\Y", "v", "3"));
  ASSERT_TRUE(CreateKey(Root::User, "Soft\\C"));
  ASSERT_TRUE(WriteValue(Root::User, "Softer", "v", "4"));

  EXPECT_EQ(ListSubKeys(Root::User, "SOFT"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ListSubKeys(Root::User, ""), (std::vector<std::string>{"Soft", "Softer"}));
  EXPECT_TRUE(KeyExists(Root::User, "soft\\a"));  // only through its subkeys
  EXPECT_TRUE(KeyExists(Root::User, "soft\\c"));
  EXPECT_FALSE(KeyExists(Root::User, "soft\\d"));
  EXPECT_TRUE(ListValues(Root::User, "Soft\\C").empty());

  EXPECT_TRUE(DeleteValue(Root::User, "Soft\\B", "V"));
  EXPECT_FALSE(DeleteValue(Root::User, "Soft\\B", "V"));
  // "Soft\A" has no section of its own, so success here comes from removing X and Y beneath it.
  // The second call finds nothing left and fails.
  EXPECT_TRUE(DeleteKey(Root::User, "SOFT\\A"));
  EXPECT_FALSE(DeleteKey(Root::User, "SOFT\\A"));
  EXPECT_EQ(ReadValue(Root::User, "Soft\\A\\X", "v"), std::nullopt);
  EXPECT_TRUE(DeleteKey(Root::User, "Soft"));
  EXPECT_EQ(ListSubKeys(Root::User, ""), std::vector<std::string>{"Softer"});  // a longer name is no subkey
}

// Four processes write 25 values each, every process to its own key but all into the same file. If
// one rewrote the file from a stale copy, another's values would vanish and its count would fall
// below 25.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kProcesses = 4, kWrites = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      // The write stands before "&& ok" so that the remaining writes still run after a failure.
      for (int i = 0; i < kWrites; ++i)
        ok = WriteValue(Root::Machine, "Shared\\P" + std::to_string(p), "V" + std::to_string(i), std::to_string(i)) && ok;
      // _exit skips destructors and exit handlers, so the child does not tear down the fixture or
      // carry on with the parent's tests.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Every child must have ended before the values are counted.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kProcesses; ++p)
    EXPECT_EQ(ListValues(Root::Machine, "Shared\\P" + std::to_string(p)).size(), static_cast<size_t>(kWrites)) << p;
}
