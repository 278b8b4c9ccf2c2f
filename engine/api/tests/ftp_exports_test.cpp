// The FTP exports against a local FTP server: nothing before the layer is
// loaded, the kept connection and its reuse, a refused login, a folder
// listed through the find exports, and the connection closed by FTPFinalise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "engine/api/ftp_exports.h"
#include "testsupport/fresh_process.h"
#include "testsupport/local_test_server.h"
#include "testsupport/temp_dir.h"
#include "wininet/wininet.h"

namespace brev::engine {
namespace {

class FtpExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(site_ / "docs");
    std::ofstream(site_ / "docs" / "a.txt") << "harbour\r\n";
    std::ofstream(site_ / "docs" / "b.txt") << "ferry timetable\r\n";
    server_.emplace(testsupport::LocalTestServer::Options{"ftp", site_.path(), "tester", "secret", {}, {}});
  }
  void TearDown() override { FTPFinalise(buffer_); }

  int32_t Connect(const char* password) {
    return FTP_Assert_Connection("127.0.0.1", "tester", password, 0x10000 | server_->port(), buffer_);
  }

  testsupport::TempDir site_;
  std::optional<testsupport::LocalTestServer> server_;
  char buffer_[256] = {};
};

// The layer is loaded once for the life of the process: what holds before
// it is loaded is seen in a process of its own.
TEST_F(FtpExportsTest, BeforeTheLayerIsLoadedNothingConnectsOrFinds) {
  if (!testsupport::InFreshProcess()) return;
  EXPECT_EQ(Connect("secret"), 0);
  EXPECT_NE(std::string(buffer_).find("FTP Connection Failed"), std::string::npos) << buffer_;
  WIN32_FIND_DATAA found{};
  EXPECT_EQ(FTPFindFirst(1, "/docs/*", &found, 0, 0), 0);
  EXPECT_EQ(FTPFindNext(1, &found), 0);
  EXPECT_EQ(FTPCloseHandle(1), 0);
}

TEST_F(FtpExportsTest, ListsAFolderOverTheKeptConnection) {
  WIN32_FIND_DATAA found{};
  FTP_load_winInet(buffer_);
  EXPECT_STREQ(buffer_, "");
  const int32_t connection = Connect("secret");  // the port's high bits are ignored
  ASSERT_NE(connection, 0) << buffer_;
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(Connect("secret"), connection);  // the same site: the connection is reused

  std::set<std::string> names;
  const int32_t find = FTPFindFirst(connection, "/docs/*", &found, 0, 0);
  ASSERT_NE(find, 0);
  for (int more = 1; more != 0; more = FTPFindNext(find, &found)) {
    names.insert(found.cFileName);
    if (std::string(found.cFileName) == "b.txt") {
      EXPECT_EQ(found.nFileSizeLow, 17u);
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_NE(FTPCloseHandle(find), 0);
  EXPECT_EQ(FTPCloseHandle(find), 0);  // closed already

  FTPFinalise(buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(FTPFindFirst(connection, "/docs/*", &found, 0, 0), 0);  // the connection is gone
  const int32_t again = Connect("secret");
  EXPECT_NE(again, 0);
  EXPECT_NE(again, connection);
}

TEST_F(FtpExportsTest, ARefusedLoginIsZeroWithAnErrorThatNamesNoPassword) {
  FTP_load_winInet(buffer_);
  EXPECT_EQ(Connect("wrong-Pa55"), 0);
  const std::string message = buffer_;
  EXPECT_NE(message.find("FTP Connection Failed"), std::string::npos) << message;
  EXPECT_EQ(message.find("wrong-Pa55"), std::string::npos) << message;
  EXPECT_NE(Connect("secret"), 0) << buffer_;  // a refusal keeps no broken connection
}

}  // namespace
}  // namespace brev::engine
