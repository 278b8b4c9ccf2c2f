// The protocol component as a browser drives it: through the session's
// factory, a protocol object, a bind information and a sink of the test's.
#include "pdfmodule/pluggable_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace brev::pdfmodule {
namespace {

using namespace urlmoniker;

// Plays the browser's side of the bind information. The counts are constant because the test owns
// the object: a Release by the protocol never destroys it.
class TestBindInfo final : public IInternetBindInfo {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override {
    *flags = bind_flags;
    // The caller has to fill in the structure's size before it asks.
    EXPECT_EQ(info->cbSize, 84u);
    info->dwBindVerb = verb;
    // The handle is only lent: the test that stored the data frees it after the request.
    if (posted != 0) {
      info->stgmedData.tymed = TYMED_HGLOBAL;
      info->stgmedData.hGlobal = posted;
    }
    return S_OK;
  }
  HRESULT GetBindString(ULONG, std::u16string*, ULONG, ULONG* fetched) override {
    *fetched = 0;
    return E_NOTIMPL;
  }
  DWORD bind_flags = BINDF_NEEDFILE;
  DWORD verb = BINDVERB_GET;
  HGLOBAL posted = 0;
};

// Records the calls of the protocol as text in the order they arrive, so that a test can compare a
// whole request with one list. Like the bind information it belongs to the test and ignores
// reference counts.
class TestSink final : public IInternetProtocolSink {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Switch(const void*) override { return S_OK; }
  HRESULT ReportProgress(ULONG status, const char16_t* text) override {
    // A progress report without text is logged as "-", which keeps a null apart from an empty
    // string.
    events.push_back(std::to_string(status) + ":" + (text != nullptr ? Narrow(text) : "-"));
    return S_OK;
  }
  HRESULT ReportData(DWORD bscf, ULONG progress, ULONG max) override {
    events.push_back("data " + std::to_string(bscf) + " " + std::to_string(progress) + "/" + std::to_string(max));
    return S_OK;
  }
  HRESULT ReportResult(HRESULT result, DWORD, const char16_t*) override {
    events.push_back("result " + std::to_string(result));
    return S_OK;
  }
  std::vector<std::string> events;
};

// One browser request: the protocol object, started.
struct Started {
  IInternetProtocol* protocol = nullptr;
  HRESULT hr = E_FAIL;
  // As a local of the test this goes before the fixture's sink and bind information, so the
  // protocol is released while both still exist.
  ~Started() {
    if (protocol != nullptr) protocol->Release();
  }
};

// Makes the calls a browser would: find the factory for the URL, create the protocol object, start
// it. A failed ASSERT leaves only this function; the test goes on with hr still E_FAIL and perhaps
// a null protocol.
void Start(const std::string& url, TestBindInfo& bind, TestSink& sink, Started* started) {
  IClassFactory* factory = FindNameSpace(Widen(url));
  ASSERT_NE(factory, nullptr) << url;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IInternetProtocol, reinterpret_cast<void**>(&started->protocol)),
            S_OK);
  // FindNameSpace hands out a reference that the caller must give back; the protocol object lives
  // on without it.
  factory->Release();
  started->hr = started->protocol->Start(Widen(url).c_str(), &sink, &bind, 0, 0);
}

// A component that a static made before the registry's first use holds
// (as the viewer windows' table does) leaves the registry while the process's
// statics are torn down, after a registry torn down in turn would be gone;
// the sanitizers see that read at the process's end.
TEST(ProtocolComponents, AComponentKeptToTheEndOfTheProcessStillLeavesTheRegistry) {
  // This has to stand before the first call into protocol_manager below: statics are destroyed in
  // the reverse order of their construction.
  static std::optional<TPluggableProtocol> kept_to_the_end;
  const int before = protocol_manager::ComponentCount();
  kept_to_the_end.emplace();
  kept_to_the_end->SetProtocol("kept");
  // SetActive is not called here: a component is counted and found by its protocol while still
  // inactive.
  EXPECT_EQ(protocol_manager::ComponentCount(), before + 1);
  EXPECT_EQ(protocol_manager::FindComponent("kept:x"), &*kept_to_the_end);
}

