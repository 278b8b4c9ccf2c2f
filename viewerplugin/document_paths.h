// Paths of the documents open in the viewer: a document window's title is the
// viewer URL it was opened under, which turns back into the file path.
#pragma once

#include <cstdint>
#include <string>

#include "host_calls.h"

namespace brev::fennick {

// False (and the suffix cut off) when the url ended with the viewer's own suffix.
bool StripOwnUrlSuffix(std::string& url);
std::string UrlToPath(const std::string& url);
std::string DocumentTitle(abi::Handle viewerDoc);
std::string DocumentPath(abi::Handle viewerDoc);
// The first open document whose path equals `path` ignoring case, or 0; a
// host error stores its code in `error`.
abi::Handle FindOpenDocument(const std::string& path, std::int32_t* error);

}  // namespace brev::fennick
