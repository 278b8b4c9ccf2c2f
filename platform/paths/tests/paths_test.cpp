#include "paths/paths.h"
#include "paths/pinned_files.h"
#include "paths/private_folder.h"
#include "paths/runtime_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testsupport/processes_at_once.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace fs = std::filesystem;
namespace paths = brev::paths;

namespace {

// Whether the folder's change stamps lie further in the past than `age`.
bool StampsOlderThan(const fs::path& folder, std::chrono::nanoseconds age) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return false;
  const auto stamp = [](const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return now - stamp(status.st_mtim) > age && now - stamp(status.st_ctim) > age;
}

// A small tree standing for drives C: and H: (a network drive) and a share.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"c/Prog", "c/Data/Sub", "h/Letters", "arch/2001"}) fs::create_directories(root_ / dir);
    for (const char* file : {"c/Prog/BrevWin.ini", "c/Data/CAF\xC3\x89.txt", "h/Letters/A.txt"})
      std::ofstream(root_ / file) << "x";
    paths::DriveMap map;
    map.drives['C'] = {(root_ / "c").string(), ""};
    map.drives['H'] = {(root_ / "h").string(), "\\\\FILESERVER\\DOCS"};
    map.shares.emplace_back("\\\\FILESERVER\\ARCHIVE", (root_ / "arch").string());
    paths::SetDriveMap(map);
  }
  void TearDown() override { paths::ReloadDriveMap(); }
  std::string P(const char* rel) const { return (root_ / rel).string(); }
  brev::testsupport::TempDir root_;
};

}  // namespace

TEST_F(PathsTest, ToPosixResolvesDrivesSharesAndCase) {
  struct Case {
    const char* windows;
    const char* expected;  // below the fixture root; nullptr for "no such drive or share"
  } cases[] = {
      {"C:\\PROG\\BREVWIN.INI", "c/Prog/BrevWin.ini"},
      {"c:/prog/brevwin.ini", "c/Prog/BrevWin.ini"},
      {"BREVWIN.INI", "c/Prog/BrevWin.ini"},            // relative to the base folder
      {"..\\BREVWIN.INI", "c/BREVWIN.INI"},             // missing name kept as given
      {"..\\prog\\.\\BrevWin.INI", "c/Prog/BrevWin.ini"},
      {"\\DATA\\SUB\\NEW\\X.TXT", "c/Data/Sub/NEW/X.TXT"},  // root of the current drive
      {"C:..\\..\\..\\..\\data", "c/Data"},               // ".." stops at the drive root
      {"C:\\..\\..\\DATA\\caf\xE9.TXT", "c/Data/CAF\xC3\x89.txt"},  // 1252 name, accent without case
      {"h:\\letters\\a.TXT", "h/Letters/A.txt"},
      {"\\\\fileserver\\docs\\LETTERS", "h/Letters"},   // a network drive's share
      {"\\\\FileServer\\Archive\\2001\\..\\..\\..\\2001", "arch/2001"},
      {"C:", "c/Prog"},                                   // the current folder of C:
      {"Q:\\X", nullptr},
      {"\\\\OTHER\\SHARE\\X", nullptr},
      {"\\\\FILESERVER", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths::ToPosix(c.windows, P("c/Prog")), c.expected ? P(c.expected) : "") << c.windows;
  }
}

// A folder of many files is read once for the names not there as given; an
// entry added, removed or renamed afterwards is seen by the next look-up,
// whether the folder had been still for a while when it was read or was
// changing then (as a folder others keep writing is: its listing is kept,
// but only a name found in it is trusted, while that entry is there).
TEST_F(PathsTest, NamesWithoutCaseFollowTheFolderAfterItWasRead) {
  for (const bool settled : {true, false}) {
    SCOPED_TRACE(settled ? "read when settled" : "read while changing");
    const fs::path many = root_ / "c/Many";
    fs::remove_all(many);
    fs::create_directories(many);
    for (int n = 1; n <= 300; ++n) std::ofstream(many / (std::to_string(n) + ".Txt")) << "x";
    // Old enough stamps for the listing to be kept whole: a tenth of a second past.
    if (settled) {
      ASSERT_TRUE(brev::testsupport::WaitUntil([&] { return StampsOlderThan(many, std::chrono::milliseconds(150)); },
                                               std::chrono::seconds(5)));
    }
    EXPECT_EQ(paths::ToPosix("C:\\MANY\\7.TXT"), P("c/Many/7.Txt"));
    EXPECT_EQ(paths::ToPosix("C:\\MANY\\NEW.TXT"), P("c/Many/NEW.TXT")) << "missing: kept as given";
    std::ofstream(many / "new.txt") << "x";
    EXPECT_EQ(paths::ToPosix("C:\\MANY\\NEW.TXT"), P("c/Many/new.txt"));
    fs::rename(many / "7.Txt", many / "7.tXT");
    EXPECT_EQ(paths::ToPosix("C:\\MANY\\7.TXT"), P("c/Many/7.tXT"));
    fs::remove(many / "8.Txt");
    EXPECT_EQ(paths::ToPosix("C:\\MANY\\8.TXT"), P("c/Many/8.TXT"));
    // Another entry of the same name in another case replaces the one found.
    fs::remove(many / "9.Txt");
    std::ofstream(many / "9.TxT") << "x";
    EXPECT_EQ(paths::ToPosix("C:\\MANY\\9.TXT"), P("c/Many/9.TxT"));
  }
}

