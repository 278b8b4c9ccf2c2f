// The web browser control: it resolves a URL through the URL moniker
// session of the process (the temporary namespace handlers registered
// there), shows HTML answers itself and hands "application/pdf" answers to
// the viewer application over the browser channel. A navigation is complete
// when the page is shown, or when the viewer answers that the document has
// opened; then NavigateComplete2 runs with the URL.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "forms/control.h"
#include "winmsg/winmsg.h"

class QTextBrowser;

namespace brev::browser {

class WebBrowser : public forms::Control {
 public:
  WebBrowser(forms::Container& in, std::string name, std::optional<int> index = std::nullopt);
  ~WebBrowser() override;

  // Starts a navigation: false when no handler answers the URL's scheme, the
  // handler refuses it, or a PDF finds no viewer application to take it. A
  // PDF completes later, when the viewer answers.
  bool Navigate(const std::string& url);
  // The URL of the last completed navigation.
  const std::string& LocationURL() const { return location_; }
  // The HTML of the last page the control showed itself.
  const std::string& DocumentHtml() const { return html_; }
  // The window that the viewer application answers.
  winmsg::HWND ChannelWindow() const { return channel_; }

  forms::Event<const std::string&> NavigateComplete2;

 private:
  struct Answer;
  bool Fetch(const std::string& url, Answer* answer);
  void Complete(const std::string& url);
  void DropServedCopy();

  QTextBrowser* view_;
  winmsg::HWND channel_ = 0;
  std::string location_;
  std::string html_;
  std::string served_copy_;  // a private copy of an answer that came without its file
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brev::browser
