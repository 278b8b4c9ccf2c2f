// The browser control against a namespace handler of the test's and a viewer
// application in a process of its own.
#include "browser/web_browser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "browser/browser_channel.h"
#include "forms/testing/harness.h"
#include "ipcstore/testing/private_session.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"
#include "urlmoniker/urlmoniker.h"

namespace brev::browser {
namespace {

using namespace urlmoniker;
using winmsg::HWND;

// Answers "test:" URLs: ".html" as a page, ".pdf" as a PDF with its file
// (".nofile.pdf" without one), anything else not at all.
class TestProtocol final : public IInternetProtocol {
 public:
  explicit TestProtocol(std::string pdf_file) : pdf_file_(std::move(pdf_file)) {}
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references_; }
  // The count starts at 1 for whoever created the object. The new count is kept in a local because
  // the member is gone after the delete.
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // The whole transfer happens inside this call: MIME type, file name if one is wanted, data,
  // result. The suffix alone decides, so "test:b.nofile.pdf" also takes the PDF branch and merely
  // gets no file name.
  HRESULT Start(const char16_t* url, IInternetProtocolSink* sink, IInternetBindInfo* bind, DWORD, uintptr_t) override {
    std::string u = Narrow(url);
    DWORD flags = 0;
    BINDINFO info{};
    info.cbSize = sizeof info;
    bind->GetBindInfo(&flags, &info);
    if (u.ends_with(".html")) {
      data_ = "<html><body><h1>Page</h1></body></html>";
      sink->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, u"text/html");
    } else if (u.ends_with(".pdf")) {
      data_ = "%PDF-1.4 test";
      sink->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, u"application/pdf");
      // A file name is reported only to a caller whose bind flags ask for a file.
      if ((flags & BINDF_NEEDFILE) != 0 && !u.ends_with(".nofile.pdf")) {
        sink->ReportProgress(BINDSTATUS_CACHEFILENAMEAVAILABLE, Widen(pdf_file_).c_str());
      }
    } else {
      return INET_E_RESOURCE_NOT_FOUND;
    }
    // One notification stands for all the data; 1 of 1 is a finished progress, not a byte count.
    sink->ReportData(BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE, 1, 1);
    sink->ReportResult(S_OK, 0, nullptr);
    return S_OK;
  }
  HRESULT Continue(const void*) override { return S_OK; }
  HRESULT Abort(HRESULT, DWORD) override { return S_OK; }
  HRESULT Terminate(DWORD) override { return S_OK; }
  HRESULT Suspend() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  // Hands out `data_` from the current position and answers S_FALSE once it delivers less than was
  // asked. For the 13 bytes of "%PDF-1.4 test", a read of 4096 gives 13 and S_FALSE, and the next
  // gives 0 and S_FALSE; a read of exactly 13 gives S_OK first.
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    ULONG n = static_cast<ULONG>(std::min<std::size_t>(count, data_.size() - position_));
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    *read = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Seek(int64_t, DWORD, uint64_t*) override { return S_OK; }
  HRESULT LockRequest(DWORD) override { return S_OK; }
  HRESULT UnlockRequest() override { return S_OK; }

 private:
  ULONG references_ = 1;
  std::string pdf_file_;
  std::string data_;
  std::size_t position_ = 0;
};

