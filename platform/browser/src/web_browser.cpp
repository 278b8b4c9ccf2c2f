// A navigation: the namespace handler's protocol object is started with the
// control's sink and bind information (the browser asks for a file), its
// answer is read whole, then shown or handed to the viewer.
#include "browser/web_browser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QMetaObject>
#include <QTextBrowser>
#include <filesystem>

#include "browser/browser_channel.h"
#include "forms/event_dispatch.h"
#include "paths/paths.h"
#include "urlmoniker/urlmoniker.h"

namespace brev::browser {

using namespace urlmoniker;

// Filled by Fetch. Navigate chooses on content_type alone, so an answer that reported no type is
// shown as HTML.
struct WebBrowser::Answer {
  std::string content_type;
  std::string file_name;
  std::string data;
};

namespace {

constexpr std::size_t kMaxAnswer = 512u << 20;

// What the control tells a protocol and hears from it, for one navigation.
class Binding final : public IInternetBindInfo, public IInternetProtocolSink {
 public:
  explicit Binding(std::u16string url) : url_(std::move(url)) {}
  // Each interface needs the pointer of its own base, hence the casts; IUnknown is answered with
  // the sink's.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IInternetBindInfo) {
      *object = static_cast<IInternetBindInfo*>(this);
    } else if (iid == IID_IInternetProtocolSink || iid == IID_IUnknown) {
      *object = static_cast<IInternetProtocolSink*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Lives on the navigating call's stack.
  ULONG AddRef() override { return 1; }
  // The counts keep nothing alive: a protocol must not use the pointer after Fetch returns.
  ULONG Release() override { return 1; }

  HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override {
    if (flags == nullptr || info == nullptr || info->cbSize != sizeof(BINDINFO)) return E_INVALIDARG;
    *flags = BINDF_NEEDFILE | BINDF_GETNEWESTVERSION;
    *info = BINDINFO{};
    // The reset above cleared the size that the caller had filled in and that was just checked, so
    // it is set again.
    info->cbSize = sizeof(BINDINFO);
    info->dwBindVerb = BINDVERB_GET;
    return S_OK;
  }
  // Only the URL is offered, as a single string; other kinds get E_NOTIMPL with a fetched count of
  // 0.
  HRESULT GetBindString(ULONG kind, std::u16string* strings, ULONG count, ULONG* fetched) override {
    if (fetched != nullptr) *fetched = 0;
    if (kind != BINDSTRING_URL || strings == nullptr || count == 0) return E_NOTIMPL;
    strings[0] = url_;
    if (fetched != nullptr) *fetched = 1;
    return S_OK;
  }

  HRESULT Switch(const void*) override { return S_OK; }
  // A repeated report overwrites the earlier one, so Fetch sees the last type and file name.
  HRESULT ReportProgress(ULONG status, const char16_t* text) override {
    if (status == BINDSTATUS_MIMETYPEAVAILABLE && text != nullptr) content_type = Narrow(text);
    if (status == BINDSTATUS_CACHEFILENAMEAVAILABLE && text != nullptr) file_name = Narrow(text);
    return S_OK;
  }
  HRESULT ReportData(DWORD, ULONG, ULONG) override { return S_OK; }
  HRESULT ReportResult(HRESULT, DWORD, const char16_t*) override { return S_OK; }

  std::string content_type;
  std::string file_name;

 private:
  std::u16string url_;
};

// stat follows symbolic links, so a link to a regular file passes; an empty path does not.
bool IsRegularFile(const std::string& posix_path) {
  struct stat st;
  return !posix_path.empty() && stat(posix_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The answer's bytes in a file of a private folder of this process.
std::string WriteServedCopy(const std::string& data) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brevweb.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};  // made 0700, under a fresh name
  // mkdtemp has replaced the X's in place, so pattern now holds the real folder name.
  std::string folder = pattern;
  std::string path = folder + "/document.pdf";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A short write counts as a failure. The folder is then removed, so the caller gets either the
  // path of a complete file or an empty string.
  bool written = fd >= 0 && write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  if (fd >= 0) close(fd);
  if (!written) {
    std::filesystem::remove_all(folder);
    return {};
  }
  return path;
}

}  // namespace

WebBrowser::WebBrowser(forms::Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), forms::ControlKind::PictureBox, index, new QTextBrowser, true),
      view_(static_cast<QTextBrowser*>(Widget())) {
  // Stops QTextBrowser from loading a clicked link by itself, which would bypass Navigate.
  view_->setOpenLinks(false);
  winmsg::WindowOptions options;
  options.class_name = "BrevWebBrowser";
  // Expires when the control's alive_ member is destroyed. The window proc and the queued call
  // test it before they touch the control.
  std::weak_ptr<bool> alive = alive_;
  options.proc = [this, alive](const winmsg::Message& m) -> intptr_t {
    if (alive.expired()) return 0;
    if (m.msg == kChannelComplete) {
      Complete(std::string(m.data));
      return 1;
    }
    if (m.msg == kChannelNavigate) {
      // Followed after the viewer's send has returned, from the event loop.
      std::string url(m.data);
      // Navigate may send OPEN to the viewer, which is still inside its own send here. Queuing
      // lets that send finish first; the control may be gone by then, so alive is tested again.
      QMetaObject::invokeMethod(
          view_, [this, alive, url] {
            if (alive.expired()) return;
            forms::RunHandler(&Parent(), forms::HandlerName(*this, "Navigate"), [&] { Navigate(url); });
          },
          Qt::QueuedConnection);
      return 1;
    }
    return winmsg::DefWindowProc(m);
  };
  channel_ = winmsg::RegisterWindow(std::move(options));
}

