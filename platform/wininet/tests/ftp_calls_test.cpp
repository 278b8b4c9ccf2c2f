/*
 * Runs the FTP calls against test servers on this machine, mostly over TLS, and checks their
 * effect by reading the server's folder and a local one directly. One server and its certificate
 * serve the whole suite, while each test has its own session and local folder. What a test writes
 * under the server's root stays there for the tests after it. Tests may replace the trusted CA
 * file, so SetUp sets it again before each one. Error checks read GetLastError before the server's
 * reply, because fetching the reply sets the last error anew.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/local_test_server.h"
#include "testsupport/temp_dir.h"
#include "wininet/wininet.h"
#include "wininet/wininet_settings.h"

namespace {

using brev::testsupport::LocalTestServer;
using brev::testsupport::ReadFileBytes;
using brev::testsupport::TempDir;
using brev::testsupport::TestCertificate;
using brev::testsupport::WriteFileBytes;
namespace fs = std::filesystem;

constexpr const char* kUser = "store";
constexpr const char* kPassword = "s3cret-Pw";

// Asks twice: the call with a null buffer fails but tells the length, then the second fills the
// buffer. For a reply of 20 characters the text gets 21 bytes for the terminator, the second call
// answers 20, and resize drops the terminator again. Both calls overwrite the last error.
std::string LastResponse() {
  DWORD code = 0, length = 0;
  InternetGetLastResponseInfoA(&code, nullptr, &length);
  std::string text(length + 1, '\0');
  length += 1;
  if (!InternetGetLastResponseInfoA(&code, text.data(), &length)) return "";
  text.resize(length);
  return text;
}

// The suite's shared parts are static pointers, so that they are made and destroyed at set times
// around the tests and not during static destruction.
class FtpCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    // Made before the server starts, and the folder that the transfer tests name in their remote
    // paths.
    fs::create_directories(root() / "00000001");
    certificate_ = new TestCertificate(TestCertificate::Make(folder_->path()));
    LocalTestServer::Options options;
    options.root = root();
    options.user = kUser;
    options.password = kPassword;
    options.cert = certificate_->cert;
    options.key = certificate_->key;
    server_ = new LocalTestServer(options);
  }
  static void TearDownTestSuite() {
    // The server goes first, since it serves out of the folder that is removed last.
    delete server_;
    delete certificate_;
    delete folder_;
  }
  static fs::path root() { return folder_->path() / "root"; }

  void SetUp() override {
    brev::wininet::SetCaFile(certificate_->cert.string());
    session_ = InternetOpenA("tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(session_, nullptr);
  }
  // Connections opened under the session close with it, so a test need not close its own.
  void TearDown() override { InternetCloseHandle(session_); }

  // Port 0 stands for the shared server. Passive mode is added to whatever flags a test passes, so
  // passing 0 turns off only TLS.
  HINTERNET Connect(const char* password = kPassword, int port = 0, DWORD flags = INTERNET_FLAG_SECURE) {
    return InternetConnectA(session_, "127.0.0.1", static_cast<INTERNET_PORT>(port ? port : server_->port()), kUser,
                            password, INTERNET_SERVICE_FTP, flags | INTERNET_FLAG_PASSIVE, 0);
  }

  static TempDir* folder_;
  static TestCertificate* certificate_;
  static LocalTestServer* server_;
  // The framework builds a new fixture object for each test, so this folder starts empty every
  // time.
  TempDir local_;
  HINTERNET session_ = nullptr;
};
TempDir* FtpCalls::folder_ = nullptr;
TestCertificate* FtpCalls::certificate_ = nullptr;
LocalTestServer* FtpCalls::server_ = nullptr;

TEST_F(FtpCalls, GetsPutsAndDeletesOverTlsWithBackslashFolders) {
  // The explicit length 9 keeps the text from ending at its zero byte. That byte and the CR LF
  // would show a transfer that cut or converted the content.
  WriteFileBytes(root() / "00000001" / "00000007.TXT", std::string("bin\0ary\r\n", 9));
  HINTERNET connection = Connect();
  ASSERT_NE(connection, nullptr) << GetLastError() << " " << LastResponse();

  const fs::path fetched = local_ / "copy.txt";
  ASSERT_TRUE(FtpGetFileA(connection, "00000001\\00000007.TXT", fetched.c_str(), FALSE, 0x80000000,
                          FTP_TRANSFER_TYPE_BINARY, 0));
  EXPECT_EQ(ReadFileBytes(fetched), std::string("bin\0ary\r\n", 9));
  // Asked not to overwrite, an existing file stays as it is.
  EXPECT_FALSE(FtpGetFileA(connection, "00000001\\00000007.TXT", fetched.c_str(), TRUE, 0, 2, 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  WriteFileBytes(local_ / "new.bin", "new component");
  ASSERT_TRUE(FtpPutFileA(connection, (local_ / "new.bin").c_str(), "00000001\\00000008.BIN", 2, 0));
  // Read straight from the server's folder, so the upload is proved by its result and not just by
  // the answer of the call.
  EXPECT_EQ(ReadFileBytes(root() / "00000001" / "00000008.BIN"), "new component");
  ASSERT_TRUE(FtpDeleteFileA(connection, "00000001\\00000008.BIN")) << GetLastError() << " " << LastResponse();
  EXPECT_FALSE(fs::exists(root() / "00000001" / "00000008.BIN"));
  EXPECT_TRUE(InternetCloseHandle(connection));
}

TEST_F(FtpCalls, ARefusedTransferKeepsTheServersReplyAndLeavesTheLocalFileWhole) {
  HINTERNET connection = Connect();
  ASSERT_NE(connection, nullptr);
  const fs::path kept = local_ / "kept.txt";
  // The target exists beforehand, so a download that opened or emptied it before the server agreed
  // would show.
  WriteFileBytes(kept, "old contents");
  EXPECT_FALSE(FtpGetFileA(connection, "00000001\\missing.txt", kept.c_str(), FALSE, 0, 2, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(LastResponse().substr(0, 3), "550");
  EXPECT_EQ(ReadFileBytes(kept), "old contents");
  // Only kept.txt may be in the folder; a partial download left behind would make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(local_.path()), fs::directory_iterator()), 1) << "no staging file";

  EXPECT_FALSE(FtpDeleteFileA(connection, "no-such-file"));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(LastResponse().substr(0, 3), "550");
  // Here the local source is missing, so the error is a file error and not one that points to a
  // server reply.
  EXPECT_FALSE(FtpPutFileA(connection, (local_ / "absent").c_str(), "x", 2, 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The connection still works after the refusals.
  WriteFileBytes(root() / "after.txt", "ok");
  // A refused command must not cost the logged-in connection, which the calls on this handle
  // share.
  EXPECT_TRUE(FtpGetFileA(connection, "after.txt", (local_ / "after.txt").c_str(), FALSE, 0, 2, 0));
}

TEST_F(FtpCalls, CreateDirectoryMakesOneFolderAndRefusesOneThatIsThere) {
  HINTERNET connection = Connect();
  ASSERT_NE(connection, nullptr);
  ASSERT_TRUE(FtpCreateDirectoryA(connection, "00000001\\sub")) << GetLastError() << " " << LastResponse();
  EXPECT_TRUE(fs::is_directory(root() / "00000001" / "sub"));
  // The trailing backslash must still name the same folder, which the server then refuses because
  // it exists.
  EXPECT_FALSE(FtpCreateDirectoryA(connection, "00000001\\sub\\"));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(LastResponse().substr(0, 3), "550");
  // FTP commands end at a line break, so a name that holds one could carry a second command. It
  // has to be refused as a parameter, with no reply from the server involved.
  EXPECT_FALSE(FtpCreateDirectoryA(connection, "\r\nDELE x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(InternetCloseHandle(connection));
}

TEST_F(FtpCalls, ConnectFailuresAreToldByTheirWinInetErrors) {
  EXPECT_EQ(Connect("wrong"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_PASSWORD);
  const std::string reply = LastResponse();
  EXPECT_EQ(reply.substr(0, 3), "530");
  // The kept reply can end up in messages, so the password that was tried must not appear in it.
  EXPECT_EQ(reply.find("wrong"), std::string::npos);

  // A port nobody listens on: the server's own port after it has gone.
  int closed_port;
  {
    // The folder is declared before the server and so outlives it. Both are gone at the closing
    // brace, which leaves a port number that was just in use and now has no listener.
    TempDir other;
    LocalTestServer::Options options;
    options.root = other.path();
    options.password = "x";
    LocalTestServer gone(options);
    closed_port = gone.port();
  }
  EXPECT_EQ(Connect(kPassword, closed_port), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);

  // The .invalid top-level domain is reserved and never resolves, so this fails at the name lookup
  // on every network.
  EXPECT_EQ(InternetConnectA(session_, "no-such-host.invalid", 21, kUser, kPassword, INTERNET_SERVICE_FTP, 0, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_NAME_NOT_RESOLVED);
}

TEST_F(FtpCalls, TheCertificateAndItsHostAreChecked) {
  TempDir other;
  const TestCertificate stranger = TestCertificate::Make(other.path(), "stranger");
  // The session is already open, so this also shows that the CA file in force at connect time
  // counts. The shared server's certificate does not come from this one.
  brev::wininet::SetCaFile(stranger.cert.string());
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_CA);

  // Trusted, but made out to another host.
  const TestCertificate elsewhere = TestCertificate::Make(other.path(), "elsewhere", "elsewhere.example");
  LocalTestServer::Options options;
  options.root = other.path();
  options.user = kUser;
  options.password = kPassword;
  options.cert = elsewhere.cert;
  options.key = elsewhere.key;
  LocalTestServer misnamed(options);
  brev::wininet::SetCaFile(elsewhere.cert.string());
  EXPECT_EQ(Connect(kPassword, misnamed.port()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_SEC_CERT_CN_INVALID);
}

TEST_F(FtpCalls, APlainServerServesOnlyConnectionsThatDoNotAskForTls) {
  TempDir other;
  WriteFileBytes(other.path() / "plain.txt", "plain");
  // No certificate or key is set, which makes this a server without TLS.
  LocalTestServer::Options options;
  options.root = other.path();
  options.user = kUser;
  options.password = kPassword;
  LocalTestServer plain(options);
  // Asked for TLS, the connection must fail and not fall back to sending the password in plain
  // text.
  EXPECT_EQ(Connect(kPassword, plain.port()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_SECURITY_CHANNEL_ERROR);
  HINTERNET connection = Connect(kPassword, plain.port(), 0);
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(FtpGetFileA(connection, "plain.txt", (local_ / "p.txt").c_str(), FALSE, 0, 2, 0));
  EXPECT_EQ(ReadFileBytes(local_ / "p.txt"), "plain");
}

TEST_F(FtpCalls, FindListsMatchingEntriesAsFindData) {
  fs::create_directories(root() / "listing" / "sub");
  WriteFileBytes(root() / "listing" / "a.txt", "12345");
  WriteFileBytes(root() / "listing" / "b.doc", "1");
  HINTERNET connection = Connect();
  ASSERT_NE(connection, nullptr);

  WIN32_FIND_DATAA data;
  // The pattern *.* has to match names without a dot too, or "sub" would be missing below.
  HINTERNET find = FtpFindFirstFileA(connection, "listing/*.*", &data, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(find, nullptr) << GetLastError();
  // Keyed by name, so the checks do not depend on the order in which the server lists the entries.
  std::map<std::string, WIN32_FIND_DATAA> seen;
  // The first entry is already in data from FtpFindFirstFileA, so it is stored before the next one
  // is asked for.
  do {
    seen[data.cFileName] = data;
  } while (InternetFindNextFileA(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  InternetCloseHandle(find);
  // Exactly the two files and the folder: entries for "." or ".." would raise the count.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen["sub"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(seen["a.txt"].nFileSizeLow, 5u);
  // A FILETIME counts steps of 100 nanoseconds from 1601. Dividing by 10000000 gives seconds, and
  // taking off 11644473600 moves the start to 1970, so 116444736000000000 ticks become 0. The file
  // was written moments ago, hence the comparison with the present time.
  const uint64_t ticks = (uint64_t(seen["a.txt"].ftLastWriteTime.dwHighDateTime) << 32) |
                         seen["a.txt"].ftLastWriteTime.dwLowDateTime;
  const int64_t unix_time = static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
  EXPECT_NEAR(unix_time, time(nullptr), 120);

  find = FtpFindFirstFileA(connection, "listing\\*.doc", &data, 0, 0);
  ASSERT_NE(find, nullptr);
  EXPECT_STREQ(data.cFileName, "b.doc");
  EXPECT_FALSE(InternetFindNextFileA(find, &data));
  // No match at all gives no handle, but the same error as reaching the end of a list.
  EXPECT_EQ(FtpFindFirstFileA(connection, "listing/*.pdf", &data, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
}

}  // namespace