// A pinned name reads the file the process holds open, whatever someone has
// put at the name since, in whatever case the name (its folders too) is written; the next pin
// of a name wins until it goes, and an earlier one going leaves it.
TEST_F(PathsTest, APinnedNameReadsTheFileHeldOpen) {
  const auto read = [](const std::string& windows_name) {
    std::ifstream in(paths::ToPosix(windows_name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string copy = P("c/Data/COPY.TXT");
  std::ofstream(copy) << "first";
  const int first = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  std::optional<paths::PinnedFile> first_pin(std::in_place, copy, first);
  std::ofstream(P("c/Data/planted")) << "planted";
  fs::rename(P("c/Data/planted"), copy);
  EXPECT_EQ(read("C:\\Data\\COPY.TXT"), "first");
  EXPECT_EQ(read("c:\\data\\copy.txt"), "first");
  EXPECT_EQ(read("C:\\Data\\Sub\\..\\COPY.TXT"), "first");
  EXPECT_TRUE(paths::IsPinnedPath(paths::ToPosix("C:\\Data\\COPY.TXT")));
  // A folder on its way made since in another case, which a lookup now
  // meets first: the name still reads the file held.
  fs::create_directories(P("c/DATA"));
  std::ofstream(P("c/DATA/COPY.TXT")) << "other";
  EXPECT_EQ(read("C:\\DATA\\COPY.TXT"), "first");
  fs::remove_all(P("c/DATA"));
  EXPECT_EQ(paths::ToPosix("C:\\Data\\OTHER.TXT"), P("c/Data/OTHER.TXT"));

  const int second = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);  // the planted file, pinned again
  {
    const paths::PinnedFile second_pin(copy, second);
    EXPECT_EQ(read("C:\\Data\\COPY.TXT"), "planted");
    first_pin.reset();
    EXPECT_EQ(read("C:\\Data\\COPY.TXT"), "planted");
  }
  EXPECT_EQ(paths::ToPosix("C:\\Data\\COPY.TXT"), copy);
  EXPECT_FALSE(paths::IsPinnedPath("/proc/self/fd/" + std::to_string(first))) << "no longer pinned";
  EXPECT_FALSE(paths::IsPinnedPath(copy));
  ::close(first);
  ::close(second);
}

TEST_F(PathsTest, ToPosixDefaultsToCurrentDirectory) {
  fs::path saved = fs::current_path();
  fs::current_path(root_ / "c/Data");
  EXPECT_EQ(paths::ToPosix("..\\prog\\brevwin.ini"), P("c/Prog/BrevWin.ini"));
  EXPECT_EQ(paths::ToPosix("sub"), P("c/Data/Sub"));
  fs::current_path(saved);
}

TEST_F(PathsTest, ToWindowsPicksClosestDriveOrShare) {
  EXPECT_EQ(paths::ToWindows(P("c/Prog/BrevWin.ini")), "C:\\Prog\\BrevWin.ini");
  EXPECT_EQ(paths::ToWindows(P("c")), "C:\\");
  EXPECT_EQ(paths::ToWindows(P("c/Data/CAF\xC3\x89.txt")), "C:\\Data\\CAF\xC9.txt");
  EXPECT_EQ(paths::ToWindows(P("arch/2001/../2001/x")), "\\\\FILESERVER\\ARCHIVE\\2001\\x");
  EXPECT_EQ(paths::ToWindows("/no/drive/holds/this"), "");

  paths::DriveMap nested;
  nested.drives['C'] = {P("c"), ""};
  nested.drives['D'] = {P("c/Data"), ""};
  paths::SetDriveMap(nested);
  EXPECT_EQ(paths::ToWindows(P("c/Data/Sub")), "D:\\Sub");
  EXPECT_EQ(paths::ToPosix(paths::ToWindows(P("c/Data/Sub"))), P("c/Data/Sub"));
}

TEST_F(PathsTest, DriveMapFileAndNetworkNames) {
  std::string ini = P("drives.ini");
  std::ofstream(ini) << "[Drives]\r\nc:=" << P("c") << "\r\nH=" << P("h") << "\r\nbad=/x\r\n"
                     << "[Network]\r\nh=\\\\FILESERVER\\DOCS\r\nQ=\\\\NOWHERE\\X\r\n"
                     << "[Shares]\r\n\\\\FILESERVER\\ARCHIVE=" << P("arch") << "\r\nnot-unc=/x\r\n";
  paths::DriveMap map = paths::LoadDriveMap(ini);
  ASSERT_EQ(map.drives.size(), 3u);
  EXPECT_EQ(map.drives['C'].folder, P("c"));
  EXPECT_EQ(map.drives['H'].network_name, "\\\\FILESERVER\\DOCS");
  EXPECT_EQ(map.drives['Z'].folder, "/");
  ASSERT_EQ(map.shares.size(), 1u);
  EXPECT_EQ(map.shares[0].second, P("arch"));

  brev::testsupport::ScopedEnv drivemap("BREVWIN_DRIVEMAP", ini);
  paths::ReloadDriveMap();
  EXPECT_EQ(paths::NetworkNameOfDrive('h'), "\\\\FILESERVER\\DOCS");
  EXPECT_EQ(paths::NetworkNameOfDrive('C'), std::nullopt);
  EXPECT_EQ(paths::NetworkNameOfDrive('Q'), std::nullopt);
  EXPECT_EQ(paths::ToWindows("/usr/lib"), "Z:\\usr\\lib");
  EXPECT_EQ(paths::ToPosix("\\\\FILESERVER\\ARCHIVE\\2001"), P("arch/2001"));

  EXPECT_EQ(paths::LoadDriveMap(P("missing.ini")).drives.size(), 1u);  // only Z: = "/"
}

TEST(PosixPaths, IsInsideAfterNormalising) {
  struct Case {
    const char* path;
    const char* root;
    bool inside;
  } cases[] = {
      {"/srv/data/a.txt", "/srv/data", true},
      {"/srv/data", "/srv/data/", true},
      {"/srv/./data//x/", "/srv/data", true},
      {"/srv/data2/x", "/srv/data", false},
      {"/srv/data/../../etc/passwd", "/srv/data", false},
      {"/srv/data/x/../../data/y", "/srv/data", true},
      {"/anything", "/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::IsInside(c.path, c.root), c.inside) << c.path << " in " << c.root;
  EXPECT_TRUE(paths::IsInside("rel/x", fs::current_path().string()));
  EXPECT_EQ(paths::NormalizePosix("/a/../../b/./c//"), "/b/c");
}

TEST(PosixPaths, ProgramAndSettingsFolders) {
  {
    brev::testsupport::ScopedEnv home("HOME", "/home/u");
    brev::testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(paths::UserConfigFolder(), "/cfg/brevwin");
    brev::testsupport::ScopedEnv relative("XDG_CONFIG_HOME", "cfg");  // not absolute: ignored
    EXPECT_EQ(paths::UserConfigFolder(), "/home/u/.config/brevwin");
  }
  {
    brev::testsupport::ScopedEnv dir("BREVWIN_PROGRAM_DIR", "/opt/brev/./bin/");
    EXPECT_EQ(paths::ProgramFolder(), "/opt/brev/bin");
  }
  EXPECT_TRUE(fs::exists(fs::path(paths::ProgramFolder()) / "paths_test"));
}

namespace {

// A private folder is the user's own real folder, closed to others; a link
// in its place or a folder open to the group is refused.
TEST(PrivateFolders, OnlyTheUsersClosedFolderIsUsed) {
  brev::testsupport::TempDir temp;
  const std::string mine = (temp.path() / "mine").string();
  ASSERT_TRUE(paths::EnsurePrivateFolder(mine));
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(paths::EnsurePrivateFolder(mine));  // again: still fine

  const std::string link = (temp.path() / "link").string();
  fs::create_directory_symlink(mine, link);
  EXPECT_FALSE(paths::EnsurePrivateFolder(link));
  EXPECT_TRUE(paths::MakeFreshPrivateFolder(link, "x.").empty());

  const std::string open = (temp.path() / "open").string();
  fs::create_directory(open);
  fs::permissions(open, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
  EXPECT_FALSE(paths::EnsurePrivateFolder(open));
  EXPECT_FALSE(paths::EnsurePrivateFolder(""));

  const std::string first = paths::MakeFreshPrivateFolder(mine, "mail."), second = paths::MakeFreshPrivateFolder(mine, "mail.");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::is_empty(first));
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(mine));
  EXPECT_TRUE(fs::path(first).filename().string().starts_with("mail."));
}

// When the user's own temporary folder is refused, a fresh private folder
// beside it stands in for it, the same one while the process runs; nothing
// is made through the refused place.
TEST(PrivateFolders, ARefusedTemporaryFolderGetsAFreshStandIn) {
  const struct {
    const char* refused_because;
    bool needs_root;
    void (*plant)(const fs::path& place, const fs::path& elsewhere);
  } cases[] = {
      {"a link stands in its place", false,
       [](const fs::path& place, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, place); }},
      {"another user made it", true,
       [](const fs::path& place, const fs::path&) {
         fs::create_directory(place);
         fs::permissions(place, fs::perms::owner_all);
         ASSERT_EQ(chown(place.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& c : cases) {
    if (c.needs_root && geteuid() != 0) continue;  // only root can make a folder another's
    brev::testsupport::TempDir runtime;
    const brev::testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    const fs::path place = paths::UserTempFolderPlace(), elsewhere = runtime.path() / "elsewhere";
    fs::create_directory(elsewhere);
    c.plant(place, elsewhere);

    const std::string folder = paths::UserTempFolder();
    ASSERT_FALSE(folder.empty()) << c.refused_because;
    EXPECT_NE(fs::path(folder), place) << c.refused_because;
    EXPECT_EQ(fs::path(folder).parent_path(), runtime.path()) << c.refused_because;
    EXPECT_TRUE(paths::EnsurePrivateFolder(folder)) << c.refused_because;
    EXPECT_EQ(paths::UserTempFolder(), folder) << "the same stand-in while the process runs";
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.refused_because;
  }
}

TEST(PrivateFolders, NoTemporaryFolderWhenNoneCanBeMade) {
  brev::testsupport::TempDir runtime;
  const brev::testsupport::ScopedEnv env("XDG_RUNTIME_DIR", (runtime.path() / "missing").string());
  EXPECT_EQ(paths::UserTempFolder(), "");
}

// The stand-in goes with the process that made it.
TEST(PrivateFolders, AStandInIsRemovedWhenItsProcessEnds) {
  brev::testsupport::TempDir runtime;
  const brev::testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
  fs::create_directory_symlink(runtime.path(), paths::UserTempFolderPlace());
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string folder = paths::UserTempFolder();
    std::ofstream(folder + "/copy.txt") << "work";
    const bool sent = write(channel[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size());
    std::exit(sent ? 0 : 1);
  }
  close(channel[1]);
  char made[4096] = {};
  const ssize_t n = read(channel[0], made, sizeof made - 1);
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(fs::exists(std::string(made, static_cast<std::size_t>(n))));
}

// The runtime folder without XDG_RUNTIME_DIR, in a temporary folder of the
// case's own: the fixed place while it is the user's, else one stand-in that
// programs starting at the same moment all agree on, found again through its
// link, and replaced once it is gone.
TEST(RuntimeFolder, ProgramsStartingAtOnceAgreeOnOneFolder) {
  brev::testsupport::TempDir temp;
  const fs::path shared = temp / "tmp";
  fs::create_directory(shared);
  const brev::testsupport::ScopedEnv no_runtime("XDG_RUNTIME_DIR", std::nullopt), tmp("TMPDIR", shared.string()),
      cache("XDG_CACHE_HOME", (temp / "cache").string());
  const fs::path fixed = shared / ("brevwin-run-" + std::to_string(geteuid()));
  EXPECT_EQ(paths::UserRuntimeFolder(), fixed.string());
  EXPECT_TRUE(paths::EnsurePrivateFolder(fixed.string()));
  {
    const brev::testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", (temp / "run").string());
    EXPECT_EQ(paths::UserRuntimeFolder(), (temp / "run").string()) << "the system's own runtime folder";
  }

  // A link in the fixed place: eight programs at once, each its answer.
  fs::remove(fixed);
  fs::create_directory_symlink(temp.path(), fixed);
  const std::vector<std::string> answers =
      brev::testsupport::InProcessesAtOnce(8, [] { return paths::UserRuntimeFolder(); });
  ASSERT_EQ(answers.size(), 8u);
  const std::set<std::string> folders(answers.begin(), answers.end());
  ASSERT_EQ(folders.size(), 1u) << testing::PrintToString(answers);
  const std::string stand_in = *folders.begin();
  ASSERT_EQ(fs::path(stand_in).parent_path(), shared);
  EXPECT_TRUE(stand_in.starts_with(fixed.string() + "-")) << stand_in;
  EXPECT_TRUE(paths::EnsurePrivateFolder(stand_in));
  EXPECT_EQ(paths::UserRuntimeFolder(), stand_in) << "found again through its link";
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(shared)) made.push_back(entry.path());
  EXPECT_EQ(made.size(), 2u) << "the link in the fixed place and the one stand-in";

  // Once the stand-in is gone (a new boot), another takes its place.
  fs::remove(stand_in);
  const std::string next = paths::UserRuntimeFolder();
  EXPECT_NE(next, stand_in);
  EXPECT_TRUE(next.starts_with(fixed.string() + "-")) << next;
  EXPECT_TRUE(paths::EnsurePrivateFolder(next));
}

}  // namespace
