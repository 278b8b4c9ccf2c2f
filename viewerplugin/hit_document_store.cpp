/*
 * Keeps the hit documents in one list whose slots may be empty. Finding, adding and removing all
 * look a path up through FindSlot, which passes over empty slots.
 */
#include "hit_document_store.h"

#include "text_operations.h"

namespace brev::fennick {
namespace {

std::unique_ptr<HitDocument>* FindSlot(const std::string& path) {
  for (auto& slot : HitDocumentList())
    if (slot && EqualsIgnoreCase(slot->path, path)) return &slot;
  return nullptr;
}

}  // namespace

std::vector<std::unique_ptr<HitDocument>>& HitDocumentList() {
  static std::vector<std::unique_ptr<HitDocument>> slots;
  return slots;
}

HitDocument* FindHitDocument(const std::string& path) {
  auto* slot = FindSlot(path);
  return slot ? slot->get() : nullptr;
}

HitDocument* AddHitDocument(const std::string& path, abi::Handle viewerDoc) {
  if (FindSlot(path)) return nullptr;
  auto record = std::make_unique<HitDocument>(path, viewerDoc);
  for (auto& slot : HitDocumentList())
    if (!slot) {
      slot = std::move(record);
      return slot.get();
    }
  // Growing the list may move the slots but not the records they own, so HitDocument pointers
  // handed out earlier stay valid.
  HitDocumentList().push_back(std::move(record));
  return HitDocumentList().back().get();
}

void RemoveHitDocument(const std::string& path) {
  // Removing B from A, B, C leaves the middle slot empty for the next add.
  if (auto* slot = FindSlot(path)) slot->reset();
}

}  // namespace brev::fennick
