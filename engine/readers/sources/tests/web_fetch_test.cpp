/*
 * Fetches pages from servers on the local machine and checks the time stamp, the text and the work
 * file that come back. A fetch replaces the URL in its name argument with the name of a work file,
 * so tests that call it directly remove that file themselves, while a document reader removes it
 * on closing. Settings reach the fetch through TARQPDR.CFG in the index folder. One group of tests
 * covers stamps and the host's call, one certificates, and one the order of requests and cookies.
 */
#include "engine/readers/sources/web_fetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/frame/dos_time.h"
#include "engine/frame/host_path.h"
#include "engine/frame/multiplex.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "testsupport/local_test_server.h"
#include "testsupport/temp_dir.h"
#include "wininet/wininet_settings.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

class WebFetchTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    // The marks a and b enclose the region that the checksum test tells the fetch to ignore.
    Page("page.htm", "<html><body>tide tables <!--a-->counted<!--b--> today</body></html>");
    // 2021-05-06 07:08:10 UTC
    fs::last_write_time(site_ / "page.htm", fs::file_time_type::clock::from_sys(std::chrono::sys_days{
                                                std::chrono::year{2021} / 5 / 6} + std::chrono::hours(7) +
                                                std::chrono::minutes(8) + std::chrono::seconds(10)));
  }
  void TearDown() override {
    Unload_HTTP_Fetch_Module();
    IndexingFixture::TearDown();
  }
  void Page(const std::string& name, const std::string& text) { std::ofstream(site_ / name, std::ios::binary) << text; }
  std::string Url(const std::string& page) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + "/" + page; }
  // Gives the stamp of one fetch. The URL goes in through name and the work file's name comes out,
  // so the removal below deletes the fetched copy and not the page in site_.
  std::int32_t Fetched_Stamp(const std::string& page) {
    std::string name = Url(page);
    std::int32_t stamp = 0;
    EXPECT_TRUE(Fetch_Web_Document(name, stamp)) << page;
    fs::remove(Host_Path(name));
    return stamp;
  }

  // Must stand before server_, which is built with this folder's path and is destroyed first.
  testsupport::TempDir site_;
  testsupport::LocalTestServer server_{{"http", site_.path(), "", "", {}, {}}};
};

TEST_F(WebFetchTest, APageIsDatedByLastModifiedAndReadFromItsWorkFile) {
  DateTimeRecord t;
  t.year = 2021;
  t.month = 5;
  t.day = 6;
  t.hour = 7;
  t.minute = 8;
  t.second = 10;
  std::int32_t expected = 0;
  Pack_Time(t, expected);
  EXPECT_EQ(Fetched_Stamp("page.htm"), expected);

  ReaderState r;
  r.format = 2;
  ASSERT_EQ(Open_Document_Reader(r, Url("page.htm")), open_result::kOpened);
  // By now the open has put the work file's name in place of the URL. It is kept here to check
  // after the close that the file is gone.
  const std::string work = Host_Path(r.document_name);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(r), expected);
  std::string text;
  while (r.current != rc::kEnd && text.size() < 200) {
    text.push_back(static_cast<char>(r.current));
    Read_Reader_Character(r);
  }
  EXPECT_NE(text.find("tide tables"), std::string::npos);
  Close_Document_Reader(r);
  EXPECT_FALSE(fs::exists(work));

  // The server has no such page, and a status of 400 or more makes the fetch fail.
  std::string missing = Url("missing.htm");
  std::int32_t stamp = 0;
  EXPECT_FALSE(Fetch_Web_Document(missing, stamp));
}

TEST_F(WebFetchTest, TheChecksumStampIsStableChangesWithThePageAndSkipsTheIgnoredRegion) {
  // The last line has no equals sign and is passed over by the settings reader.
  Write("IDX/TARQPDR.CFG", "ALWAYS USE CHECKSUM = TRUE\r\nIGNORE CHECKSUM REGION=1\r\n"
                           "IGNORE CHECKSUM START=<!--a-->\r\nIGNORE CHECKSUM END=<!--b-->\r\nbad line\r\n");
  const std::int32_t first = Fetched_Stamp("page.htm");
  EXPECT_EQ(Fetched_Stamp("page.htm"), first);
  // A checksum stamp keeps to the low 16 bits.
  EXPECT_EQ(first & ~0xFFFF, 0);
  // The new text is longer than the old, 12 characters against 7. The stamp still holds because
  // skipped bytes do not advance the counter, so the bytes after the region keep their shifts.
  Page("page.htm", "<html><body>tide tables <!--a-->CHANGED HERE<!--b--> today</body></html>");
  EXPECT_EQ(Fetched_Stamp("page.htm"), first) << "only the ignored region changed";
  // Each capital is 32 lower than its small letter, and the six letters fall on six different
  // shifts. Together they move the low 16 bits of the sum by 8736, so the stamp must differ.
  Page("page.htm", "<html><body>tide TABLES <!--a-->counted<!--b--> today</body></html>");
  EXPECT_NE(Fetched_Stamp("page.htm"), first);

  Web_Fetch_Settings plain;
  Page_Checksum a, b;
  Add_To_Page_Checksum(a, "abcdefgh", plain);
  Add_To_Page_Checksum(b, "abcd", plain);
  // The counter carries over from the first piece, so "e" gets the shift of a fifth byte and not
  // that of a first.
  Add_To_Page_Checksum(b, "efgh", plain);
  EXPECT_EQ(a.sum, b.sum) << "pieces add up as the whole page";
  EXPECT_EQ(a.counter, 8);
}