// One active component for "pdf" whose single action matches every URL. The action notes what it
// was asked and serves body_; a test steers it through body_ and handle_ before it calls Start.
class PluggableProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component_.SetProtocol("pdf");
    TProtocolAction& action = component_.Actions().Add();
    action.Path = "*";
    action.OnAction = [this](TProtocolRequest& request, TProtocolResponse& response, bool& handled) {
      seen_url_ = request.URL();
      parameters_ = request.Parameters();
      response.ContentType = "application/pdf";
      response.FileName = "C:\\Docs\\a.pdf";
      response.Write(body_);
      // The body is written before this is decided, so a test can see what becomes of output from
      // a request that was declined.
      handled = handle_;
    };
    component_.SetActive(true);
  }

  TPluggableProtocol component_;
  std::string body_ = "%PDF-1.4 body";
  bool handle_ = true;
  std::string seen_url_;
  std::vector<std::string> parameters_;
  TestBindInfo bind_;
  TestSink sink_;
};

TEST_F(PluggableProtocolTest, AHandledRequestIsReportedAndRead) {
  Started started;
  Start("pdf://localhost/C:/Docs/a%20b.pdf?from_tarq", bind_, sink_, &started);
  EXPECT_EQ(started.hr, S_OK);
  // The action sees the URL with %20 decoded, while the first progress report below repeats it as
  // it was passed to Start.
  EXPECT_EQ(seen_url_, "pdf://localhost/C:/Docs/a b.pdf?from_tarq");
  // "data 12 13/13" carries the flags 12 and then the body's 13 bytes as both progress and total;
  // the result follows the data.
  EXPECT_EQ(sink_.events, (std::vector<std::string>{"2:pdf://localhost/C:/Docs/a%20b.pdf?from_tarq", "11:-",
                                                    "2:TarqTarnwell", "13:application/pdf", "14:C:\\Docs\\a.pdf",
                                                    "data 12 13/13", "result 0"}));
  char buffer[8];
  ULONG read = 0;
  EXPECT_EQ(started.protocol->Read(buffer, 8, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "%PDF-1.4");
  // Only 5 of the 13 bytes are left for a request of 8. A short read already answers S_FALSE, so
  // the caller must use the bytes it got before it stops.
  EXPECT_EQ(started.protocol->Read(buffer, 8, &read), S_FALSE);
  EXPECT_EQ(std::string(buffer, read), " body");
  EXPECT_EQ(started.protocol->Read(buffer, 8, &read), S_FALSE);
  EXPECT_EQ(read, 0u);
  uint64_t position = 99;
  // Four back from the end of 13 bytes is 9; the 99 put in before shows that Seek wrote the
  // position.
  EXPECT_EQ(started.protocol->Seek(-4, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position, 9u);
  // The offset is 2^32 + 2, and with its upper half dropped it is 2.
  EXPECT_EQ(started.protocol->Seek(int64_t{1} << 32 | 2, STREAM_SEEK_SET, &position), S_OK);  // low 32 bits
  EXPECT_EQ(position, 2u);
}

TEST_F(PluggableProtocolTest, ParametersComeFromTheQueryAndThePostedData) {
  struct Case {
    std::string url;
    std::vector<std::string> parameters;
  };
  // A bare "?" gives one empty parameter, no "?" gives none. The last case shows two rounds of
  // decoding: %2541 becomes %41 with the URL and then A with the parameter.
  for (const Case& c : {Case{"pdf://localhost/a?x=1&y=a+b", {"x=1", "y=a b"}}, Case{"pdf://localhost/a?", {""}},
                        Case{"pdf://localhost/a", {}}, Case{"pdf://localhost/a?q=%2541", {"q=A"}}}) {
    Started started;
    Start(c.url, bind_, sink_, &started);
    EXPECT_EQ(started.hr, S_OK);
    EXPECT_EQ(parameters_, c.parameters) << c.url;
  }
  bind_.verb = BINDVERB_POST;
  bind_.posted = GlobalStore("name=a%26b&n=2");
  Started started;
  Start("pdf://localhost/form?s=1", bind_, sink_, &started);
  // The query's parameters come before the posted ones. Posted data is split at "&" before it is
  // decoded, so %26 ends up inside a value and does not start a new parameter.
  EXPECT_EQ(parameters_, (std::vector<std::string>{"s=1", "name=a&b", "n=2"}));
  // Freed only after Start has read it; the protocol does not take the handle over.
  GlobalFree(bind_.posted);
}

TEST_F(PluggableProtocolTest, FailuresAnswerTheirCodes) {
  // The first URL has an escape that is not hexadecimal and the second one that is cut off. The
  // third passes the first decoding as x=%zz and fails in the second.
  for (const std::string& url : {std::string("pdf://localhost/a%zz.pdf"), std::string("pdf://localhost/a%4"),
                                 std::string("pdf://localhost/a?x=%25zz")}) {
    Started started;
    Start(url, bind_, sink_, &started);
    EXPECT_EQ(started.hr, E_FAIL) << url;
  }
  handle_ = false;
  Started unhandled;
  Start("pdf://localhost/a.pdf", bind_, sink_, &unhandled);
  EXPECT_EQ(unhandled.hr, INET_E_RESOURCE_NOT_FOUND);
  char buffer[4];
  ULONG read = 7;
  // The action did write a body, but it declined the request, so the body is not handed out.
  EXPECT_EQ(unhandled.protocol->Read(buffer, 4, &read), E_FAIL);  // nothing was served

  // Handled but empty: nothing is reported beyond the request's progress.
  handle_ = true;
  body_.clear();
  // The sink is shared with the requests above, whose events would otherwise be counted too.
  sink_.events.clear();
  Started empty;
  Start("pdf://localhost/empty.pdf", bind_, sink_, &empty);
  EXPECT_EQ(empty.hr, S_OK);
  // A normal request reports three progress events before its content type. With an empty body it
  // ends there: the content type and file name set by the action are not reported, nor are data or
  // a result.
  EXPECT_EQ(sink_.events.size(), 3u);
}

TEST_F(PluggableProtocolTest, ActionsRunInOrderUntilOneHandles) {
  TPluggableProtocol chain;
  chain.SetProtocol("chain");
  std::vector<std::string> ran;
  // For "chain:a.pdf" the first mask does not match, the second matches but declines, and the
  // third matches regardless of case and handles. The fourth would match too but is not reached.
  for (auto [mask, handles] : {std::pair{"*.txt", true}, std::pair{"*", false}, std::pair{"CHAIN:*", true},
                               std::pair{"*", true}}) {
    TProtocolAction& action = chain.Actions().Add();
    action.Path = mask;
    // The name is copied now, so the list keeps the names given by Add even if an action is
    // renamed later.
    action.OnAction = [&, name = action.Name(), handles](TProtocolRequest&, TProtocolResponse& response,
                                                         bool& handled) {
      ran.push_back(name);
      response.Write("x");
      handled = handles;
    };
  }
  chain.SetActive(true);
  Started started;
  Start("chain:a.pdf", bind_, sink_, &started);
  EXPECT_EQ(started.hr, S_OK);
  EXPECT_EQ(ran, (std::vector<std::string>{"ProtocoActionItem2", "ProtocoActionItem3"}));

  chain.Actions().Item(0).SetName("First");
  // Names are unique without regard to case, so "first" collides with "First".
  EXPECT_THROW(chain.Actions().Item(1).SetName("first"), std::invalid_argument);
  chain.Actions().Item(1).SetName("ProtocoActionItem2");  // its own name again
  // Renaming the first action freed its number, and Add takes the free 1 rather than going on to
  // 5.
  EXPECT_EQ(chain.Actions().Add().Name(), "ProtocoActionItem1");
  chain.Name = "PluggableProtocol";
  EXPECT_EQ(chain.Actions().Item(0).NamePath(), "PluggableProtocol.Actions[First]");

  // An exception of an action goes to OnError, which decides.
  chain.Actions().Item(1).OnAction = [](TProtocolRequest&, TProtocolResponse&, bool&) {
    throw std::runtime_error("broken");
  };
  std::string error_seen;
  chain.OnError = [&](TProtocolRequest&, TProtocolResponse& response, const std::exception& e, bool& handled) {
    error_seen = e.what();
    response.Write("error page");
    handled = true;
  };
  Started errored;
  Start("chain:b", bind_, sink_, &errored);
  EXPECT_EQ(errored.hr, S_OK);
  EXPECT_EQ(error_seen, "broken");
  // Without OnError the exception leaves the request unhandled. It also ends the search: the
  // "CHAIN:*" action behind it would have handled this URL, yet the answer is not found.
  chain.OnError = nullptr;
  Started unhandled;
  Start("chain:b", bind_, sink_, &unhandled);
  EXPECT_EQ(unhandled.hr, INET_E_RESOURCE_NOT_FOUND);
}

TEST_F(PluggableProtocolTest, TheFirstComponentOfAProtocolAnswersForBoth) {
  TPluggableProtocol second;
  // Differs from the fixture's "pdf" only in case, which makes it the same protocol. The fixture's
  // component was there first and gets the request, even though the URL is spelled like this one.
  second.SetProtocol("PDF");
  bool second_ran = false;
  TProtocolAction& action = second.Actions().Add();
  action.Path = "*";
  action.OnAction = [&](TProtocolRequest&, TProtocolResponse&, bool& handled) { handled = second_ran = true; };
  second.SetActive(true);
  Started started;
  Start("PDF://localhost/a.pdf", bind_, sink_, &started);
  EXPECT_EQ(started.hr, S_OK);
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(seen_url_, "PDF://localhost/a.pdf");
  second.SetActive(false);
  component_.SetActive(false);
  // No factory is offered once both components of the protocol are inactive.
  EXPECT_EQ(FindNameSpace(u"pdf:x"), nullptr);
}

TEST_F(PluggableProtocolTest, InfoQueriesAndReferenceCounts) {
  IClassFactory* factory = FindNameSpace(u"pdf:x");
  ASSERT_NE(factory, nullptr);
  // A value other than null, to show that a refused interface clears the caller's pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  IInternetProtocolInfo* info = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IInternetProtocolInfo, reinterpret_cast<void**>(&info)), S_OK);
  // The info object holds its own reference, so the factory can go before it is used.
  factory->Release();

  uint32_t answer = 0;
  DWORD needed = 0;
  EXPECT_EQ(info->QueryInfo(u"pdf:x", QUERY_CAN_NAVIGATE, 0, &answer, 4, &needed, 0), S_OK);
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(needed, 4u);
  // The same question with a buffer size of 8 instead of 4 answers S_FALSE, so the size must fit
  // the 4-byte answer exactly.
  EXPECT_EQ(info->QueryInfo(u"pdf:x", QUERY_CAN_NAVIGATE, 0, &answer, 8, &needed, 0), S_FALSE);
  EXPECT_EQ(info->QueryInfo(u"pdf:x", 5, 0, &answer, 4, &needed, 0), INET_E_QUERYOPTION_UNKNOWN);
  EXPECT_EQ(info->ParseUrl(u"pdf:x", 1, 0, nullptr, 0, &needed, 0), INET_E_DEFAULT_ACTION);

  char16_t combined[64];
  // As long as no handler is set, the caller is told to combine the URLs by its own default.
  EXPECT_EQ(info->CombineUrl(u"pdf://localhost/a.pdf", u"b.pdf", 0, combined, 64, &needed, 0), INET_E_DEFAULT_ACTION);
  component_.OnCombineURL = [](TPluggableProtocol&, const std::string&, const std::string& relative,
                               std::string& result) { result = relative; };
  EXPECT_EQ(info->CombineUrl(u"pdf://localhost/a.pdf", u"b.pdf", 0, combined, 64, &needed, 0), S_OK);
  EXPECT_EQ(std::u16string(combined), u"b.pdf");
  // The size counts the terminating null: 5 characters and 1.
  EXPECT_EQ(needed, 6u);
  // The handler is still set, but a base URL of another protocol is left to the default.
  EXPECT_EQ(info->CombineUrl(u"http://x/a", u"b.pdf", 0, combined, 64, &needed, 0), INET_E_DEFAULT_ACTION);
  EXPECT_EQ(info->CompareUrl(u"pdf:a", u"pdf:b", 0), INET_E_DEFAULT_ACTION);
  component_.OnCompareURL = [](TPluggableProtocol&, const std::string& a, const std::string& b, bool& same) {
    // Equal length stands in for equality: "pdf:a" and "pdf:b" have 5 characters each and count as
    // the same, "pdf:bb" has 6 and gives S_FALSE.
    same = a.size() == b.size();
  };
  EXPECT_EQ(info->CompareUrl(u"pdf:a", u"pdf:b", 0), S_OK);
  EXPECT_EQ(info->CompareUrl(u"pdf:a", u"pdf:bb", 0), S_FALSE);

  IInternetProtocolSink* sink = nullptr;
  // Both interfaces belong to one object with one count. The query raises it from 1 to 2 and
  // AddRef to 3; two releases through sink leave 1, and the last one through info ends the object,
  // after which neither pointer may be used.
  ASSERT_EQ(info->QueryInterface(IID_IInternetProtocolSink, reinterpret_cast<void**>(&sink)), S_OK);
  EXPECT_EQ(sink->ReportResult(E_FAIL, 0, nullptr), S_OK);
  EXPECT_EQ(sink->AddRef(), 3u);
  EXPECT_EQ(sink->Release(), 2u);
  EXPECT_EQ(sink->Release(), 1u);
  EXPECT_EQ(info->Release(), 0u);
}

}  // namespace
}  // namespace brev::pdfmodule
