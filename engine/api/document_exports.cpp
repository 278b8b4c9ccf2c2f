/*
 * Answers a host's question about one found document, giving either its catalogue record or its
 * format. Each C export holds the engine lock from before Begin_Export_Call until after
 * End_Export_Call, lets its worker find the answer, and stores it only if the host gave an
 * address. The workers reach the found list through a function held in Store_Neighbours; while
 * that is not set, every position counts as outside the list. A position of 0 or below makes the
 * record worker describe the database's front page instead.
 */
#include "engine/api/document_exports.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "engine/frame/database_open.h"
#include "engine/frame/errors.h"
#include "engine/frame/instances.h"

namespace brev::engine {
namespace {

// Found document n with its catalogue record; nothing outside the list.
std::optional<FoundDocument> Fetch(std::int32_t n) {
  const StoreNeighbours& neighbours = Store_Neighbours();
  return neighbours.Fetch_Found_Document ? neighbours.Fetch_Found_Document(n) : std::nullopt;
}

// Document number of a name in the open index, 0 when it is not indexed.
std::int32_t Indexed_Document_Number(const std::string& name) {
  // The order of the tests matters: the store is reached through its pointer only once the
  // database is known to be open. After the search, data counts only if tree_found is set.
  DatabaseState& db = Database();
  if (!db.database_open || !db.store->blocks.PoolExists() || name.empty()) return 0;
  IndexStore& store = *db.store;
  std::int32_t data = 0, field = 0;
  store.trees.Tree_Find(store.names, name, data, field);
  return store.trees.tree_found ? data : 0;
}

// Adds no NUL and does not fill the rest, so the caller must have filled the field before: a text
// of 5 in a field of 8 leaves 3 of the earlier bytes.
void CopyPadded(char* field, std::size_t width, const std::string& text) {
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

}  // namespace

THostDocumentRecord Get_Document_Record_Worker(std::int32_t n) {
  if (n > 0) {
    const std::optional<FoundDocument> fetched = Fetch(n);
    static const FoundDocument kOutside{};  // outside the list: an all-zero entry
    const FoundDocument& found = fetched ? *fetched : kOutside;
    return Build_Host_Document_Record(found.document_number, found.record, found.hit_count, found.hit_groups,
                                      found.relevance);
  }
  THostDocumentRecord host;
  // These spaces are the padding CopyPadded relies on; bytes that nothing below writes stay
  // spaces.
  std::memset(&host, ' ', sizeof host);
  const std::string& front_page = Database().front_page;
  const std::int32_t number = Indexed_Document_Number(front_page);
  if (number != 0) {
    TDocumentRecord record{};
    Read_Document_Record(record, number);
    CopyPadded(host.name, sizeof host.name, Record_Name(record));
    CopyPadded(host.title, sizeof host.title, Record_Title(record));
  } else {
    // A front page that is not indexed is given by name alone, NUL-terminated and cut to fit,
    // while the title stays all spaces. An empty front page gives an empty name.
    const std::size_t length = std::min(front_page.size(), sizeof host.name - 1);
    std::memcpy(host.name, front_page.data(), length);
    host.name[length] = '\0';
  }
  return host;
}

std::int16_t Get_Document_Type_Worker(std::int32_t n) {
  const std::optional<FoundDocument> found = Fetch(n);
  // 0 answers both a position outside the list and an entry without a document; no record is read
  // for either.
  if (!found || found->document_number == 0) return 0;
  TDocumentRecord record{};
  Read_Document_Record(record, found->document_number);
  return record.format;
}

}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Get_Document_Record(int32_t n, brev::engine::THostDocumentRecord* record, char* message_buffer) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Begin_Export_Call();
  const THostDocumentRecord host = Get_Document_Record_Worker(n);
  if (record) *record = host;
  End_Export_Call(message_buffer);
}

extern "C" void Get_Document_Type(int32_t n, int16_t* format, char* message_buffer) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Begin_Export_Call();
  const std::int16_t value = Get_Document_Type_Worker(n);
  if (format) *format = value;
  End_Export_Call(message_buffer);
}