TEST_F(WebFetchTest, Code118HandsTheHostTheWorkFile) {
  const std::string url = Url("page.htm");
  char buffer[256] = {};
  char message[240] = {};
  // The call takes pointers to integers that in turn hold the addresses of the URL and of the
  // buffer.
  std::intptr_t p1 = reinterpret_cast<std::intptr_t>(url.c_str());
  std::intptr_t p2 = reinterpret_cast<std::intptr_t>(buffer);
  Tarq_Multiplex(118, &p1, &p2, message);
  // The buffer is written only when the fetch succeeds, so an empty one means failure.
  ASSERT_NE(buffer[0], '\0');
  std::ifstream in(Host_Path(buffer));
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("tide tables"), std::string::npos);
  // After code 118 the work file is the caller's to remove.
  fs::remove(Host_Path(buffer));
}

TEST(WebFetchTlsTest, TrustedCertificatesFetchAndOthersFail) {
  testsupport::TempDir certs, site;
  std::ofstream(site / "secure.htm") << "<p>sealed page</p>";
  const auto good = testsupport::TestCertificate::Make(certs.path(), "good");
  const auto wrong_host = testsupport::TestCertificate::Make(certs.path(), "wrong", "elsewhere.example");
  // The third case names the served certificate itself as the trusted one, so that the host name
  // is left as the only ground for refusal.
  const struct {
    const testsupport::TestCertificate* served;
    std::string ca;
    bool fetched;
  } cases[] = {
      {&good, good.cert.string(), true},
      {&good, wrong_host.cert.string(), false},  // not the signer
      {&wrong_host, wrong_host.cert.string(), false},  // trusted, but for another host name
  };
  for (const auto& c : cases) {
    testsupport::LocalTestServer server({"http", site.path(), "", "", c.served->cert, c.served->key});
    // Set before the fetch, as the connection is checked against this file.
    wininet::SetCaFile(c.ca);
    std::string name = "https://127.0.0.1:" + std::to_string(server.port()) + "/secure.htm";
    std::int32_t stamp = 0;
    EXPECT_EQ(Fetch_Web_Document(name, stamp), c.fetched) << c.ca;
    if (c.fetched) fs::remove(Host_Path(name));
    Unload_HTTP_Fetch_Module();
  }
  wininet::SetCaFile("");
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// Against a server that logs every request, sets a cookie at its login and
// drops or garbles some answers.
class WebSessionTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    std::ofstream(site_ / "page.htm", std::ios::binary) << "<html>mooring fees</html>";
  }
  void TearDown() override {
    Unload_HTTP_Fetch_Module();
    IndexingFixture::TearDown();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
  // Writes the form data with equals signs of its own; the settings reader splits at the first one
  // only, so the value arrives as "user=ann&pier=4".
  void Settings(const std::string& cookies) {
    Write("IDX/TARQPDR.CFG", "POST DATA=user=ann&pier=4\r\nPOST URL=" + Base() + "/login\r\nCOOKIES ALLOWED=" +
                                 cookies + "\r\n");
  }
  bool Fetch(const std::string& page) {
    std::string name = Base() + "/" + page;
    std::int32_t stamp = 0;
    const bool fetched = Fetch_Web_Document(name, stamp);
    if (fetched) fs::remove(Host_Path(name));
    return fetched;
  }
  // Removes the log after reading it, so each call returns just the requests made since the call
  // before.
  std::string Log() {
    std::ifstream in(site_ / "requests.log", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(site_ / "requests.log");
    return log;
  }

  testsupport::TempDir site_;
  testsupport::LocalTestServer server_{{"http", site_.path(), "", "", {}, {}}, WEB_TEST_SERVER};
};

TEST_F(WebSessionTest, ThePostGoesFirstAndItsCookieOnlyWhenCookiesAreAllowed) {
  Settings("1");
  ASSERT_TRUE(Fetch("page.htm"));
  EXPECT_EQ(Log(), "POST /login cookie= body=user=ann&pier=4\nGET /page.htm cookie=session=harbour body=\n");
  // The settings are read again at every fetch, so the new value counts at once. The cookie set in
  // the first round must now be missing from both requests.
  Settings("0");
  ASSERT_TRUE(Fetch("page.htm"));
  EXPECT_EQ(Log(), "POST /login cookie= body=user=ann&pier=4\nGET /page.htm cookie= body=\n");
}

TEST_F(WebSessionTest, DroppedGarbledAndRefusedAnswersFailTheFetch) {
  for (const char* page : {"drop", "garbled", "missing.htm"}) EXPECT_FALSE(Fetch(page)) << page;
  // Nothing is expected to listen on port 1, so this fails at the connection and not with an
  // answer.
  std::string refused = "http://127.0.0.1:1/page.htm";
  std::int32_t stamp = 0;
  EXPECT_FALSE(Fetch_Web_Document(refused, stamp));
  // The internet handle outlives a failed fetch; only the request and connection handles are
  // closed.
  EXPECT_TRUE(Fetch("page.htm")) << "the session goes on after failures";
}

}  // namespace
}  // namespace brev::engine
