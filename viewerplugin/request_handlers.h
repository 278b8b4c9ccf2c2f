// The five requests of the viewer link and their dispatch. Each handler
// starts from "ERROR" and answers otherwise only on success.
#pragma once

#include <string>

namespace brev::fennick {

std::string HandleShowHits(const std::string& request, char separator);
std::string HandleNavHit(const std::string& request, char separator);
std::string HandlePrint(const std::string& request, char separator);
std::string HandleCopyText(const std::string& request, char separator);
std::string HandleRemove(const std::string& request, char separator);

// The reply to a request; empty for a command word outside the five.
std::string DispatchLinkRequest(const std::string& request);

}  // namespace brev::fennick
