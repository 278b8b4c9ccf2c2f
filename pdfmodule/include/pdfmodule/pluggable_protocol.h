// A component that answers the URLs of a scheme of its own inside the
// browser of the same process: when active it registers a temporary
// namespace handler for its scheme with the URL moniker service, and each
// request of that scheme goes to the first of its actions whose path mask
// matches the URL. The action fills a response (content type, content, file
// name) that the component hands to the browser.
//
// Made of three units: the manager (the components of the process and the
// class factory), the protocol object the browser talks to, and this one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "urlmoniker/urlmoniker.h"

namespace brev::pdfmodule {

using urlmoniker::IInternetBindInfo;
using urlmoniker::IInternetProtocolSink;

// A malformed request ("%" without two hex digits).
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The content of a response: read from the start after the action, sought by
// the browser.
class ContentStream {
 public:
  virtual ~ContentStream() = default;
  virtual std::size_t Read(char* buffer, std::size_t count) = 0;
  // Moves to `offset` from the origin (urlmoniker::STREAM_SEEK_*); the new
  // position, kept inside 0 .. Size().
  virtual int64_t Seek(int64_t offset, uint32_t origin) = 0;
  virtual int64_t Size() const = 0;
};

class MemoryStream final : public ContentStream {
 public:
  std::size_t Read(char* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, uint32_t origin) override;
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  void Append(std::string_view bytes) { bytes_.append(bytes); }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// A file opened for reading only (others may go on reading and writing it).
class FileStream final : public ContentStream {
 public:
  // nullptr when the file can't be opened or is no regular file.
  static std::unique_ptr<FileStream> Open(const std::string& posix_path);
  ~FileStream() override;
  std::size_t Read(char* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, uint32_t origin) override;
  int64_t Size() const override;

 private:
  explicit FileStream(int fd) : fd_(fd) {}
  int fd_;
  int64_t position_ = 0;
};

// One request of the browser.
class TProtocolRequest {
 public:
  // Fetches the bind information and parses the parameters; throws
  // ProtocolError for a malformed "%" in the URL or the posted data.
  TProtocolRequest(const std::u16string& url, IInternetBindInfo* bind_info, IInternetProtocolSink* sink);

  // The URL, decoded ("+" a blank, "%XX" its byte).
  const std::string& URL() const { return url_; }
  // The bind string of that kind as the browser gives it; empty when none.
  std::u16string BindString(urlmoniker::ULONG kind) const;
  // The "&"-separated parts after the URL's first "?", each decoded again,
  // then those of data posted in global memory.
  const std::vector<std::string>& Parameters() const { return parameters_; }
  urlmoniker::DWORD BindFlags() const { return bind_flags_; }
  const urlmoniker::BINDINFO& BindInfo() const { return bind_info_record_; }
  urlmoniker::DWORD BindVerb() const { return bind_info_record_.dwBindVerb; }
  IInternetProtocolSink* Sink() const { return sink_; }

 private:
  IInternetBindInfo* bind_info_;
  IInternetProtocolSink* sink_;
  urlmoniker::DWORD bind_flags_ = 0;
  urlmoniker::BINDINFO bind_info_record_{};
  std::string url_;
  std::vector<std::string> parameters_;
};

// "+" a blank, "%XX" its byte; throws ProtocolError for a "%" without two
// hex digits after it.
std::string UrlDecode(std::string_view text);

class TProtocolResponse {
 public:
  TProtocolResponse();
  std::string ContentType = "text/html";
  std::string FileName;
  ContentStream& Content() { return *content_; }
  // The response owns the stream it is given.
  void SetContent(std::unique_ptr<ContentStream> stream) { content_ = std::move(stream); }
  std::unique_ptr<ContentStream> TakeContent() { return std::move(content_); }
  // Appends to the memory content the response was made with.
  void Write(std::string_view text);

