// The viewer window: a borderless form whose browser shows a PDF under a
// "pdf" URL served by the window's own protocol component, so that the
// viewer application opens it with the viewer plug-in; through the viewer
// link the window then has the plug-in highlight the hits, move between
// them, print and copy. The host that made the window gets its window handle
// (a window of the session) and hears through it of links the user follows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browser/web_browser.h"
#include "forms/form.h"
#include "pdfmodule/pluggable_protocol.h"
#include "winmsg/winmsg.h"

namespace brev::pdfmodule {

class TViewerForm : public forms::Form {
 public:
  explicit TViewerForm(winmsg::HWND host_window);
  ~TViewerForm() override;

  // The window the host receives; 0 when the session's windows are unusable.
  winmsg::HWND Handle() const { return handle_; }

  bool ShowDocument(std::int16_t document, bool* sent, bool* has_previous, bool* has_next);
  bool ShowUnfoundDocument(const std::string& path);
  // Step 1 or -1; the flags change only on success.
  bool NavigateHit(int step, bool* has_previous, bool* has_next);
  bool SendCommand(const std::string& command, const std::string& data, std::string* reply);
  // As SendCommand, for another document path than the current one.
  bool SendCommandFor(const std::string& path, const std::string& command, const std::string& data,
                      std::string* reply);
  bool NavigateTo(const std::string& path);
  // Drops the document's hits in the plug-in and lets the window close.
  void Release();

  std::string CurrentPath;
  bool Notifying = false;
  winmsg::HWND HostWindow = 0;
  bool PlugInInstalled = false;
  bool AllowClose = false;

  browser::WebBrowser* WebBrowser = nullptr;
  std::unique_ptr<TPluggableProtocol> PluggableProtocol;

 protected:
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;

 private:
  void WebBrowserNavigateComplete2(const std::string& url);
  void PluggableProtocolActionsProtocoActionItemAction(TProtocolRequest& request, TProtocolResponse& response,
                                                       bool& handled);
  void PluggableProtocolCombineURL(TPluggableProtocol& sender, const std::string& base, const std::string& relative,
                                   std::string& result);

  // Drops the hits of the document shown before a new one: the navigation
  // has usually moved CurrentPath on already.
  void RemoveHitsOf(const std::string& previous_path);

  winmsg::HWND handle_ = 0;
};

// The Windows path of a viewer URL, a rebuilt path checked against the
// files there are; `user_navigated` as in the viewer link's rule.
std::string Viewer_URL_To_Path(const std::string& url, bool* user_navigated = nullptr);
// The "pdf" answer: an existing ".pdf" file read-only, else the error page.
void Serve_Viewer_Document(TProtocolRequest& request, TProtocolResponse& response);

}  // namespace brev::pdfmodule
