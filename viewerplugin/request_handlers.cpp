/*
 * Answers the requests of the viewer link. DispatchLinkRequest picks the handler by the first
 * field; the handler takes the document's path from the second and returns the reply text. Showing
 * hits creates the stored record that later navigation and removal need, while printing and
 * copying work on the open document alone.
 */
#include "request_handlers.h"

#include "document_paths.h"
#include "guarded_calls.h"
#include "hit_document_store.h"
#include "plugin_constants.h"
#include "text_operations.h"

namespace brev::fennick {
namespace {

std::string FlagsReply(char separator, bool hasPrevious, bool hasNext) {
  return std::string(ReplySuccess) + separator + BoolToText(hasPrevious) + separator + BoolToText(hasNext);
}

// A closed viewer document leaves its handle in the record: the document is
// looked for again by path, so no stale handle reaches the host.
bool RefreshViewerDocument(HitDocument& record) {
  std::int32_t error = 0;
  // When the document is not open the handle becomes 0, but the record keeps its hits, so
  // navigation works again once the document is reopened.
  record.viewerDoc = FindOpenDocument(record.path, &error);
  return record.viewerDoc != 0;
}

}  // namespace

std::string HandleShowHits(const std::string& request, char separator) {
  std::string reply = ReplyError;
  const std::string path = FieldAt(1, separator, request);
  // AddHitDocument refuses a path that has a record, so the old one goes first. Its hits are lost
  // even if the document then proves not to be open.
  if (FindHitDocument(path)) RemoveHitDocument(path);
  std::int32_t error = 0;
  const abi::Handle viewerDoc = FindOpenDocument(path, &error);
  if (!viewerDoc) return reply;
  HitDocument* record = AddHitDocument(path, viewerDoc);
  if (!record) return reply;
  // Hits come in pairs: fields 2 and 3 give the first, 4 and 5 the second. The first pair without
  // two numbers of 0 or more ends the list, and the hits before it are kept.
  for (std::int32_t field = 2;; field += 2) {
    const std::int32_t page = TextToIntOr(FieldAt(field, separator, request), -1);
    const std::int32_t offset = TextToIntOr(FieldAt(field + 1, separator, request), -1);
    if (page < 0 || offset < 0) break;
    record->AddHit(page, offset);
  }
  bool hasPrevious = false, hasNext = false;
  // Step 0 leaves the new record at its first hit and only works out the two flags.
  if (record->BuildHighlightXml() && record->NavigateHits(0, &hasPrevious, &hasNext)) {
    record->ShowCurrentHit();
    reply = FlagsReply(separator, hasPrevious, hasNext);
  }
  record->LogHitsAndWords();
  return reply;
}

// Needs the record of an earlier HandleShowHits. A step that is no number counts as 0, which shows
// the current hit again.
std::string HandleNavHit(const std::string& request, char separator) {
  const std::string path = FieldAt(1, separator, request);
  const std::int32_t step = TextToIntOr(FieldAt(2, separator, request), 0);
  HitDocument* record = FindHitDocument(path);
  if (!record || !RefreshViewerDocument(*record)) return ReplyError;
  bool hasPrevious = false, hasNext = false;
  if (!record->NavigateHits(step, &hasPrevious, &hasNext)) return ReplyError;
  // The result is not used: the reply reports the navigation, even when the word could not be
  // scrolled to.
  record->ShowCurrentHit();
  return FlagsReply(separator, hasPrevious, hasNext);
}

std::string HandlePrint(const std::string& request, char separator) {
  std::int32_t error = 0;
  const abi::Handle viewerDoc = FindOpenDocument(FieldAt(1, separator, request), &error);
  if (!viewerDoc) return ReplyError;
  StartPrintThread(viewerDoc);
  // Success means that printing was handed over, not that it worked.
  return ReplySuccess;
}

std::string HandleCopyText(const std::string& request, char separator) {
  std::int32_t error = 0;
  const abi::Handle viewerDoc = FindOpenDocument(FieldAt(1, separator, request), &error);
  if (!viewerDoc) return ReplyError;
  const abi::Atom selection = AcroView<abi::acroview::SelectionType>(viewerDoc);
  const abi::Atom text = Core<abi::core::NameToAtom>(SelectionTypeText);
  // Atoms stand for names, so equal atoms mean a text selection; for another kind the copy is not
  // tried.
  if (selection == text && GuardedCopySelection(viewerDoc, &error)) return ReplySuccess;
  return ReplyError;
}

std::string HandleRemove(const std::string& request, char separator) {
  const std::string path = FieldAt(1, separator, request);
  if (!FindHitDocument(path)) return ReplyError;
  // Drops the stored record only; the viewer document is not touched.
  RemoveHitDocument(path);
  return ReplySuccess;
}

std::string DispatchLinkRequest(const std::string& request) {
  using Handler = std::string (*)(const std::string&, char);
  static const struct {
    const char* word;
    Handler handler;
  } commands[] = {{CmdShowHits, HandleShowHits},
                  {CmdNavHit, HandleNavHit},
                  {CmdPrint, HandlePrint},
                  {CmdCopyText, HandleCopyText},
                  {CmdRemove, HandleRemove}};
  const std::string word = FieldAt(0, LinkSeparator, request);
  for (const auto& command : commands)
    if (EqualsIgnoreCase(word, command.word)) return command.handler(request, LinkSeparator);
  // An unknown word gets an empty reply instead of ReplyError, so the message result is 0.
  return "";
}

}  // namespace brev::fennick
