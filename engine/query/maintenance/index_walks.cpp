/*
 * Hands the vocabulary's entries or the catalogue's records to a visitor one at a time, testing
 * the abort state before each call, so a visitor that aborts the command is not called again.
 */
#include "engine/query/maintenance/index_walks.h"

#include "engine/frame/errors.h"

namespace brev::engine {

void For_Each_Word(IndexStore& store, const std::function<void(const TreeNextResult&)>& visit) {
  store.trees.Reset_Tree_Cursor(store.vocabulary);
  for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, ""); e && !Aborted();
       e = store.trees.Tree_Next(store.vocabulary))
    visit(*e);
}

void For_Each_Document(IndexStore& store, const std::function<void(std::int32_t, const TDocumentRecord&)>& visit) {
  DocCatalogue& catalogue = store.catalogue;
  const std::int32_t last = catalogue.Record_Count();
  for (std::int32_t d = 1; d <= last && !Aborted(); ++d) {
    TDocumentRecord record{};
    catalogue.Read(d, record);
    visit(d, record);
  }
}

}  // namespace brev::engine
