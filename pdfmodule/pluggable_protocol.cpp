// The component, its actions, and the request and response of one URL.
#include "pdfmodule/pluggable_protocol.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "viewerlink/viewer_link.h"

namespace brev::pdfmodule {

using namespace urlmoniker;

namespace {

int64_t ClampedPosition(int64_t base, int64_t offset, int64_t size) {
  int64_t target = base + offset;
  return std::clamp<int64_t>(target, 0, size);
}

int64_t SeekBase(uint32_t origin, int64_t position, int64_t size) {
  if (origin == STREAM_SEEK_CUR) return position;
  if (origin == STREAM_SEEK_END) return size;
  return 0;
}

// Keeps empty parts: "a&&b" gives three, and empty text gives one empty part, so a URL ending in
// "?" still adds one parameter.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::size_t MemoryStream::Read(char* buffer, std::size_t count) {
  // Relies on position_ not passing the end, which the clamping in Seek keeps; otherwise the
  // unsigned subtraction would wrap to a huge count.
  std::size_t n = std::min(count, bytes_.size() - position_);
  std::copy_n(bytes_.data() + position_, n, buffer);
  position_ += n;
  return n;
}

int64_t MemoryStream::Seek(int64_t offset, uint32_t origin) {
  position_ = static_cast<std::size_t>(
      ClampedPosition(SeekBase(origin, static_cast<int64_t>(position_), Size()), offset, Size()));
  return static_cast<int64_t>(position_);
}

std::unique_ptr<FileStream> FileStream::Open(const std::string& posix_path) {
  int fd = open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // The check is on the open descriptor, so it judges the very file that will be read. Directories
  // and devices are refused, and the descriptor is closed by hand because no FileStream owns it
  // yet.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileStream>(new FileStream(fd));
}

FileStream::~FileStream() { close(fd_); }

std::size_t FileStream::Read(char* buffer, std::size_t count) {
  ssize_t n = pread(fd_, buffer, count, position_);
  if (n <= 0) return 0;
  position_ += n;
  return static_cast<std::size_t>(n);
}

int64_t FileStream::Seek(int64_t offset, uint32_t origin) {
  position_ = ClampedPosition(SeekBase(origin, position_, Size()), offset, Size());
  return position_;
}

int64_t FileStream::Size() const {
  struct stat st;
  return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Digits past the end of the text count as invalid, so "%4" at the end throws just as "%zz"
      // does. "%41" gives 4 * 16 + 1 = 65, the letter A.
      int high = i + 1 < text.size() ? viewerlink::HexDigitValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? viewerlink::HexDigitValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) throw ProtocolError("malformed \"%\" sequence in a URL");
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

TProtocolRequest::TProtocolRequest(const std::u16string& url, IInternetBindInfo* bind_info,
                                   IInternetProtocolSink* sink)
    : bind_info_(bind_info), sink_(sink) {
  bind_info_record_.cbSize = sizeof(BINDINFO);
  if (bind_info_ != nullptr) bind_info_->GetBindInfo(&bind_flags_, &bind_info_record_);
  std::u16string bound = BindString(BINDSTRING_URL);
  // The URL from the bind info wins over the argument, which serves only when no bind string came
  // back.
  url_ = UrlDecode(Narrow(bound.empty() ? url : bound));
  if (std::size_t query = url_.find('?'); query != std::string::npos) {
    for (const std::string& part : SplitAt(std::string_view(url_).substr(query + 1), '&')) {
      parameters_.push_back(UrlDecode(part));
    }
  }
  // Posted fields follow those of the query in parameters_, so their places depend on how many the
  // query had.
  if (bind_info_record_.dwBindVerb == BINDVERB_POST && bind_info_record_.stgmedData.tymed == TYMED_HGLOBAL) {
    if (const std::string* posted = GlobalData(bind_info_record_.stgmedData.hGlobal)) {
      for (const std::string& part : SplitAt(*posted, '&')) parameters_.push_back(UrlDecode(part));
    }
  }
}

std::u16string TProtocolRequest::BindString(ULONG kind) const {
  if (bind_info_ == nullptr) return {};
  std::u16string text;
  ULONG fetched = 0;
  if (bind_info_->GetBindString(kind, &text, 1, &fetched) != S_OK || fetched == 0) return {};
  return text;
}

TProtocolResponse::TProtocolResponse() : content_(std::make_unique<MemoryStream>()) {}

void TProtocolResponse::Write(std::string_view text) {
  // Text is appended only while the content is a memory stream; over another kind of stream the
  // call does nothing.
  if (auto* memory = dynamic_cast<MemoryStream*>(content_.get())) memory->Append(text);
}

void TProtocolAction::SetName(const std::string& name) {
  TProtocolAction* other = owner_->Find(name);
  // Find ignores case, so names that differ only in case collide, yet an action may change the
  // case of its own name. The throw comes before name_ is touched.
  if (other != nullptr && other != this) throw std::invalid_argument("Duplicate action name");
  name_ = name;
}

std::string TProtocolAction::NamePath() const {
  char path[512];
  std::snprintf(path, sizeof path, "%s[%s]", owner_->NamePath().c_str(), name_.c_str());
  return path;
}

TProtocolActions& TProtocolActions::operator=(const TProtocolActions& other) {
  if (this == &other) return *this;
  items_.clear();
  for (const auto& item : other.items_) {
    auto copy = std::make_unique<TProtocolAction>(*item);
    // The copied action still points at the list it came from; without this its name checks would
    // search the other list.
    copy->owner_ = this;
    items_.push_back(std::move(copy));
  }
  return *this;
}

TProtocolAction& TProtocolActions::Add() {
  auto item = std::make_unique<TProtocolAction>(*this);
  for (int n = 1;; ++n) {
    // Takes the lowest free number: with 1 and 3 in use, the new action gets 2.
    std::string name = "ProtocoActionItem" + std::to_string(n);
    if (Find(name) == nullptr) {
      item->name_ = name;
      break;
    }
  }
  items_.push_back(std::move(item));
  return *items_.back();
}

TProtocolAction* TProtocolActions::Find(const std::string& name) {
  for (const auto& item : items_) {
    if (viewerlink::EqualsIgnoreCase(item->Name(), name)) return item.get();
  }
  return nullptr;
}

std::string TProtocolActions::NamePath() const { return (owner_ != nullptr ? owner_->Name : "") + ".Actions"; }

TPluggableProtocol::TPluggableProtocol() : class_id_(NewGuid()) { protocol_manager::AddComponent(this); }

TPluggableProtocol::~TPluggableProtocol() {
  // Leaves the registry first, so that no new look-up finds the component while its scheme is
  // being unregistered.
  protocol_manager::RemoveComponent(this);
  SetActive(false);
}

void TPluggableProtocol::SetActive(bool active) {
  // A repeated call does nothing, which also lets the destructor switch off a component that was
  // never active without asking for a session.
  if (active == active_) return;
  active_ = active;
  IInternetSession* session = nullptr;
  if (CoInternetGetSession(0, &session, 0) != S_OK) return;
  std::u16string scheme = Widen(protocol_);
  if (active) {
    session->RegisterNameSpace(protocol_manager::ClassFactory(), class_id_, scheme.c_str(), 0, nullptr, 0);
  } else {
    session->UnregisterNameSpace(protocol_manager::ClassFactory(), scheme.c_str());
  }
  session->Release();
}

bool TPluggableProtocol::Dispatch(TProtocolRequest& request, TProtocolResponse& response) {
  std::unique_lock<std::mutex> held;
  // Held until the return, so in synchronous mode the handlers of one component, OnError included,
  // run for one request at a time.
  if (ThreadingType == TProtocolTheading::ptSynchronous) held = std::unique_lock(lock_);
  bool handled = false;
  try {
    for (int i = 0; i < actions_.Count(); ++i) {
      TProtocolAction& action = actions_.Item(i);
      // The pattern is matched against the decoded URL without regard to case, and since no path
      // flag is given, * also crosses slashes.
      if (fnmatch(action.Path.c_str(), request.URL().c_str(), FNM_CASEFOLD) != 0) continue;
      handled = false;
      if (action.OnAction) action.OnAction(request, response, handled);
      if (handled) break;
    }
  } catch (const std::exception& error) {
    // An exception ends the search through the actions; OnError may still fill the response and
    // set handled to have the request count as answered.
    handled = false;
    if (OnError) OnError(request, response, error, handled);
  }
  return handled;
}

}  // namespace brev::pdfmodule
