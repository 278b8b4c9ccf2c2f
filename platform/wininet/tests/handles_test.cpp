/*
 * Checks that calls refuse handles that are closed, made up or of the wrong kind, and access types
 * and services they do not know, each with its error code and without a server to talk to.
 */
#include <gtest/gtest.h>

#include "wininet/wininet.h"

namespace {

TEST(InternetHandles, OnlyLiveHandlesOfTheRightKindAreTaken) {
  HINTERNET session = InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  // A session is no FTP connection, a made-up number is no handle.
  EXPECT_FALSE(FtpDeleteFileA(session, "x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A handle is looked up as a key and not followed as a pointer, so an arbitrary number gives an
  // error and not a crash.
  EXPECT_FALSE(FtpDeleteFileA(reinterpret_cast<HINTERNET>(0x1234), "x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // HTTP connections open without network traffic; closing the session closes them.
  HINTERNET http = InternetConnectA(session, "127.0.0.1", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(http, nullptr);
  ASSERT_TRUE(InternetCloseHandle(session));
  // Only the session was closed, yet the connection opened under it must be refused too.
  EXPECT_EQ(HttpOpenRequestA(http, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Closing twice is an error, not a silent success.
  EXPECT_FALSE(InternetCloseHandle(session));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(InternetHandles, UnknownAccessTypeAndServiceAreRefused) {
  EXPECT_EQ(InternetOpenA("test", 7, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HINTERNET session = InternetOpenA("test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  // The service is judged before a connection is tried, so the host name "h" is never looked up.
  EXPECT_EQ(InternetConnectA(session, "h", 0, nullptr, nullptr, 2, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  InternetCloseHandle(session);
}

}  // namespace
