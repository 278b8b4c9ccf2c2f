/*
 * Tests FTP documents against a local server started for each test. The first fixture covers the
 * walk of a site by its rules, a direct download and a refused login; the second uses a server
 * that drops idle connections, to check reuse and retry. Both write a rules file naming the source
 * "Harbour" with the server's port, so the server must be running before the rules are written.
 * Connection and sources are engine-wide and are released before the server stops.
 */
#include "engine/readers/sources/ftp_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "engine/frame/host_path.h"
#include "engine/frame/password.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "testsupport/local_test_server.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

// Packs three bytes into 24 bits and writes them as four digits, with '=' for absent bytes. A
// single 'A' (0x41) gives 0x410000, whose first two groups of six bits are both 16, so the result
// is "QQ==". The casts to unsigned matter: a scrambled byte above 127 would otherwise spread its
// sign over the higher bits.
std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

class FtpSourceTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    fs::create_directories(site_ / "docs" / "sub");
    std::ofstream(site_ / "docs" / "a.txt") << "harbour ferry timetable\r\n";
    std::ofstream(site_ / "docs" / "sub" / "b.txt") << "deeper lighthouse notes\r\n";
    std::ofstream(site_ / "docs" / "auto.dat") << "plain text words, detected as text.\r\nsecond line here.\r\n";
    std::ofstream(site_ / "docs" / "pack.zip") << "PK not really";
    // On the server's file system a backslash is an ordinary character in a name, whereas in the
    // engine's paths it separates folders; such a name must not be listed.
    std::ofstream(site_ / "docs" / "evil\\name.txt") << "never listed\r\n";
    // Two days back, so that a copy bearing the server's date can be told from one bearing the
    // time of the download.
    fs::last_write_time(site_ / "docs" / "a.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    server_.emplace(testsupport::LocalTestServer::Options{"ftp", site_.path(), "tester", "secret", {}, {}});
  }
  void TearDown() override {
    // The connection goes first, while the server can still answer.
    Disconnect_FTP();
    Free_FTP_Sources();
    server_.reset();
    IndexingFixture::TearDown();
  }
  // The password is scrambled and then put in Base64, since scrambled bytes need not be printable.
  // The rule lines are appended last and so belong to [Source 1]. Calls need server_ to exist for
  // its port.
  void Rules(const std::string& password, const std::string& rules) {
    Write("IDX/TARQ.FTP", "[Proxy]\r\nName=\r\n[Source 1]\r\nSite Name=Harbour\r\nDomain=127.0.0.1\r\nUserID=tester\r\n"
                          "Password=" + Base64(Scramble_Password(password)) + "\r\nRoot Directory=/docs/\r\nPort=" +
                              std::to_string(server_->port()) + "\r\n" + rules);
  }

  testsupport::TempDir site_;
  std::optional<testsupport::LocalTestServer> server_;
};

TEST_F(FtpSourceTest, UpdateWalksTheSiteByItsRulesAndReadsFetchedCopies) {
  Rules("secret", "Rule 01=ASCII /*.TXT\r\nRule 02=AUTO /*.DAT\r\nRule 03=AUTO /*.ZIP\r\n");
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  Command("CREATE");
  const auto lines = Command("UPDATE");
  EXPECT_TRUE(Has(lines, "FTP  127.0.0.1")) << ::testing::PrintToString(lines);
  // Depth first; the name holding a backslash is never counted.
  EXPECT_TRUE(Has(lines, "    /\t 3 files.")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "    /sub/\t 1 files.")) << ::testing::PrintToString(lines);
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  EXPECT_TRUE(names.count("ftp://Harbour/a.txt")) << ::testing::PrintToString(names);
  EXPECT_TRUE(names.count("ftp://Harbour/sub/b.txt")) << ::testing::PrintToString(names);
  EXPECT_TRUE(names.count("ftp://Harbour/auto.dat")) << ::testing::PrintToString(names);
  for (const std::string& name : names) EXPECT_EQ(name.find("evil"), std::string::npos) << name;
  EXPECT_EQ(Postings("FERRY").size(), 1u);
  EXPECT_EQ(Postings("LIGHTHOUSE").size(), 1u);
}

