/*
 * Writes a document's hits as highlight text, hands that to the host and logs it when debugging is
 * on.
 */
#include "hit_document.h"

#include "debug_log.h"
#include "plugin_constants.h"
#include "text_operations.h"

namespace brev::fennick {

// A hit on page 0 at offset 12 becomes loc pg=0 pos=12 len=1. An empty list still gives the
// surrounding elements.
std::string HighlightXmlText(const std::vector<std::unique_ptr<HitPosition>>& hits) {
  std::string text = "<XML>\n<Body units=characters>\n<Highlight>\n";
  for (const auto& hit : hits)
    text += "<loc pg=" + IntToText(hit->page) + " pos=" + IntToText(hit->offset) + " len=1>\n";
  return text + "</Highlight>\n</Body>\n</XML>\n";
}

bool HitDocument::BuildHighlightXml() {
  if (!viewerDoc) return false;
  const std::string text = HighlightXmlText(hits);
  const abi::Atom xml = Core<abi::core::NameToAtom>(HighlightAtomName);
  AcroView<abi::acroview::Highlight>(viewerDoc, xml, TextPointer(text), TextLength(text));
  if (DebugEnabled) WriteDebugLog(text);
  return true;
}

}  // namespace brev::fennick
