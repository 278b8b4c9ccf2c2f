/*
 * Turns a document window's title back into a file path and finds an open document by such a path.
 * DocumentPath passes the title through UrlToPath, and FindOpenDocument has the host call
 * MatchDocumentPath on open documents until one matches. That search runs inside a host exception
 * frame, so a raised error comes back as a code.
 */
#include "document_paths.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstring>

#include "paths/paths.h"
#include "plugin_globals.h"
#include "plugin_constants.h"
#include "text_operations.h"
#include "viewerlink/viewer_link.h"

namespace brev::fennick {
namespace {

struct DocumentSearch {
  const char* path;  // plain pointer: the search may be left by a host raise
  abi::Handle found;
};

// True asks the host to go on, false to stop.
std::int32_t MatchDocumentPath(abi::Handle viewerDoc, void* client) {
  auto* search = static_cast<DocumentSearch*>(client);
  if (!EqualsIgnoreCase(DocumentPath(viewerDoc), search->path)) return 1;
  search->found = viewerDoc;
  return 0;
}

}  // namespace

// A file or folder of that Windows-form path exists.
bool PathExists(const std::string& path) {
  const std::string posix = paths::ToPosix(path);
  struct stat status;
  return !posix.empty() && ::stat(posix.c_str(), &status) == 0;
}

bool StripOwnUrlSuffix(std::string& url) {
  if (!viewerlink::EndsWithIgnoreCase(url, ViewerUrlSuffix)) return true;
  url.erase(url.size() - std::strlen(ViewerUrlSuffix));
  return false;
}

std::string UrlToPath(const std::string& url) { return viewerlink::Viewer_URL_To_Path(url, PathExists); }

std::string DocumentTitle(abi::Handle viewerDoc) {
  char buffer[260];
  std::memset(buffer, 0, sizeof buffer);
  const abi::Handle window = AcroView<abi::acroview::DocumentWindow>(viewerDoc);
  if (!window || AcroView<abi::acroview::WindowTitle>(window, buffer, static_cast<std::int32_t>(sizeof buffer)) <= 0)
    return "";
  // Forces an end inside the buffer, even for a title that fills all 260 bytes.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

std::string DocumentPath(abi::Handle viewerDoc) { return UrlToPath(DocumentTitle(viewerDoc)); }

abi::Handle FindOpenDocument(const std::string& path, std::int32_t* error) {
  // Lives on this stack frame; the host only passes its address back to MatchDocumentPath as
  // `client` while the enumeration runs.
  DocumentSearch search{TextPointer(path), 0};
  abi::ExceptionFrame frame;
  if (setjmp(frame.jump) == 0) {
    Core<abi::core::PushFrame>(&frame, &abi::Return_To_Frame);
    const abi::Handle callback = Core<abi::core::MakeCallback>(Globals().extensionId,
                                                               reinterpret_cast<void*>(&MatchDocumentPath));
    AcroView<abi::acroview::EnumDocuments>(callback, static_cast<void*>(&search));
    Core<abi::core::DestroyCallback>(callback);
    Core<abi::core::PopFrame>();
    // Still 0 when no document matched; `error` then keeps the caller's value, so 0 alone does not
    // mean a host error.
    return search.found;
  }
  // A raise arrives here through setjmp's second return, past the pop above, so this branch pops
  // the frame itself.
  Core<abi::core::PopFrame>();
  *error = Core<abi::core::ErrorCode>();
  return 0;
}

}  // namespace brev::fennick
