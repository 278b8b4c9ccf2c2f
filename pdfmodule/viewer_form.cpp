// The viewer window and its two halves: the browser that shows the PDF and
// the protocol component that serves it.
#include "pdfmodule/viewer_form.h"


#include "files/files.h"
#include "paths/paths.h"
#include "pdfmodule/hit_locations.h"
#include "pdfmodule/plugin_request.h"
#include "pdfmodule/settings.h"
#include "viewerlink/viewer_link.h"
#include "winmsg/qt_event_loop.h"

namespace brev::pdfmodule {
namespace {

using viewerlink::EqualsIgnoreCase;
using viewerlink::Text_Field;

bool HasPdfExtension(const std::string& path) { return viewerlink::EndsWithIgnoreCase(path, ".pdf"); }

// Works in one pass over the input, so an ampersand it writes is not escaped again: a<b&c becomes
// a&lt;b&amp;c.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string Viewer_URL_To_Path(const std::string& url, bool* user_navigated) {
  return viewerlink::Viewer_URL_To_Path(url, files::IsFile, user_navigated);
}

// Answers with the PDF itself or with an HTML error page. A path without the .pdf extension and a
// file that will not open both fall through to the page, so each request gets some content.
void Serve_Viewer_Document(TProtocolRequest& request, TProtocolResponse& response) {
  std::string path = Viewer_URL_To_Path(request.URL());
  if (HasPdfExtension(path)) {
    if (auto file = FileStream::Open(paths::ToPosix(path))) {
      response.ContentType = "application/pdf";
      response.SetContent(std::move(file));
      response.FileName = path;
      // Leaves here because the lines below would replace the content type and write HTML into the
      // PDF answer.
      return;
    }
  }
  response.ContentType = "text/html";
  response.Write("<html><body><h1>Error loading document</h1>");
  // Path and URL come from the request, so both are escaped before they enter the markup.
  response.Write("<b>" + HtmlEscaped(path) + "</b> (" + HtmlEscaped(request.URL()) + ") not found");
  response.Write("</body></html>");
}

TViewerForm::TViewerForm(winmsg::HWND host_window)
    : Form("TViewerForm"), HostWindow(host_window), PluggableProtocol(std::make_unique<TPluggableProtocol>()) {
  SetBorderStyle(forms::vbBSNone);
  SetControlBox(false);
  SetBackColor(forms::kColourButtonFace);
  resize(592, 453);

  WebBrowser = Add<browser::WebBrowser>("WebBrowser");
  WebBrowser->Move(0, 0, ScaleWidth(), ScaleHeight());
  WebBrowser->NavigateComplete2.Connect([this](const std::string& url) { WebBrowserNavigateComplete2(url); });

  PluggableProtocol->Name = "PluggableProtocol";
  PluggableProtocol->SetProtocol("pdf");
  PluggableProtocol->ThreadingType = TProtocolTheading::ptSynchronous;
  // The handlers capture this form, which owns the protocol component. They are set before
  // SetActive(true) below, so the component has its callbacks by the time it starts serving.
  PluggableProtocol->OnCombineURL = [this](TPluggableProtocol& sender, const std::string& base,
                                           const std::string& relative, std::string& result) {
    PluggableProtocolCombineURL(sender, base, relative, result);
  };
  TProtocolAction& action = PluggableProtocol->Actions().Add();
  action.SetName("ProtocoActionItem");
  action.Path = "*";
  action.Default = true;
  action.OnAction = [this](TProtocolRequest& request, TProtocolResponse& response, bool& handled) {
    PluggableProtocolActionsProtocoActionItemAction(request, response, handled);
  };
  PluggableProtocol->SetActive(true);

  // Registering comes last, once browser and protocol are set up; the handle kept here is the one
  // that Find_Viewer_Form compares and the destructor gives back.
  winmsg::WindowOptions options;
  options.class_name = "TViewerForm";
  options.actions = winmsg::qt::WidgetActions(this);
  handle_ = winmsg::RegisterWindow(std::move(options));
}

TViewerForm::~TViewerForm() {
  if (handle_ != 0) winmsg::DestroyWindow(handle_);
}

void TViewerForm::Form_QueryUnload(int& Cancel, int /*UnloadMode*/) {
  if (!AllowClose) Cancel = -1;  // the borderless window closes only when the host destroys it
}

// Has to run before Unload: until AllowClose is set, Form_QueryUnload refuses the close. The
// remove command also needs CurrentPath, so it goes out while the form still knows its document.
void TViewerForm::Release() {
  AllowClose = true;
  if (!CurrentPath.empty()) SendCommand(std::string(viewerlink::kCmdRemove), "", nullptr);
}

bool TViewerForm::NavigateTo(const std::string& path) {
  // Both tests are made before connecting, so a bad path costs no plug-in traffic and leaves the
  // displayed document alone.
  if (!HasPdfExtension(path) || !files::IsFile(path)) return false;
  TPlugInRequest request;
  if (!request.Connect()) return false;
  // Opened before the navigation: the document may finish opening before the
  // wait begins, and its pulse must still end the wait.
  if (!request.OpenDocumentOpenedEvent()) return false;
  if (!WebBrowser->Navigate(viewerlink::Path_To_Viewer_URL(path))) return false;
  return request.WaitForDocumentOpened();
}

bool TViewerForm::SendCommand(const std::string& command, const std::string& data, std::string* reply) {
  return SendCommandFor(CurrentPath, command, data, reply);
}

// Builds command, path and optional data, joined by kSeparator, and takes success from the first
// field of the answer. The path is a parameter because RemoveHitsOf must address a document that
// is no longer the current one.
bool TViewerForm::SendCommandFor(const std::string& path, const std::string& command, const std::string& data,
                                 std::string* reply) {
  // Cleared before the early return, so a caller never reads text left from an earlier exchange.
  if (reply != nullptr) reply->clear();
  if (!PlugInInstalled || command.empty() || path.empty()) return false;
  std::string text = command + viewerlink::kSeparator + path;
  if (!data.empty()) text += viewerlink::kSeparator + data;
  TPlugInRequest request;
  std::string answer;
  if (request.Connect()) answer = request.Exchange(text);
  if (reply != nullptr) *reply = answer;
  return EqualsIgnoreCase(Text_Field(0, viewerlink::kSeparator, answer), viewerlink::kReplySuccess);
}

bool TViewerForm::ShowDocument(std::int16_t document, bool* sent, bool* has_previous, bool* has_next) {
  std::optional<Hit_Document> selected = Select_Hit_Document(document);
  if (!selected) return false;
  // A copy is needed because a navigation can run WebBrowserNavigateComplete2, which overwrites
  // CurrentPath; the old path would then be lost for RemoveHitsOf.
  const std::string previous = CurrentPath;
  if (!NavigateTo(selected->path)) return false;
  // Old hits go only after the new document has opened, so a failed navigation keeps them. They
  // also go before the new ones are sent: when the same document is shown again, the reverse order
  // would remove the fresh hits.
  RemoveHitsOf(previous);
  CurrentPath = selected->path;

  std::string hits;
  // Hits are numbered from 1, and one without a location is skipped. Hits at page 3 offset 120 and
  // page 5 offset 40 give the four fields 3, 120, 5, 40.
  for (std::int32_t n = 1; n <= selected->hit_count; ++n) {
    std::optional<Hit_Location> location = Get_Hit_Location(document, n);
    if (!location) continue;
    if (!hits.empty()) hits += viewerlink::kSeparator;
    hits += std::to_string(location->page) + viewerlink::kSeparator + std::to_string(location->offset);
  }
  // Field 0 of the reply is the status that SendCommand has already judged; fields 1 and 2 tell
  // whether a previous and a next hit exist. If sending failed, both flags become false.
  std::string reply;
  *sent = SendCommand(std::string(viewerlink::kCmdShowHits), hits, &reply);
  *has_previous = *sent && EqualsIgnoreCase(Text_Field(1, viewerlink::kSeparator, reply), viewerlink::kTextTrue);
  *has_next = *sent && EqualsIgnoreCase(Text_Field(2, viewerlink::kSeparator, reply), viewerlink::kTextTrue);
  // The window is shown even when the hits were not accepted; the caller learns of that through
  // sent alone.
  Show();
  return true;
}

// Same order as ShowDocument, but with no hits to send: save the old path, navigate, then clear
// the old document's hits.
bool TViewerForm::ShowUnfoundDocument(const std::string& path) {
  const std::string previous = CurrentPath;
  if (!NavigateTo(path)) return false;
  RemoveHitsOf(previous);
  CurrentPath = path;
  Show();
  return true;
}

void TViewerForm::RemoveHitsOf(const std::string& previous_path) {
  // The path is empty before the first document, when there is nothing to remove.
  if (!previous_path.empty()) SendCommandFor(previous_path, std::string(viewerlink::kCmdRemove), "", nullptr);
}

bool TViewerForm::NavigateHit(int step, bool* has_previous, bool* has_next) {
  std::string reply;
  // The step travels as decimal text, 1 or -1. On failure the function returns before touching the
  // flags, which Navigate_Hit relies on.
  if (!SendCommand(std::string(viewerlink::kCmdNavHit), std::to_string(step), &reply)) return false;
  *has_previous = EqualsIgnoreCase(Text_Field(1, viewerlink::kSeparator, reply), viewerlink::kTextTrue);
  *has_next = EqualsIgnoreCase(Text_Field(2, viewerlink::kSeparator, reply), viewerlink::kTextTrue);
  return true;
}

void TViewerForm::WebBrowserNavigateComplete2(const std::string& url) {
  bool user_navigated = false;
  // Updated for each completed navigation, including those the user starts inside the browser, so
  // that later commands address the document on display.
  CurrentPath = Viewer_URL_To_Path(url, &user_navigated);
  if (user_navigated && !Notifying) {
    // Raised before the send because the host may navigate in response while the message is still
    // being handled; that completion then updates CurrentPath without notifying again.
    Notifying = true;
    winmsg::SendMessageData(HostWindow, static_cast<uint32_t>(Settings().Navigation_Message), 0, 0, CurrentPath);
  }
  Notifying = false;
}

void TViewerForm::PluggableProtocolActionsProtocoActionItemAction(TProtocolRequest& request,
                                                                   TProtocolResponse& response, bool& handled) {
  // Set without a condition, since Serve_Viewer_Document writes an answer even for a missing file.
  handled = true;
  Serve_Viewer_Document(request, response);
}

void TViewerForm::PluggableProtocolCombineURL(TPluggableProtocol&, const std::string&, const std::string& relative,
                                              std::string& result) {
  // The base is ignored and the relative text becomes the whole result, unchanged.
  result = relative;
}

}  // namespace brev::pdfmodule
