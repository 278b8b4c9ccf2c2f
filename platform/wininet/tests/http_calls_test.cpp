#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/files.h"
#include "testsupport/local_test_server.h"
#include "testsupport/temp_dir.h"
#include "wininet/wininet.h"
#include "wininet/wininet_settings.h"

namespace {

using brev::testsupport::LocalTestServer;
using brev::testsupport::TempDir;
using brev::testsupport::TestCertificate;
using brev::testsupport::WriteFileBytes;

std::string ReadAll(HINTERNET file) {
  std::string all;
  char piece[7];
  DWORD got = 0;
  while (InternetReadFile(file, piece, sizeof(piece), &got) && got > 0) all.append(piece, got);
  return all;
}

TEST(HttpCalls, ReadsPagesWithStatusAndLastModifiedOverHttpAndHttps) {
  TempDir folder;
  WriteFileBytes(folder.path() / "page.htm", "<p>hello page</p>");
  const TestCertificate certificate = TestCertificate::Make(folder.path());
  LocalTestServer::Options options;
  options.kind = "http";
  options.root = folder.path();
  LocalTestServer plain(options);
  options.cert = certificate.cert;
  options.key = certificate.key;
  LocalTestServer secure(options);
  brev::wininet::SetCaFile(certificate.cert.string());

  HINTERNET session = InternetOpenA("tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(plain.port()) + "/page.htm";
  HINTERNET page = InternetOpenUrlA(session, url.c_str(), nullptr, 0, INTERNET_FLAG_NO_COOKIES, 0);
  ASSERT_NE(page, nullptr) << GetLastError();
  EXPECT_EQ(ReadAll(page), "<p>hello page</p>");
  SYSTEMTIME modified{};
  DWORD length = sizeof(modified);
  ASSERT_TRUE(HttpQueryInfoA(page, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &modified, &length, nullptr));
  EXPECT_GE(modified.wYear, 2024);

  HINTERNET connection = InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(secure.port()), nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, INTERNET_FLAG_SECURE, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/missing.htm", nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_SECURE, 0);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
  DWORD status = 0;
  length = sizeof(status);
  ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(status, 404u);

  // An untrusted certificate fails the request.
  TempDir other;
  brev::wininet::SetCaFile(TestCertificate::Make(other.path(), "stranger").cert.string());
  request = HttpOpenRequestA(connection, "GET", "/page.htm", nullptr, nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_CA);
  InternetCloseHandle(session);
}

}  // namespace