TEST_F(FtpSourceTest, ADocumentIsFetchedWithTheServersDateAndItsCopyGoesAtClose) {
  Rules("secret", "Rule 01=ASCII /*.TXT\r\n");
  // The source functions are called directly here, with no command or document open before them,
  // so the library and the rules are loaded by hand.
  Load_WinInet_For_FTP();
  Load_FTP_Rules(Windows_Path((root_ / "IDX" / "TARQ.FTP").string()));
  std::string name = "ftp://harbour/a.txt";
  // The site name matches without regard to case. The result is the source's number counted from
  // 1; 0, as for Elsewhere below, means that no source has that name.
  ASSERT_EQ(FTP_Source_Of_Name(name), 1);
  // On success the name is replaced by that of the local copy. No reader owns the copy, so the
  // test removes it itself.
  ASSERT_TRUE(Download_FTP_Document(name, 255, 1, 0));
  const auto age = fs::file_time_type::clock::now() - fs::last_write_time(Host_Path(name));
  // The file was set 48 hours back; one hour is left as slack.
  EXPECT_GT(age, std::chrono::hours(47));
  fs::remove(Host_Path(name));

  ReaderState r;
  r.format = 2;
  ASSERT_EQ(Open_Document_Reader(r, "ftp://Harbour/a.txt"), open_result::kOpened);
  const std::string work = Host_Path(r.document_name);
  EXPECT_TRUE(fs::exists(work));
  std::string text;
  // The limit of 100 characters ends the loop even if the end mark never comes.
  while (r.current != rc::kEnd && text.size() < 100) {
    text.push_back(static_cast<char>(r.current));
    Read_Reader_Character(r);
  }
  EXPECT_NE(text.find("ferry timetable"), std::string::npos) << text;
  Close_Document_Reader(r);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_EQ(FTP_Source_Of_Name("ftp://Elsewhere/a.txt"), 0);
  r = ReaderState();
  r.format = 2;
  EXPECT_NE(Open_Document_Reader(r, "ftp://Harbour/missing.txt"), open_result::kOpened);
}

TEST_F(FtpSourceTest, ARefusedLoginIsReportedWithTheServersReply) {
  Rules("wrong", "Rule 01=ASCII /*.TXT\r\n");
  Command("CREATE");
  const auto lines = Command("UPDATE");
  EXPECT_TRUE(Has(lines, "Failed to open ftp to 127.0.0.1")) << ::testing::PrintToString(lines);
  // The password used here must not appear in any line of the report.
  for (const std::string& line : lines) EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// Against a server that drops idle connections after a second and notes
// every login and every dropped connection.
class FtpConnectionTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    fs::create_directories(site_ / "docs");
    std::ofstream(site_ / "docs" / "a.txt") << "harbour ferry timetable\r\n";
    std::ofstream(site_ / "docs" / "b.txt") << "pilot boat roster\r\n";
    // The server's root is the docs folder itself, hence Root Directory=/ in the rules. The second
    // argument chooses the server that drops idle connections. No rule lines are written, because
    // documents opened by name do without them.
    server_.emplace(testsupport::LocalTestServer::Options{"ftp", site_ / "docs", "tester", "secret", {}, {}},
                    FTP_TEST_SERVER);
    Write("IDX/TARQ.FTP", "[Source 1]\r\nSite Name=Harbour\r\nDomain=127.0.0.1\r\nUserID=tester\r\nPassword=" +
                              Base64(Scramble_Password("secret")) + "\r\nRoot Directory=/\r\nPort=" +
                              std::to_string(server_->port()) + "\r\n");
  }
  void TearDown() override {
    Disconnect_FTP();
    Free_FTP_Sources();
    server_.reset();
    IndexingFixture::TearDown();
  }
  std::string Read(const std::string& name) {
    ReaderState r;
    r.format = 2;
    // The returned text occurs in neither document, so a failed open also fails the searches for
    // their words.
    if (Open_Document_Reader(r, name) != open_result::kOpened) return "(not opened)";
    std::string text;
    while (r.current != rc::kEnd && text.size() < 200) {
      text.push_back(static_cast<char>(r.current));
      Read_Reader_Character(r);
    }
    Close_Document_Reader(r);
    return text;
  }
  int Noted_Lines(const std::string& log) {
    // The notes lie beside the served folder, as docs.logins and docs.drops, and so are not part
    // of the site. One not yet written counts as 0 lines.
    std::ifstream in(site_.path().string() + "/docs." + log);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
  int Logins() { return Noted_Lines("logins"); }
  // Waits until the server has dropped the idle connection: it notes the
  // drop once its closing reply is queued, so the next command meets it.
  bool Idle_Connection_Dropped() {
    return testsupport::WaitUntil([this] { return Noted_Lines("drops") > 0; }, std::chrono::seconds(10));
  }

  testsupport::TempDir site_;
  // Declared before server_, so it is destroyed after it and the variable stays set for as long as
  // the server exists.
  testsupport::ScopedEnv stock_{"BREV_STOCK_TEST_SERVER", BREV_LOCAL_TEST_SERVER_SCRIPT};
  std::optional<testsupport::LocalTestServer> server_;
};

TEST_F(FtpConnectionTest, TheConnectionIsReusedAndADroppedOneRetriedOnce) {
  EXPECT_NE(Read("FTP://Harbour/a.txt").find("ferry timetable"), std::string::npos);
  EXPECT_NE(Read("FTP://Harbour/b.txt").find("pilot boat"), std::string::npos);
  EXPECT_EQ(Logins(), 1) << "the second document came over the kept connection";
  // Without the wait the next read could still find the old connection alive, and the login count
  // would stay at 1.
  ASSERT_TRUE(Idle_Connection_Dropped());
  EXPECT_NE(Read("FTP://Harbour/a.txt").find("ferry timetable"), std::string::npos);
  EXPECT_EQ(Logins(), 2) << "one retry on a fresh connection";
  // With the server stopped, a new connection fails too, so the retry must end in a failed open.
  server_.reset();
  EXPECT_EQ(Read("FTP://Harbour/b.txt"), "(not opened)") << "a server that is gone fails the open";
}

}  // namespace
}  // namespace brev::engine