WebBrowser::~WebBrowser() {
  *alive_ = false;
  if (channel_ != 0) winmsg::DestroyWindow(channel_);
  DropServedCopy();
}

// Runs one protocol object from creation to release and gathers its reports and bytes in answer.
// False when no handler is found, no object is made, or Start returns anything but S_OK, a pending
// result included.
bool WebBrowser::Fetch(const std::string& url, Answer* answer) {
  std::u16string wide = Widen(url);
  IClassFactory* factory = FindNameSpace(wide);
  if (factory == nullptr) return false;
  IInternetProtocol* protocol = nullptr;
  HRESULT hr = factory->CreateInstance(nullptr, IID_IInternetProtocol, reinterpret_cast<void**>(&protocol));
  factory->Release();
  if (hr != S_OK || protocol == nullptr) return false;
  Binding binding(wide);
  hr = protocol->Start(wide.c_str(), &binding, &binding, 0, 0);
  if (hr == S_OK) {
    char buffer[65536];
    ULONG read = 0;
    HRESULT more = S_OK;
    // The size is tested before each read, so the total can pass kMaxAnswer (536,870,912 bytes) by
    // almost one buffer.
    while (more == S_OK && answer->data.size() < kMaxAnswer) {
      more = protocol->Read(buffer, sizeof buffer, &read);
      // S_FALSE also counts as success, so bytes that arrive with the end-of-data result are kept
      // before the loop stops. An answer of 100,000 bytes may come as 65,536 and then 34,464.
      if (Succeeded(more)) answer->data.append(buffer, read);
    }
    // Copied after the reads, so reports made during them count too.
    answer->content_type = binding.content_type;
    answer->file_name = binding.file_name;
  }
  protocol->Terminate(0);
  protocol->Release();
  return hr == S_OK;
}

bool WebBrowser::Navigate(const std::string& url) {
  Answer answer;
  if (!Fetch(url, &answer)) return false;
  if (answer.content_type != "application/pdf") {
    html_ = answer.data;
    // Latin-1 maps each byte to one character, while html_ keeps the bytes as they came.
    view_->setHtml(QString::fromLatin1(html_.data(), static_cast<qsizetype>(html_.size())));
    Complete(url);
    return true;
  }
  winmsg::HWND viewer = FindViewerChannel();
  if (viewer == 0) return false;
  std::string file = paths::ToPosix(answer.file_name);
  // The handler's own file is handed over when it exists; otherwise the bytes are written to a
  // copy. The previous copy goes first, because served_copy_ can remember only one path.
  if (answer.file_name.empty() || !IsRegularFile(file)) {
    DropServedCopy();
    served_copy_ = file = WriteServedCopy(answer.data);
    if (file.empty()) return false;
  }
  view_->clear();
  // True means the viewer took the request. location_ and the event wait for its COMPLETE message,
  // which reaches Complete through the window proc.
  return SendOpen(viewer, channel_, url, file);
}

// Reached directly for HTML and through the channel window for a PDF. location_ is set before the
// event, so a handler already reads the new URL from LocationURL.
void WebBrowser::Complete(const std::string& url) {
  location_ = url;
  forms::Dispatch(*this, "NavigateComplete2", NavigateComplete2, url);
}

// Deletes the whole parent folder, which is right only because WriteServedCopy makes a fresh
// folder for each copy. served_copy_ must therefore never hold a handler's own file.
void WebBrowser::DropServedCopy() {
  if (served_copy_.empty()) return;
  std::filesystem::remove_all(std::filesystem::path(served_copy_).parent_path());
  served_copy_.clear();
}

}  // namespace brev::browser
