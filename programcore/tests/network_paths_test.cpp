/*
 * Checks how paths are classified, shortened, made absolute and turned from drive letters into
 * share names and back. The first tests work on plain strings, the others need the session
 * fixture, whose program folder is C:\PROG. For the network forms the order matters: the drive map
 * is set, GetNetConnections refills the drive table from it, and then paths are converted.
 */
#include "core/network_paths.h"

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace brev::core {
namespace {

TEST(Paths, AbsoluteAndShortened) {
  for (const char* path : {"\\DATA", "C:DATA", "\\\\SERVER\\SHARE"}) EXPECT_TRUE(IsAbsolutePath(path)) << path;
  for (const char* path : {"DATA\\X", ""}) EXPECT_FALSE(IsAbsolutePath(path)) << path;

  const std::string fits(35, 'x');
  EXPECT_EQ(ShortenPath(fits, 35), fits);
  // The result fills the 35 characters exactly: 18 from the start of the path, 3 dots, and 14 for
  // the backslash and file name.
  EXPECT_EQ(ShortenPath("C:\\ARCHIVE\\2001\\LETTERS\\INCOMING\\SCANNED\\REPLY0001.TIF", 35),
            "C:\\ARCHIVE\\2001\\LE...\\REPLY0001.TIF");
  EXPECT_EQ(ShortenPath(std::string(40, 'x'), 35), "");
  EXPECT_EQ(ShortenPath("C:\\A\\" + std::string(30, 'n') + ".TIF", 35), "");  // no room before the name
}

// The second value is how many levels above the base a path may go. A\..\..\B goes down one and up
// two, ending one above, so it climbs when 0 are allowed; ..\A.TXT does not when 1 is.
TEST(Paths, ClimbingOutOfABase) {
  struct Case {
    const char* relative;
    int allowed;
    bool climbs;
  } cases[] = {
      {"DOCS\\A.TXT", 0, false}, {"..\\A.TXT", 0, true},      {"..\\A.TXT", 1, false},
      {"A\\..\\B", 0, false},    {"A\\..\\..\\B", 0, true},   {"..\\..\\B", 1, true},
      {".\\.\\X", 0, false},     {"A/../../B", 0, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ClimbsAbove(c.relative, c.allowed), c.climbs) << c.relative;
}

class PathsWithSession : public testkit::SessionFixture {};

TEST_F(PathsWithSession, MakeAbsolutePath) {
  EXPECT_EQ(MakeAbsolutePath("DOCS\\A.TXT"), "C:\\PROG\\DOCS\\A.TXT");
  EXPECT_EQ(MakeAbsolutePath("\\DOCS\\A.TXT"), "C:\\DOCS\\A.TXT");
  EXPECT_EQ(MakeAbsolutePath("D:\\X\\A.TXT"), "D:\\X\\A.TXT");
  EXPECT_EQ(MakeAbsolutePath("..\\HELP\\A.HLP"), "C:\\PROG\\..\\HELP\\A.HLP");  // the installation folder
  EXPECT_EQ(MakeAbsolutePath("..\\..\\ETC\\PASSWD"), "");
}

TEST_F(PathsWithSession, MakeAbsoluteDataPath) {
  VersionImageDir = "C:\\IMAGES\\VERS\\";
  // With -1 the path comes back as given, even with climbing steps in it; with 0 it is resolved
  // and checked.
  EXPECT_EQ(MakeAbsoluteDataPath("anything ..\\..\\at all", -1), "anything ..\\..\\at all");
  // Stored without a drive: the last nine characters of its folder under the version folder.
  EXPECT_EQ(MakeAbsoluteDataPath("\\OLDSERVER\\V0000001\\A.DOC", 0), "C:\\IMAGES\\VERS\\V0000001\\A.DOC");
  EXPECT_EQ(MakeAbsoluteDataPath("D:\\STORE\\V1\\A.DOC", 0), "D:\\STORE\\V1\\A.DOC");
  EXPECT_EQ(MakeAbsoluteDataPath("X\\..\\..\\A.DOC", 0), "");
  EXPECT_EQ(MakeAbsoluteDataPath("D:\\..\\..\\A.DOC", 0), "");

  // A standard data directory on a share holds the files directly.
  WriteFile("PROG/BREVWIN.INI", "[DATABASE]\nStandardDataDir=\\\\SERVER\\DATA\n");
  EXPECT_EQ(MakeAbsoluteDataPath("C:\\ANY\\FOLDER\\A.DOC", 0), "\\\\SERVER\\DATA\\A.DOC");
  // A global, so it is emptied for the tests that follow.
  VersionImageDir.clear();
}

TEST_F(PathsWithSession, NetworkForms) {
  paths::DriveMap map;
  map.drives['C'] = paths::Drive{(dir_ / "c").string(), ""};
  map.drives['H'] = paths::Drive{(dir_ / "h").string(), "\\\\FileServer\\Docs"};
  paths::SetDriveMap(map);
  GetNetConnections();
  EXPECT_EQ(NetworkDriveTable['H' - 'A'], "[\\\\FILESERVER\\DOCS]");
  EXPECT_EQ(NetworkDriveTable['C' - 'A'], "");

  // With 0 the share stays in brackets, the form GetMappedDrive turns back into a drive letter;
  // with -1 the brackets are left out.
  EXPECT_EQ(GetNetworkPath("H:\\DOCS\\A.TXT", 0), "[\\\\FILESERVER\\DOCS]\\DOCS\\A.TXT");
  EXPECT_EQ(GetNetworkPath("h:\\DOCS\\A.TXT", -1), "\\\\FILESERVER\\DOCS\\DOCS\\A.TXT");
  EXPECT_EQ(GetNetworkPath("C:\\DOCS\\A.TXT", 0), "C:\\DOCS\\A.TXT");
  EXPECT_EQ(GetMappedDrive("[\\\\FILESERVER\\DOCS]\\DOCS\\A.TXT"), "H:\\DOCS\\A.TXT");
  EXPECT_EQ(GetMappedDrive("[\\\\fileserver\\docs]\\DOCS\\A.TXT"), "H:\\DOCS\\A.TXT");
  EXPECT_EQ(GetMappedDrive("[\\\\OTHER\\SHARE]\\A.TXT"), "");
  EXPECT_EQ(GetMappedDrive("[\\\\FILESERVER\\DOCS]\\..\\..\\A.TXT"), "");
  EXPECT_EQ(GetMappedDrive("C:\\PLAIN\\A.TXT"), "C:\\PLAIN\\A.TXT");

  // A later refill forgets a drive that is no longer mapped.
  map.drives.erase('H');
  paths::SetDriveMap(map);
  GetNetConnections();
  EXPECT_EQ(NetworkDriveTable['H' - 'A'], "");
}

}  // namespace
}  // namespace brev::core