class TestFactory final : public IClassFactory {
 public:
  explicit TestFactory(std::string pdf_file) : pdf_file_(std::move(pdf_file)) {}
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  // The factory lives on the test's stack, so the counts are constants and it never deletes
  // itself. It has to outlive its registration.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Each call makes a fresh protocol object with its own read position; the caller owns its one
  // reference.
  HRESULT CreateInstance(IUnknown*, const IID& iid, void** object) override {
    if (iid != IID_IInternetProtocol) return E_NOINTERFACE;
    *object = static_cast<IInternetProtocol*>(new TestProtocol(pdf_file_));
    return S_OK;
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  std::string pdf_file_;
};

class BrowserForm : public forms::Form {
 public:
  BrowserForm() : Form("BrowserForm") {
    browser = Add<WebBrowser>("WebBrowser");
    browser->NavigateComplete2.Connect([this](const std::string& url) { completed.push_back(url); });
  }
  WebBrowser* browser;
  std::vector<std::string> completed;
};

// The viewer: writes what it was asked to open into `log`, answers COMPLETE,
// and for "test:follow.pdf" reports a link to "test:other.html" first.
[[noreturn]] void RunViewer(const std::string& log) {
  HWND channel = RegisterViewerChannel([&](HWND browser, const std::string& url, const std::string& file) {
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary stream is closed at the end of this statement, before COMPLETE is sent, so
    // whoever has seen the answer finds the line in the log.
    std::ofstream(log, std::ios::app) << url << " " << content << "\n";
    if (url == "test:follow.pdf") SendNavigate(browser, "test:other.html");
    SendComplete(browser, url);
  });
  if (channel == 0) _exit(1);
  for (;;) {  // until the test ends it
    // Sleeps until a message arrives or 50 ms pass; pending messages are processed either way.
    testsupport::WaitReadable(winmsg::EventFd(), std::chrono::milliseconds(50));
    winmsg::ProcessPending();
  }
}

TEST(WebBrowserTest, PagesShowHereAndPdfDocumentsGoToTheViewer) {
  ipcstore::testing::PrivateSession session;
  testsupport::TempDir dir;
  std::string log = (dir.path() / "viewer.log").string();
  std::string pdf = (dir.path() / "a.pdf").string();
  // This text differs from the "%PDF-1.4 test" that the protocol delivers, so the log shows which
  // of the two the viewer was given.
  std::ofstream(pdf) << "%PDF-1.4 on disk";
  // The fork precedes the harness and the namespace registration, so the child carries neither.
  pid_t viewer = fork();
  if (viewer == 0) RunViewer(log);
  ASSERT_GT(viewer, 0);

  forms::testing::Harness h;
  TestFactory factory(pdf);
  IInternetSession* moniker = nullptr;
  ASSERT_EQ(CoInternetGetSession(0, &moniker, 0), S_OK);
  moniker->RegisterNameSpace(&factory, NewGuid(), u"test", 0, nullptr, 0);
  auto& form = h.Load<BrowserForm>();

  // No handler is registered for "none:", and TestProtocol refuses a URL with neither suffix. Both
  // must fail without a NavigateComplete2.
  EXPECT_FALSE(form.browser->Navigate("none:page.html"));
  EXPECT_FALSE(form.browser->Navigate("test:refused"));
  EXPECT_TRUE(form.completed.empty());
  EXPECT_TRUE(form.browser->Navigate("test:page.html"));
  EXPECT_EQ(form.browser->DocumentHtml(), "<html><body><h1>Page</h1></body></html>");
  EXPECT_EQ(form.completed, std::vector<std::string>{"test:page.html"});

  // The page above needed no viewer; the PDFs do, and the child may still be starting.
  ASSERT_TRUE(testsupport::WaitUntil([] { return FindViewerChannel() != 0; }, std::chrono::seconds(10)));
  EXPECT_TRUE(form.browser->Navigate("test:a.pdf"));
  EXPECT_TRUE(form.browser->Navigate("test:b.nofile.pdf"));  // served from a private copy
  EXPECT_TRUE(form.browser->Navigate("test:follow.pdf"));
  h.Process();  // the followed link is navigated from the event loop
  // The viewer reports the link before its COMPLETE, yet "test:follow.pdf" completes first,
  // because the link waits for h.Process().
  EXPECT_EQ(form.completed, (std::vector<std::string>{"test:page.html", "test:a.pdf", "test:b.nofile.pdf",
                                                      "test:follow.pdf", "test:other.html"}));
  EXPECT_EQ(form.browser->LocationURL(), "test:other.html");
  std::ifstream in(log);
  std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the second document shows the protocol's own bytes, as no file name was reported for it;
  // the others show the file on disk.
  EXPECT_EQ(seen, "test:a.pdf %PDF-1.4 on disk\ntest:b.nofile.pdf %PDF-1.4 test\ntest:follow.pdf %PDF-1.4 on disk\n");

  // The viewer's loop has no end of its own, so it is killed and then reaped.
  kill(viewer, SIGKILL);
  waitpid(viewer, nullptr, 0);
  // The form goes first, while the protocol is still registered; the factory is unregistered
  // before it leaves scope.
  form.Unload();
  moniker->UnregisterNameSpace(&factory, u"test");
}

}  // namespace
}  // namespace brev::browser
