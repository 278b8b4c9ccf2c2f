// The server side of the viewer link: the link window that receives each
// request as WM_COPYDATA, the transfer area the request and reply travel in,
// and the event pulsed when the viewer has opened a document.
#pragma once

#include <cstdint>
#include <string>

#include "host_calls.h"

namespace brev::fennick {

bool CreateLinkServer();
void DestroyLinkServer();
// At most the transfer area's size: a larger stated length is cut to it.
std::string ReadLinkRequest(std::int64_t length);
std::int32_t WriteLinkReply(const std::string& reply);
void OnDocumentOpened(abi::Handle document, std::int32_t error, void* client);

}  // namespace brev::fennick
