// One document shown with hits: its path as the request gave it, the viewer
// document found for it, the hits in the order they came and the hit that
// navigation shows. The record owns its hits, not the viewer document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_calls.h"

namespace brev::fennick {

struct HitPosition {
  HitPosition(std::int32_t page, std::int32_t offset) : page(page), offset(offset) {}
  std::int32_t page;    // from 0
  std::int32_t offset;  // character offset on the page, as the word finder numbers them
};

// Page coordinates of a hit's word: left, top, right, bottom.
using HitRect = abi::FixedRect;

class HitDocument {
 public:
  HitDocument(std::string path, abi::Handle viewerDoc) : path(std::move(path)), viewerDoc(viewerDoc) {}

  void AddHit(std::int32_t page, std::int32_t offset) { hits.push_back(std::make_unique<HitPosition>(page, offset)); }

  // Hands the highlight text of every hit to the host; false without a viewer document.
  bool BuildHighlightXml();

  // Navigation (hit_navigation.cpp).
  bool IsTextCopyForbidden();
  bool GetCurrentHitRect(HitRect* rect);
  bool NavigateHits(std::int32_t step, bool* hasPrevious, bool* hasNext);
  bool ShowCurrentHit();
  void LogHitsAndWords();

  std::string path;
  abi::Handle viewerDoc;
  std::vector<std::unique_ptr<HitPosition>> hits;
  std::int32_t currentHit = 0;
};

// The highlight text of the hits, lines ended by LF.
std::string HighlightXmlText(const std::vector<std::unique_ptr<HitPosition>>& hits);

}  // namespace brev::fennick
