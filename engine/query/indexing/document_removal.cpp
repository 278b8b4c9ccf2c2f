// Document removal. A word is visited only when its hash bit is set in the
// union of the removed documents' word-hash sets; its chain is read whole
// (bounds-checked), the removed documents' references are dropped and the
// remaining references are written back as a fresh chain in the same format.
#include "engine/indexing/document_removal.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/code_pages.h"
#include "engine/database_open.h"
#include "engine/database_state.h"
#include "engine/document_files.h"
#include "engine/dos_time.h"
#include "engine/errors.h"
#include "engine/files.h"
#include "engine/host_messages.h"
#include "engine/host_path.h"
#include "engine/index_codings.h"
#include "engine/indexing/indexing_run.h"
#include "engine/indexing/posting_blocks.h"
#include "engine/names.h"
#include "engine/readers/document_names.h"
#include "engine/short_strings.h"

namespace brev::engine {

namespace {

struct RemovalClock {
  std::int32_t removed = 0;
  std::int64_t start_ms = 0;
  std::int64_t last_ms = 0;
};
RemovalClock& Clock() {
  static RemovalClock clock;
  return clock;
}

void Removal_Heartbeat() {
  Poll_Timer();
  RemovalClock& clock = Clock();
  const std::int64_t now = Milliseconds_Of_Day();
  if (now - clock.last_ms <= 400 && now >= clock.last_ms) return;
  clock.last_ms = now;
  std::int64_t elapsed = now - clock.start_ms;
  if (elapsed < 0) elapsed += 86400000;
  const std::int64_t seconds = elapsed / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 100),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  std::uint8_t payload[4 + sizeof text] = {};
  std::memcpy(payload, &clock.removed, 4);
  std::memcpy(payload + 4, text, std::strlen(text) + 1);
  Send_Host_Message('D', payload, 4 + std::strlen(text) + 1);
}

void Delete_Annotation_File(const std::string& document_name, std::uint8_t format) {
  const std::string file = Annotation_File_Name(Make_Document_Path(document_name, format));
  std::ifstream in(Host_Path(file), std::ios::binary);
  std::string first;
  if (!in || !std::getline(in, first)) return;
  if (!first.empty() && first.back() == '\r') first.pop_back();
  in.close();
  if (first == "TARQ Document Annotation File") std::remove(Host_Path(file).c_str());
}

}  // namespace

std::int32_t Remove_Chain_References(const std::string& key, std::int32_t newest, std::int32_t highest,
                                     const std::function<bool(std::int32_t)>& removed) {
  IndexStore& store = *Database().store;
  std::vector<PostingTriple> triples;
  if (!Read_Posting_Chain(store.blocks, store.report, newest, triples)) return -1;
  std::vector<PostingTriple> kept;
  for (const PostingTriple& t : triples) {
    if (t.document < 1 || static_cast<std::int64_t>(t.document) > highest) {
      Raise_Error(2029, "(6)");
      return -1;
    }
    if (!removed(static_cast<std::int32_t>(t.document))) kept.push_back(t);
  }
  const auto count = static_cast<std::int32_t>(triples.size() - kept.size());
  if (count == 0) return 0;
  Free_Block_Chain(store.blocks, newest, true);
  store.trees.Tree_Delete(store.vocabulary, key);
  if (!kept.empty()) {
    PostingWriter writer(store.blocks, store.trees, store.vocabulary, store.report);
    writer.Open_Word_Entry(key);
    for (auto t = kept.rbegin(); t != kept.rend() && !Aborted(); ++t) {
      const PackedReference packed = Pack_Reference(t->word, t->paragraph, t->document);
      writer.Append_Posting(packed.bytes, packed.count);
    }
    writer.Close_Word_Entry();
  }
  return count;
}

void Start_Removal_Clock() {
  RemovalClock& clock = Clock();
  clock.removed = 0;
  clock.start_ms = Milliseconds_Of_Day();
  clock.last_ms = clock.start_ms;
  Send_Host_Message('C', nullptr, 0);
}

void Remove_Documents(const Document_Bit_Set& marked) {
  IndexStore& store = *Database().store;
  BlockManager& blocks = store.blocks;
  TIndexHeader& header = blocks.Header();
  const std::int32_t highest = store.catalogue.Record_Count();
  blocks.Mark_Index_Updating();
  Send_Message_Line("Removing references to changed and deleted documents:");
  Send_Message_Line("");

  BitSet1024 words{};
  std::int32_t lowest = 33554433, last_kept = 0, documents = 0, word_total = 0, reference_total = 0;
  for (std::int32_t n = 1; n <= highest && !Aborted(); ++n) {
    if (!marked.Test_Document_Bit(n)) {
      last_kept = n;
      continue;
    }
    lowest = std::min(lowest, n);
    TDocumentRecord record{};
    store.catalogue.Read(n, record);
    const std::string name = Record_Name(record);
    if (name.empty()) continue;
    if (record.first_checkpoint_block > 0) Free_Block_Chain(blocks, record.first_checkpoint_block, false);
    --header.document_count;
    header.total_words -= record.word_count;
    header.indexed_words -= record.hashed_word_count;
    word_total += record.word_count;
    reference_total += record.hashed_word_count;
    BitSet1024 hashes;
    std::memcpy(hashes.data(), record.word_hash, 128);
    Or_Bit_Set(words, hashes);
    Delete_Annotation_File(name, record.format);
    Send_Message_Line(Display_Document_Name(Oem_Member_To_Ansi(name)) + "\t" + Count_Phrase(record.word_count, "words"));
    std::int32_t found = 0, field = 0;
    store.trees.Tree_Find(store.names, name, found, field);
    if (!store.trees.tree_found) {
      Raise_Error(2029, "document name " + name + " missing from the name tree");
      return;
    }
    store.trees.Tree_Delete(store.names, name);
    record.name[0] = 0;
    store.catalogue.Write(record, n);
    ++documents;
  }
  if (Aborted()) return;
  // Trailing removed records go; removed records in the middle stay empty.
  if (last_kept < highest) {
    const std::string path = Host_Path(blocks.Index_Base_Name() + ".IXC");
    store.catalogue.Flush();
    if (::truncate(path.c_str(), static_cast<off_t>(last_kept) * store.catalogue.RecordLength()) != 0)
      Raise_Error(2009, " TARQ.CHP Truncate.");
  }

  // The words the removed documents may hold.
  struct Affected {
    std::string key;
    std::int32_t block;
  };
  std::vector<Affected> affected;
  std::string start;
  for (auto entry = store.trees.Tree_Find_Or_Next(store.vocabulary, start); entry && !Aborted();
       entry = store.trees.Tree_Next(store.vocabulary)) {
    if (entry->data_ref == -1 || entry->key.empty()) continue;
    if (Test_Bit(words, Name_Hash(entry->key))) affected.push_back({entry->key, entry->data_ref});
    if (affected.size() % 128 == 0) Removal_Heartbeat();
  }
  for (const Affected& word : affected) {
    if (Aborted()) return;
    const std::int32_t removed = Remove_Chain_References(word.key, word.block, highest, [&](std::int32_t d) {
      return d >= lowest && marked.Test_Document_Bit(d);
    });
    if (removed < 0) return;
    Clock().removed += removed;
    Removal_Heartbeat();
  }
  Send_Message_Line("");
  Send_Message_Line("");
  Send_Message_Line(std::to_string(documents) + " files of " + std::to_string(word_total) + " words removed.");
  Send_Message_Line(std::to_string(reference_total) + " word references removed.");
  blocks.End_Index_Update();
}

}  // namespace brev::engine
