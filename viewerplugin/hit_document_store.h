// The hit documents of the plug-in, one per path (ignoring case), in slots
// that keep their order: removing empties a slot, adding fills the first
// empty one or appends. The store owns its records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hit_document.h"

namespace brev::fennick {

std::vector<std::unique_ptr<HitDocument>>& HitDocumentList();

HitDocument* FindHitDocument(const std::string& path);
// The new record; nullptr when the path has one already.
HitDocument* AddHitDocument(const std::string& path, abi::Handle viewerDoc);
void RemoveHitDocument(const std::string& path);

}  // namespace brev::fennick
