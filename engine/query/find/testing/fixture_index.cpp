/*
 * Gathers words and their places in memory, then writes them out as a complete index on disk.
 * Adding a document tokenizes its text at once and files each word's reference under the
 * normalised word; references and common words can also be added directly. Writing changes none of
 * this, so one object can fill several folders. It turns each word's references into a chain of
 * packed blocks, stores them oldest first so that each can link to the one before, and enters the
 * newest block in the vocabulary tree. The catalogue, the document names and the header follow.
 */
#include "engine/query/find/testing/fixture_index.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/frame/block_manager.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/index_config.h"
#include "engine/frame/store_report.h"
#include "engine/frame/vocab_tree.h"
#include "engine/query/chain/posting_block.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine::testing {
namespace {

// Writes numbers as octal nybbles, most significant first, the first with bit 3.
class Nybble_Writer {
 public:
  // Zero still takes one nybble, because the loop runs before it tests. 83 is octal 123 and gives
  // 9, 2, 3: bit 3 on the leading digit marks where a number starts, so no length is stored.
  void Number(std::uint32_t value) {
    std::vector<std::uint8_t> digits;
    do {
      digits.push_back(static_cast<std::uint8_t>(value & 7));
      value >>= 3;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    digits[0] |= 8;
    for (std::uint8_t d : digits) nybbles.push_back(d);
  }
  std::vector<std::uint8_t> nybbles;
};

// `first` means the oldest block of the chain, which carries no link; the block's size and the
// offset of its data both depend on it. `older` is ignored for that block.
std::vector<std::uint8_t> Pack_Block(const std::vector<std::uint8_t>& nybbles, bool first, std::int32_t older) {
  const int count = static_cast<int>(nybbles.size());
  std::vector<std::uint8_t> block(static_cast<std::size_t>(Posting_Block_Size(first, count)), 0);
  Encode_Posting_Head_Word(block.data(), first, count);
  if (!first) Set_Older_Block(block.data(), older);
  std::uint8_t* data = block.data() + Posting_Data_Offset(first);
  for (int position = 1; position <= count; ++position)
    Put_Nybble(data, position, nybbles[static_cast<std::size_t>(position - 1)]);
  return block;
}

}  // namespace

// The number is the count after adding, so it is also the document's place in the catalogue
// written later.
std::int32_t Fixture_Index::Add_Document(const Fixture_Document& document) {
  documents_.push_back(document);
  const std::int32_t number = static_cast<std::int32_t>(documents_.size());
  Word_Rules rules;
  rules.classes = Default_Character_Classes();
  // Empty lines end paragraphs; other line ends are blanks.
  std::string stream;
  for (std::size_t i = 0; i < document.text.size(); ++i) {
    const char c = document.text[i];
    // A run of line ends gives a single paragraph code however long it is, so three in a row do
    // not make an extra empty paragraph.
    if (c == '\n' && i + 1 < document.text.size() && document.text[i + 1] == '\n') {
      stream += static_cast<char>(reader_code::kParagraph);
      while (i + 1 < document.text.size() && document.text[i + 1] == '\n') ++i;
    } else {
      stream += c == '\n' ? ' ' : c;
    }
  }
  Stream_Tokenizer tokenizer(stream, rules);
  std::string text;
  for (Token_Kind kind = tokenizer.Next(text); kind != kTokenEnd; kind = tokenizer.Next(text)) {
    if (kind != kTokenWord) continue;
    Normalise_Word(text, kMaxIndexedWordLength, rules);
    // Counted before the test for empty, so a word that normalises to nothing is in the total but
    // gets no reference.
    ++total_words_;
    if (text.empty()) continue;
    words_[text].push_back(Hit_Reference{number, tokenizer.paragraph(), tokenizer.word()});
  }
  return number;
}

// The reference is taken as given: it need not belong to an added document, and the word total
// stays unchanged. Document numbers must start at 1, since building the chain takes 0 as "no
// reference yet".
void Fixture_Index::Add_Reference(const std::string& word, const Hit_Reference& reference) {
  words_[word].push_back(reference);
}

void Fixture_Index::Add_Common_Word(const std::string& word) { common_.push_back(word); }

// Example: document 1, paragraph 1, words 3 and 5, then document 4, paragraph 2, word 9 become the
// numbers 3 1, 0 5 1, 3 9 2 and the closing 4. A further reference in the same document has the
// difference 0.
std::vector<std::vector<std::uint8_t>> Fixture_Index::Chain_Blocks(std::vector<Hit_Reference> references,
                                                                   bool places_as_added) {
  // Forwards a chain is the references of ascending documents: word,
  // paragraph, then for each later one the document difference, word,
  // paragraph; the newest document's absolute number ends it.
  if (places_as_added) {
    // The sort must be stable, as the order of adding within a document is what the reversal below
    // turns round. Duplicates stay in this mode.
    std::stable_sort(references.begin(), references.end(),
                     [](const Hit_Reference& a, const Hit_Reference& b) { return a.document < b.document; });
    // Read backwards, a document's references come out in the order added.
    for (auto run = references.begin(); run != references.end();) {
      const auto end = std::find_if(run, references.end(), [&](const Hit_Reference& r) { return r.document != run->document; });
      std::reverse(run, end);
      run = end;
    }
  } else {
    std::sort(references.begin(), references.end(),
              [](const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 0; });
    references.erase(std::unique(references.begin(), references.end()), references.end());
  }
  std::vector<std::vector<std::uint8_t>> blocks;  // oldest first, nybbles only
  Nybble_Writer current;
  std::int32_t last = 0;
  for (const Hit_Reference& r : references) {
    if (last != 0) {
      current.Number(static_cast<std::uint32_t>(r.document - last));
      // A block is cut only here, after a document difference, so each later block starts with a
      // word number and no number is split between blocks. The length may pass the limit by what
      // was written since the last check.
      if (static_cast<std::int32_t>(current.nybbles.size()) >= kNextPostingBlockAt) {
        blocks.push_back(std::move(current.nybbles));
        // A moved-from vector has no guaranteed content, so it is emptied before the next block is
        // filled.
        current.nybbles.clear();
      }
    }
    current.Number(r.word);
    current.Number(r.paragraph);
    last = r.document;
  }
  // Differences alone fix no document; a reader coming from the newest end takes this number and
  // subtracts its way back.
  current.Number(static_cast<std::uint32_t>(last));
  blocks.push_back(std::move(current.nybbles));
  // Links are block numbers given at write time; here they are the place of
  // the older block counted from 1, which Write replaces.
  std::vector<std::vector<std::uint8_t>> packed;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    packed.push_back(Pack_Block(blocks[i], i == 0, static_cast<std::int32_t>(i)));
  // Built oldest first, returned newest first, the order in which the links are followed.
  std::reverse(packed.begin(), packed.end());
  return packed;
}

void Fixture_Index::Write(const std::string& folder_in, const Fixture_Options& options) const {
  std::filesystem::create_directories(folder_in);
  // The paths below are made by plain joining, so the folder must end in exactly one slash here.
  const std::string folder = folder_in.back() == '/' ? folder_in : folder_in + "/";
  {
    std::ofstream cfg(folder + "TARQ.CFG", std::ios::binary | std::ios::trunc);
    if (options.date_recognition) cfg << "DATERECOGNITION\r\n";
    if (options.number_recognition) cfg << "NUMBERRECOGNITION\r\n";
    if (options.dot_handling) cfg << "DOTHANDLING\r\n";
    if (options.concurrent) cfg << "CONCURRENT\r\n";
  }
  FirstErrorReport report;
  BlockManager blocks(report);
  VocabTree trees(blocks, report);
  blocks.Create_Block_Files(folder + "TARQ");
  blocks.Open_Block_Files(folder + "TARQ", true, FileAccessMode::kExclusive);
  TVtreeCursor vocabulary, names;
  trees.Init_Tree(vocabulary, kVocabularyTree);
  trees.Init_Tree(names, kDocumentNameTree);

  std::int32_t references = 0;
  for (const auto& [word, list] : words_) {
    std::vector<std::vector<std::uint8_t>> chain = Chain_Blocks(list, options.places_as_added);
    // Oldest first, so that each block can name the one before it.
    std::int32_t older = 0;
    // The chain comes newest first, hence the backward walk. `older` is 0 only for the oldest
    // block, which has no link to set; after the loop it holds the newest block's number, which
    // becomes the word's entry in the tree.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      std::vector<std::uint8_t>& bytes = *it;
      if (older != 0) Set_Older_Block(bytes.data(), older);
      // The block is taken at full length and then cut to the packed size; the bytes go to the
      // address the resizing returns.
      const NewBlockRef block = blocks.New_Block(static_cast<std::int16_t>(kPostingBlockLength));
      std::uint8_t* data = blocks.Resize_Block(block.number, static_cast<std::int16_t>(bytes.size()));
      std::memcpy(data, bytes.data(), bytes.size());
      blocks.Mark_Block_Dirty(block.number);
      older = block.number;
    }
    std::string key = word;
    trees.Tree_Insert(vocabulary, older, static_cast<std::int32_t>(list.size()), key);
    references += static_cast<std::int32_t>(list.size());
  }
  for (const std::string& word : common_) {
    std::string key = word;
    // A common word has -1 where other words have a block number, and no chain is written for it.
    trees.Tree_Insert(vocabulary, -1, 1, key);
  }
  DocCatalogue catalogue(blocks);
  catalogue.Create(folder + "TARQ.IXC");
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    const Fixture_Document& d = documents_[i];
    TDocumentRecord record{};
    Set_Record_Name(record, d.name);
    Set_Record_Title(record, d.title);
    record.file_time = d.file_time;
    record.complete = 1;
    // Catalogue place and name tree entry use the same number from 1 that the references carry.
    catalogue.Write(record, static_cast<std::int32_t>(i + 1));
    std::string key = d.name;
    trees.Tree_Insert(names, static_cast<std::int32_t>(i + 1), 1, key);
  }
  catalogue.Close();
  trees.Close_Tree(vocabulary);
  trees.Close_Tree(names);
  TIndexHeader& header = blocks.Header();
  const auto& classes = Default_Character_Classes();
  std::memcpy(header.char_class, classes.data(), 256);
  // This changes only the table stored in the header: the documents were already split into words
  // by the default classes when they were added.
  if (options.dot_handling) header.char_class[static_cast<unsigned char>('.')] = 2;
  header.date_recognition = options.date_recognition;
  header.number_recognition = options.number_recognition;
  header.dot_handling = options.dot_handling;
  header.document_count = static_cast<std::int32_t>(documents_.size());
  header.total_words = total_words_;
  // Counts the references of all word lists, including those added directly, which the word total
  // leaves out.
  header.indexed_words = references;
  blocks.Close_Block_Files();
  // The report is checked only after the files are closed, and the exception carries the detail of
  // the first error.
  if (report.Aborted()) throw std::runtime_error("fixture index: " + report.first.detail);
}

}  // namespace brev::engine::testing