 private:
  std::unique_ptr<ContentStream> content_;
};

class TPluggableProtocol;
class TProtocolActions;

using TProtocolActionEvent = std::function<void(TProtocolRequest& request, TProtocolResponse& response, bool& handled)>;

class TProtocolAction {
 public:
  explicit TProtocolAction(TProtocolActions& owner) : owner_(&owner) {}
  const std::string& Name() const { return name_; }
  // Throws std::invalid_argument("Duplicate action name") when another item
  // of the list bears the name (without case).
  void SetName(const std::string& name);
  // The list's name path + "[" + name + "]".
  std::string NamePath() const;

  std::string Path;  // a file-name mask matched against the URL ("*")
  bool Enabled = true;
  bool Default = false;
  TProtocolActionEvent OnAction;

 private:
  friend class TProtocolActions;
  TProtocolActions* owner_;
  std::string name_;
};

class TProtocolActions {
 public:
  explicit TProtocolActions(TPluggableProtocol* owner) : owner_(owner) {}
  TProtocolActions& operator=(const TProtocolActions& other);  // copies the other list's items
  TProtocolAction& Add();  // named "ProtocoActionItem<n>", the first n free
  int Count() const { return static_cast<int>(items_.size()); }
  TProtocolAction& Item(int index) { return *items_.at(static_cast<std::size_t>(index)); }
  TProtocolAction* Find(const std::string& name);
  std::string NamePath() const;
  TPluggableProtocol* Owner() const { return owner_; }

 private:
  TPluggableProtocol* owner_;
  std::vector<std::unique_ptr<TProtocolAction>> items_;
};

enum class TProtocolTheading { ptSynchronous, ptAsynchronous };

using TOnProtocolURLSplit =
    std::function<void(TPluggableProtocol& sender, const std::string& url, std::string& protocol, std::string& username,
                       std::string& password, std::string& domain, std::string& path, std::string& query,
                       std::string& hash)>;
using TOnProtocolURLCombine = std::function<void(TPluggableProtocol& sender, const std::string& base,
                                                 const std::string& relative, std::string& result)>;
using TOnProtocolURLCompare =
    std::function<void(TPluggableProtocol& sender, const std::string& url1, const std::string& url2, bool& result)>;
using TProtocolErrorEvent = std::function<void(TProtocolRequest& request, TProtocolResponse& response,
                                               const std::exception& error, bool& handled)>;

class TPluggableProtocol {
 public:
  TPluggableProtocol();
  ~TPluggableProtocol();
  TPluggableProtocol(const TPluggableProtocol&) = delete;
  TPluggableProtocol& operator=(const TPluggableProtocol&) = delete;

  std::string Name;
  TProtocolActions& Actions() { return actions_; }
  void SetActions(const TProtocolActions& actions) { actions_ = actions; }
  const std::string& Protocol() const { return protocol_; }
  // Changing it while active does not register the new scheme.
  void SetProtocol(std::string protocol) { protocol_ = std::move(protocol); }
  bool Active() const { return active_; }
  void SetActive(bool active);
  TProtocolTheading ThreadingType = TProtocolTheading::ptSynchronous;
  const urlmoniker::CLSID& ClassId() const { return class_id_; }

  TOnProtocolURLSplit OnParseURL;
  TOnProtocolURLCombine OnCombineURL;
  TOnProtocolURLCompare OnCompareURL;
  TProtocolErrorEvent OnError;

  // Hands the request to the first matching action that handles it.
  bool Dispatch(TProtocolRequest& request, TProtocolResponse& response);

 private:
  urlmoniker::CLSID class_id_;
  std::mutex lock_;
  std::string protocol_ = "tarq";
  bool active_ = false;
  TProtocolActions actions_{this};
};

// The manager of the process's components (protocol_manager.cpp).
namespace protocol_manager {
void AddComponent(TPluggableProtocol* component);
void RemoveComponent(TPluggableProtocol* component);
// The first component whose protocol is the URL's scheme (without case).
TPluggableProtocol* FindComponent(const std::string& url);
// The one class factory, made on first use; not an extra reference.
urlmoniker::IClassFactory* ClassFactory();
// Components of the process (tests).
int ComponentCount();
}  // namespace protocol_manager

}  // namespace brev::pdfmodule
