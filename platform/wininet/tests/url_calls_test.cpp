#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wininet/wininet.h"

namespace {

struct Cracked {
  std::string scheme, host, user, password, path, extra;
  int scheme_number = 0;
  int port = 0;
};

bool Crack(const char* url, Cracked& out) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
  parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlA(url, 0, 0, &parts)) return false;
  out.scheme.assign(parts.lpszScheme, parts.dwSchemeLength);
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.user.assign(parts.lpszUserName, parts.dwUserNameLength);
  out.password.assign(parts.lpszPassword, parts.dwPasswordLength);
  out.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  out.extra.assign(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  out.scheme_number = parts.nScheme;
  out.port = parts.nPort;
  return true;
}

TEST(InternetCrackUrl, SplitsEveryPartAndDefaultsThePort) {
  struct Case {
    const char* url;
    Cracked want;
  } cases[] = {
      {"http://www.example.org/a/b.htm?x=1#top", {"http", "www.example.org", "", "", "/a/b.htm", "?x=1#top", 3, 80}},
      {"HTTPS://host:8443/", {"HTTPS", "host", "", "", "/", "", 4, 8443}},
      {"ftp://me:secret@files.local/pub/x.txt", {"ftp", "files.local", "me", "secret", "/pub/x.txt", "", 1, 21}},
      {"http://[::1]:81", {"http", "::1", "", "", "", "", 3, 81}},
  };
  for (const Case& c : cases) {
    Cracked got;
    ASSERT_TRUE(Crack(c.url, got)) << c.url;
    EXPECT_EQ(got.scheme, c.want.scheme) << c.url;
    EXPECT_EQ(got.host, c.want.host) << c.url;
    EXPECT_EQ(got.user, c.want.user) << c.url;
    EXPECT_EQ(got.password, c.want.password) << c.url;
    EXPECT_EQ(got.path, c.want.path) << c.url;
    EXPECT_EQ(got.extra, c.want.extra) << c.url;
    EXPECT_EQ(got.scheme_number, c.want.scheme_number) << c.url;
    EXPECT_EQ(got.port, c.want.port) << c.url;
  }
}

TEST(InternetCrackUrl, RefusesBadPortsAndCopiesIntoBuffersThatFit) {
  Cracked ignored;
  EXPECT_FALSE(Crack("http://host:70000/", ignored));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
  EXPECT_FALSE(Crack("http://host:8x/", ignored));
  EXPECT_FALSE(Crack("no scheme here", ignored));

  char host[5];
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof(host);
  EXPECT_FALSE(InternetCrackUrlA("http://longhost/", 0, 0, &parts));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(parts.dwHostNameLength, 9u);
  parts.dwHostNameLength = sizeof(host);
  ASSERT_TRUE(InternetCrackUrlA("http://abcd/", 0, 0, &parts));
  EXPECT_STREQ(host, "abcd");
  EXPECT_EQ(parts.dwHostNameLength, 4u);
}

TEST(InternetCombineUrl, ResolvesRelativeNamesAndTellsTheLengthItNeeds) {
  char buffer[200];
  DWORD length = sizeof(buffer);
  ASSERT_TRUE(InternetCombineUrlA("http://h/docs/a/page.htm", "../b/other.htm", buffer, &length, 0));
  EXPECT_STREQ(buffer, "http://h/docs/b/other.htm");
  EXPECT_EQ(length, std::strlen(buffer));
  length = sizeof(buffer);
  ASSERT_TRUE(InternetCombineUrlA("http://h/docs/a/page.htm", "/top.htm", buffer, &length, 0));
  EXPECT_STREQ(buffer, "http://h/top.htm");
  length = 4;
  EXPECT_FALSE(InternetCombineUrlA("http://h/x", "y", buffer, &length, 0));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, std::strlen("http://h/y") + 1);
}

}  // namespace
