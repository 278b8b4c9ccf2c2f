// Concordance of one document: its tokens become word nodes with packed
// references in the run's Page_Store, its display lines give the title and
// the line checkpoints, and its catalogue record waits in the pending list.
#include <algorithm>
#include <cstring>

#include "engine/frame/case_tables.h"
#include "engine/frame/clock.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/index_codings.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_chain.h"
#include "engine/query/indexing/document_removal.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/word_tree_addresses.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/frame/token_reader.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {

namespace {

// Word_Node: left, right, first and last reference (32-bit addresses),
// balance, key length, key.
constexpr int kNodeHeader = 18;
// Word_Reference: next (32-bit address), nybble count, nybbles.
constexpr int kReferenceHeader = 5;

// A view over a node's bytes in the page store, not a copy: the setters write straight into the
// page, and key() points into it. The reference addresses at offsets 8 and 12 have no accessor
// here; Add_Word_Reference reads and sets them itself.
struct Node {
  std::uint8_t* p;
  std::uint32_t left() const { return Tree_Address_At(p); }
  std::uint32_t right() const { return Tree_Address_At(p + 4); }
  void set_left(std::uint32_t a) { Set_Tree_Address_At(p, a); }
  void set_right(std::uint32_t a) { Set_Tree_Address_At(p + 4, a); }
  std::int8_t balance() const { return static_cast<std::int8_t>(p[16]); }
  void set_balance(int b) { p[16] = static_cast<std::uint8_t>(static_cast<std::int8_t>(b)); }
  std::string_view key() const { return {reinterpret_cast<const char*>(p + kNodeHeader), p[17]}; }
};

// Byte order first, then length, so a key sorts directly before its extensions: "AB" comes before
// "ABC". The tree's order rests on this.
int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// AVL insertion below `address`; `grew` tells the caller the subtree got
// higher. Balance +1: the left subtree is one level higher.
std::uint32_t Insert(Page_Store& store, std::uint32_t address, std::string_view key, std::uint32_t& found, bool& grew) {
  // Address 0 stands both for an empty subtree and for a failed allocation. On failure `found`
  // keeps the caller's 0, and the parent writes back the 0 that was already in its link, so the
  // tree is unchanged.
  if (address == 0) {
    const std::uint32_t fresh = store.Allocate_From_Page_Store(kNodeHeader + static_cast<int>(key.size()));
    if (fresh == 0) {
      grew = false;
      return 0;
    }
    // The store hands out zeroed bytes, so the links, both reference addresses and the balance
    // already hold 0; only the key and its length need writing.
    std::uint8_t* p = store.At(fresh);
    p[17] = static_cast<std::uint8_t>(key.size());
    std::memcpy(p + kNodeHeader, key.data(), key.size());
    found = fresh;
    grew = true;
    return fresh;
  }
  Node node{store.At(address)};
  const int c = CompareKeys(key, node.key());
  if (c == 0) {
    found = address;
    grew = false;
    return address;
  }
  bool child_grew = false;
  if (c < 0) {
    const std::uint32_t child = Insert(store, node.left(), key, found, child_grew);
    // Looked up again by address, because the recursion may have allocated from the store;
    // addresses are what is kept across calls, not pointers.
    node = Node{store.At(address)};
    node.set_left(child);
    if (!child_grew) {
      grew = false;
      return address;
    }
    // The right side was the higher one, so the growth on the left only evens the node out. Its
    // height stays the same and the ancestors need no change.
    if (node.balance() == -1) {
      node.set_balance(0);
      grew = false;
      return address;
    }
    // An even node now leans left and is one level higher, so the caller has to adjust its own
    // balance as well.
    if (node.balance() == 0) {
      node.set_balance(1);
      grew = true;
      return address;
    }
    // Left subtree two higher: rotate.
    Node left{store.At(node.left())};
    grew = false;
    // Single rotation: the left child rises and hands its right subtree to this node. Inserting C,
    // B, A ends here at C: B becomes the top, with A on its left and C on its right.
    if (left.balance() == 1) {
      const std::uint32_t l = node.left();
      node.set_left(left.right());
      left.set_right(address);
      node.set_balance(0);
      left.set_balance(0);
      return l;
    }
    // Double rotation: the growth lies in the left child's right subtree, so that grandchild rises
    // above both. Inserting C, A, B ends here at C: B becomes the top, with A and C below it. The
    // returned address must replace this node in the parent's link.
    const std::uint32_t l = node.left();
    const std::uint32_t m = left.right();
    Node middle{store.At(m)};
    left.set_right(middle.left());
    node.set_left(middle.right());
    middle.set_left(l);
    middle.set_right(address);
    // The middle node's left subtree went to `left` and its right subtree to this node. If the
    // middle leaned left (+1), this node received the shorter one and now leans right (-1); if it
    // leaned right, `left` is the one short on its right and gets +1.
    node.set_balance(middle.balance() == 1 ? -1 : 0);
    left.set_balance(middle.balance() == -1 ? 1 : 0);
    middle.set_balance(0);
    return m;
  }
  // The greater keys go right; from here on the steps mirror those above, with the signs of the
  // balance exchanged.
  const std::uint32_t child = Insert(store, node.right(), key, found, child_grew);
  node = Node{store.At(address)};
  node.set_right(child);
  if (!child_grew) {
    grew = false;
    return address;
  }
  if (node.balance() == 1) {
    node.set_balance(0);
    grew = false;
    return address;
  }
  if (node.balance() == 0) {
    node.set_balance(-1);
    grew = true;
    return address;
  }
  Node right{store.At(node.right())};
  grew = false;
  // Mirror of the single rotation: inserting A, B, C ends here at A, and B rises to the top.
  if (right.balance() == -1) {
    const std::uint32_t rr = node.right();
    node.set_right(right.left());
    right.set_left(address);
    node.set_balance(0);
    right.set_balance(0);
    return rr;
  }
  const std::uint32_t rr = node.right();
  const std::uint32_t m = right.left();
  Node middle{store.At(m)};
  right.set_left(middle.right());
  node.set_right(middle.left());
  middle.set_right(rr);
  middle.set_left(address);
  // Mirror of the balances above: a middle node that leaned right leaves this node short on its
  // right, so it gets +1; one that leaned left leaves `right` at -1.
  node.set_balance(middle.balance() == -1 ? 1 : 0);
  right.set_balance(middle.balance() == 1 ? -1 : 0);
  middle.set_balance(0);
  return m;
}

// Gives the node address of a key, adding the node if needed, or 0 when the page store has no
// room. run.words is asked first, which saves the descent for a known word. Its stored addresses
// stay valid because rotations change links and never move a node.
std::uint32_t Find_Or_Add_Word(IndexingRun& run, std::string_view key) {
  if (run.root == 0) run.words.Clear();  // every way of emptying the tree ends here
  const std::uint32_t known =
      run.words.Find(key, [&run](std::uint32_t node) { return Node{run.store.At(node)}.key(); });
  if (known != 0) return known;
  std::uint32_t found = 0;
  bool grew = false;
  const std::uint32_t root = Insert(run.store, run.root, key, found, grew);
  // A failed insertion into an empty tree returns 0, and the root is then left as it was.
  if (root != 0) run.root = root;
  if (found != 0) run.words.Add(key, found);
  return found;
}

const TIndexHeader& Header() { return Database().store->blocks.Header(); }

// The word rules of the index being updated (its stored classes and options).
Word_Rules Index_Word_Rules() {
  Word_Rules rules;
  const TIndexHeader& h = Header();
  std::copy(std::begin(h.char_class), std::end(h.char_class), rules.classes.begin());
  rules.dot_handling = h.dot_handling != 0;
  rules.language = h.language;
  return rules;
}

bool IsCommonWord(const IndexingRun& run, const std::string& word) {
  if (word.empty()) return false;
  const auto& list = run.common_words[Common_Word_Bucket(word)];
  return std::find(list.begin(), list.end(), word) != list.end();
}

void SetSignature(IndexingRun& run, std::string_view key) { Set_Bit(run.current.record.word_hash, Name_Hash(key)); }

void Write_Checkpoint_Record(IndexingRun& run, const Line_Checkpoint& checkpoint) {
  if (!run.checkpoints.Attached()) return;
  // A negative value means the document has no checkpoint yet. Size() must be read before the
  // record is written: at that moment it is the number the next appended record will get.
  if (run.current.first_checkpoint < 0)
    run.current.first_checkpoint = static_cast<std::int32_t>(run.checkpoints.Size());
  Write_Line_Checkpoint(run, checkpoint);
}

// Erases from the first '<' to the first '>' until no such pair is left: "<b>Hi</b>" becomes
// "Hi</b>", then "Hi". A '>' standing before the first '<' ends the work, so "a > b <i>" comes
// back unchanged.
std::string Strip_Markup_Tags(std::string text) {
  for (;;) {
    const std::size_t close = text.find('>');
    const std::size_t open = text.find('<');
    if (open == std::string::npos || close == std::string::npos || open > close) return text;
    text.erase(open, close - open + 1);
  }
}

// Cleans a display line and stores it as the title. When title_contains is set, a line without
// that text is refused and title_found stays false, so later lines are still tried.
void MakeTitle(IndexingRun& run, const std::string& line, std::uint8_t format) {
  const IndexConfig& config = Config();
  std::string copy = Upper_Case_String(line);
  std::string text = line;
  if (!config.title_contains.empty()) {
    // The search ignores case by comparing upper-cased copies, and the position found is then used
    // on the original text. This needs an upper-casing that keeps the length.
    const std::size_t at = copy.find(Upper_Case_String(config.title_contains));
    if (at == std::string::npos) return;
    text.erase(at, config.title_contains.size());
  }
  text = Strip_Line_Codes(text);
  std::size_t lead = 0;
  while (lead < text.size() && static_cast<std::uint8_t>(text[lead]) < 33) ++lead;
  // Leading blanks and control characters go first, so that the test for "<META " below sees the
  // real start of the line.
  text.erase(0, lead);
  text.erase(std::remove(text.begin(), text.end(), '\x01'), text.end());
  if (Upper_Case_String(text.substr(0, 6)) == "<META ") {
    text.erase(0, 6);
    if (!text.empty() && text.back() == '\\') text.pop_back();
  }
  if (format == format::kHtmlRaw || format == format::kFlash) text = Strip_Markup_Tags(text);
  if (text.size() > 150) text.resize(150);
  Set_Short_Field(run.current.record.title, sizeof run.current.record.title, text);
  run.title_found = true;
}

// Places the token in the browse-width line (checkpoints, line count) and,
// until a title is found, in a 255-wide line that gives the title.
void Build_Lines_And_Title(IndexingRun& run, ReaderState& r, const std::string& text, int kind) {
  // While words are collected for a removal, no lines, checkpoints or title are wanted.
  if (run.collecting) return;
  if (kind == token::kWord) run.line_has_word = true;
  // A token that completes a line without being consumed is offered again to the next, empty line.
  // The limit of four rounds ends the loop even if a token is never taken.
  for (int guard = 0; guard < 4; ++guard) {
    if (run.line.empty()) {
      // The candidate was made before the current token was read, so the checkpoint leads back to
      // the token that opens the line. It is kept until the line is complete, when its line number
      // decides whether it is written.
      run.line_checkpoint = run.candidate;
      run.line_checkpoint.new_paragraph = run.paragraph_start ? 1 : 0;
    }
    const LayoutResult result =
        Apply_Layout_Code(r, run.column, run.line, 255, text, kind, false, r.line_width, run.paragraph_start);
    if (result.line_complete) {
      ++run.line_count;
      if ((run.line_count - 1) % kCheckpointEvery == 0) Write_Checkpoint_Record(run, run.line_checkpoint);
      run.line.clear();
    }
    if (result.consumed || kind == token::kEnd || Aborted()) break;
  }
  if (run.title_found) return;
  // The title line keeps its own layout state, so the two builders do not
  // move each other's indents or page numbers.
  ReaderState& t = r;
  // `t` is the same reader under another name, not a copy. Its layout fields are therefore saved
  // here, replaced by the title's for the second pass and put back at the end. The page has no
  // title counterpart; whatever the pass does to it is undone.
  const std::uint8_t left = t.left_indent, attribute = t.attribute, temporary = t.temporary_indent;
  const std::int16_t page = t.page;
  t.left_indent = run.title_left;
  t.attribute = run.title_attribute;
  t.temporary_indent = run.title_temporary;
  for (int guard = 0; guard < 4; ++guard) {
    const LayoutResult result =
        Apply_Layout_Code(t, run.title_column, run.title_line, 255, text, kind, false, 255, run.title_paragraph_start);
    if (result.line_complete) {
      const std::int32_t line_number = ++run.title_lines;
      if (!run.title_found && run.title_has_word && line_number >= Config().title_after)
        MakeTitle(run, run.title_line, r.format);
      run.title_line.clear();
      run.title_has_word = false;
    }
    // A word that completes a line is not credited here, since has_word was just cleared for the
    // next line; if the word was not consumed, the next round credits it there.
    if (kind == token::kWord && !result.line_complete) run.title_has_word = true;
    if (result.consumed || kind == token::kEnd || Aborted()) break;
  }
  run.title_left = t.left_indent;
  run.title_attribute = t.attribute;
  run.title_temporary = t.temporary_indent;
  t.left_indent = left;
  t.attribute = attribute;
  t.temporary_indent = temporary;
  t.page = page;
}

// Gives the recogniser each token, whatever its kind. A number it reports is indexed at the
// position saved before the token was read, not at the reader's present one.
void Index_Number_Token(IndexingRun& run, const std::string& text, int kind) {
  if (!Header().number_recognition) return;
  if (!run.numbers.Recognise_Number_Token(text, kind)) return;
  const std::string& key = run.numbers.Number_Key();
  SetSignature(run, key);
  Add_Word_Reference(key, run.pre_token_word, run.pre_token_paragraph);
  ++run.words_indexed;
}

// Tells whether a token separates dates: a paragraph end, or a single mark out of ":;[]()" with
// blanks around it allowed. The caller then drops the date in progress, so parts on both sides of
// the mark are not joined.
bool IsDateBreak(int kind, const std::string& text) {
  if (kind == token::kParagraph) return true;
  if (kind != token::kOther) return false;
  const std::string trimmed = Trim_Blanks(text);
  return trimmed.size() == 1 && std::string_view(":;[]()").find(trimmed[0]) != std::string_view::npos;
}

// Reads tokens until the document ends, the run is aborted or the page store is nearly full. In
// the last case more_text is still true, and the caller must empty the store and call again.
void Read_Document_Text(IndexingRun& run, ReaderState& r) {
  std::string text;
  auto next_token = [&]() {
    // All three are taken before the read, which moves the reader on; afterwards the start of the
    // token could no longer be told.
    run.candidate = Make_Line_Checkpoint(r, false);
    run.pre_token_paragraph = r.paragraph;
    run.pre_token_word = r.word;
    return Read_Next_Token(r, text, 80);
  };
  int kind = next_token();
  run.more_text = kind != token::kEnd;
  while (run.more_text && !Aborted()) {
    Index_Number_Token(run, text, kind);
    Build_Lines_And_Title(run, r, text, kind);
    if (kind == token::kWord) {
      Index_Word(r, text);
      // The word is already indexed at this point, so a later call can go on with the next token
      // and neither loses nor repeats one.
      if (run.store.Nearly_Full()) return;
    }
    if (Header().date_recognition && IsDateBreak(kind, text)) run.dates.Reset_Date_Recogniser();
    kind = next_token();
    if (kind == token::kEnd) {
      // The end token is passed on as well, so that a number or a line still open can be finished
      // by it.
      Index_Number_Token(run, text, kind);
      Build_Lines_And_Title(run, r, text, kind);
      run.more_text = false;
    }
  }
}

// The words of the document's name: paragraph 1 from word 0; the text then
// starts at paragraph 2.
void Index_File_Name_Words(ReaderState& r, const std::string& name) {
  if (!Header().file_name_indexing || Aborted()) return;
  std::string words = name;
  // Drops a leading ".\" or a drive such as "C:", so that neither is taken for part of the name's
  // words.
  if (words.rfind(".\\", 0) == 0 || (words.size() > 1 && words[1] == ':')) words.erase(0, 2);
  r.word = 0;
  r.paragraph = 1;
  Stream_Tokenizer tokens(words, r.word_rules);
  std::string word;
  int count = 0;
  for (Token_Kind kind = tokens.Next(word); kind != kTokenEnd && count < 800; kind = tokens.Next(word)) {
    if (kind != kTokenWord) continue;
    ++count;
    Index_Word(r, word.substr(0, 20));
    // No document reader moves the position here, so the words are numbered by hand; the first
    // gets 0.
    ++r.word;
  }
  r.word = 0;
  r.paragraph = 2;
}

// The word tree's keys in order.
void CollectKeys(IndexingRun& run, std::vector<std::string>& keys) {
  // The stack holds the nodes whose left side is being visited; each is given out when that side
  // is done, and then its right side follows. The keys are copied into strings, so they do not
  // depend on the pages.
  std::vector<std::uint32_t> stack;
  std::uint32_t at = run.root;
  while (at != 0 || !stack.empty()) {
    while (at != 0) {
      stack.push_back(at);
      at = Node{run.store.At(at)}.left();
    }
    at = stack.back();
    stack.pop_back();
    keys.emplace_back(Node{run.store.At(at)}.key());
    at = Node{run.store.At(at)}.right();
  }
}

// Takes the references of all listed documents out of the chains of the collected words, in one
// pass for the whole batch. The tree may hold words from several documents, so each chain is
// cleared of any listed number at once. Afterwards the list, the tree and the page store are
// empty, also after an abort.
void Remove_Document_Batch(IndexingRun& run) {
  IndexStore& store = *Database().store;
  if (!run.removal_list.empty()) {
    const Removed_Documents removed_documents(run.removal_list);
    const std::int32_t highest = store.catalogue.Record_Count();
    std::vector<std::string> keys;
    CollectKeys(run, keys);
    for (const std::string& key : keys) {
      if (Aborted()) break;
      std::int32_t block = 0, field = 0;
      store.trees.Tree_Find(store.vocabulary, key, block, field);
      if (!store.trees.tree_found) {
        // Only strict mode treats a word missing from the vocabulary as an error; otherwise the
        // word is passed over and the batch goes on.
        if (run.strict_deconcord) Raise_Internal_Error("Deconcord word not found in index: " + key);
        continue;
      }
      if (block == -1) continue;
      const std::int32_t removed = Remove_Chain_References(key, block, highest, removed_documents);
      if (removed == 0 && run.strict_deconcord)
        Raise_Internal_Error("Deconcord failed: no references to document found for word " + key);
      if (removed > 0) run.deconcorded_references += removed;
    }
  }
  run.removal_list.clear();
  // Must go together with emptying the store, as node addresses mean nothing afterwards. A root of
  // 0 also makes the next Find_Or_Add_Word clear its table of known addresses.
  run.root = 0;
  run.references_in_memory = 0;
  run.store.Empty();
}

std::string OpenStatus(int result) {
  switch (result) {
    case 0: return "    Reading";
    case 1: return " OPEN ERROR";
    case 2: return " WRONG TYPE";
    case 3: return " IN USE";
    case 4: return " NOT INDEXABLE FORMAT";
    // The number is shown without its sign, so a result of -5 reads " OPEN ERROR (5)".
    default: return " OPEN ERROR (" + std::to_string(std::abs(result)) + ")";
  }
}

// Free bytes of the index's drive; -1 when unknown.
std::int64_t Index_Drive_Free() {
  const std::string& folder = Database().database_folder;
  std::uint8_t drive = 0;
  // Drives count from 1 for A, so "C:" gives 3; a folder without a drive letter leaves 0.
  if (folder.size() > 1 && folder[1] == ':') drive = static_cast<std::uint8_t>(Upper_Case_Char(folder[0]) - 'A' + 1);
  return Disk_Free(drive);
}

std::string Listed_Display_Name(const Scan_List_Entry& entry) {
  return Display_Document_Name(Oem_Member_To_Ansi(Short_Field(entry.name, sizeof entry.name)));
}

// A document of the scan list that this run leaves out, told as one that
// cannot be opened is told.
void Report_Not_Indexed(const std::string& prefix, const std::string& status) {
  Send_Report_Line(prefix + "\t" + status);
  Append_Run_Log_Line(status + "  " + prefix);
}

}  // namespace

// Hands out the next n zeroed bytes, and the address combines page and offset. Blocks are not
// freed singly; the store is emptied as a whole. Returns 0 after raising an error when the last
// page is used up, so callers test for 0.
std::uint32_t Page_Store::Allocate_From_Page_Store(int n) {
  // A block never crosses a page end: with 10 bytes left and 18 wanted, the 10 stay unused and a
  // new page begins. No request may therefore be larger than a page.
  if (used_ + n > kPageStorePageSize) {
    if (page_ >= kPageStorePages) {
      Raise_Internal_Error("hwindex-114 NBO=" + std::to_string(used_) + " S=" + std::to_string(n) +
                           " NBP=" + std::to_string(page_) + " NP=" + std::to_string(kPageStorePages));
      return 0;
    }
    ++page_;
    used_ = 0;
  }
  const auto address = static_cast<std::uint32_t>(page_ * kPageStorePageSize + used_);
  std::memset(At(address), 0, static_cast<std::size_t>(n));
  used_ += n;
  return address;
}

// Adds one reference to the word's node, creating the node when needed. Keys are cut to 20 bytes,
// so longer words that agree in these share one node and one list of references.
void Add_Word_Reference(const std::string& word, std::uint32_t word_number, std::uint32_t paragraph) {
  IndexingRun& run = Run();
  const std::string_view key = std::string_view(word).substr(0, 20);
  if (key.empty()) return;
  const std::uint32_t node_address = Find_Or_Add_Word(run, key);
  // A removal needs only the set of words, so while collecting the node is kept and no reference
  // is stored.
  if (node_address == 0 || run.collecting) return;
  const PackedReference packed =
      Pack_Reference(word_number, paragraph, static_cast<std::uint32_t>(run.current.number));
  // Two nybbles share a byte and an odd count is rounded up: 7 nybbles take 4 bytes, 9 with the
  // header.
  const std::uint32_t address = run.store.Allocate_From_Page_Store(kReferenceHeader + (packed.count + 1) / 2);
  if (address == 0) return;
  std::uint8_t* p = run.store.At(address);
  p[4] = packed.count;
  std::memcpy(p + kReferenceHeader, packed.bytes, static_cast<std::size_t>((packed.count + 1) / 2));
  Node node{run.store.At(node_address)};
  const std::uint32_t last = Tree_Address_At(node.p + 12);
  // The first reference is entered in the node; later ones are linked behind the last. Keeping the
  // last address avoids walking the list and leaves the references in the order they were added.
  if (last == 0) {
    Set_Tree_Address_At(node.p + 8, address);
  } else {
    Set_Tree_Address_At(run.store.At(last), address);
  }
  Set_Tree_Address_At(node.p + 12, address);
  ++run.references_in_memory;
}

void Index_Word(ReaderState& r, std::string word) {
  IndexingRun& run = Run();
  if (word.size() > 80) word.resize(80);
  if (word.empty()) return;
  ++run.words_read;
  // The clock is read every 256 words (the first one included): reading it
  // for every word cost more than the word's reference.
  if ((run.words_read & 255) == 1 && Tick_Count_55() - run.last_report_tick >= 2) {
    run.last_report_tick = Tick_Count_55();
    Poll_Timer();
    Send_Document_Statistics();
  }
  // A word that completes a date adds the date's key and then still goes on below as an ordinary
  // word, so it can raise words_indexed twice. The test needs the word as read, before it is
  // normalised.
  if (Header().date_recognition && run.dates.Recognise_Date_Word(word)) {
    const std::string& key = run.dates.Date_Key();
    SetSignature(run, key);
    Add_Word_Reference(key, r.word, r.paragraph);
    ++run.words_indexed;
    // The first complete date in the document becomes its date. The key has fixed places:
    // "1998-03-15" gives 1998 from 0, 03 from 5 and 15 from 8.
    if (run.current.record.document_date == 0 && key.size() >= 10) {
      std::int32_t y = 0, m = 0, d = 0;
      if (Str_To_Long(key.substr(0, 4), y) && Str_To_Long(key.substr(5, 2), m) && Str_To_Long(key.substr(8, 2), d)) {
        DateTimeRecord date;
        date.year = static_cast<std::uint16_t>(y);
        date.month = static_cast<std::uint16_t>(m);
        date.day = static_cast<std::uint16_t>(d);
        std::int32_t packed = 0;  // the record is packed: its field takes the value, never a reference
        Pack_Time(date, packed);
        run.current.record.document_date = packed;
      }
    }
  }
  Normalise_Word(word, 80, r.word_rules);
  if (word.empty()) return;
  // Tested only after the date recogniser has seen the word, so a date in text with this attribute
  // is still indexed.
  if (r.attribute == 7) return;
  if (Config().numbers_common && Is_All_Digits(word)) return;
  if (IsCommonWord(run, word)) return;
  // Cut to the same 20 bytes as the key in Add_Word_Reference, so the signature bit and the
  // indexed key belong to the same text. The common-word test before it used the uncut word.
  SetSignature(run, std::string_view(word).substr(0, 20));
  Add_Word_Reference(word, r.word, r.paragraph);
  ++run.words_indexed;
}

// Takes a document out of the index by reading its text again, since this is how its words are
// found. Returns 1 when done and 0 when the name is unknown or the text cannot be opened; in those
// cases the name and the record stay. The chains are changed later, batch by batch, so
// Flush_De_Concording must follow the last call.
std::int32_t De_Concord_Document(const std::string& name) {
  IndexingRun& run = Run();
  IndexStore& store = *Database().store;
  if (!run.store.Allocated()) return 0;
  if (run.removal_list.size() >= 100) Remove_Document_Batch(run);
  std::int32_t number = 0, field = 0;
  store.trees.Tree_Find(store.names, name, number, field);
  if (!store.trees.tree_found) return 0;
  TDocumentRecord record{};
  Read_Document_Record(record, number);
  ReaderState& r = run.reader;
  // The reader is set up from the stored record and the index's own word rules, so the text is
  // split as it was for indexing.
  r = ReaderState();
  r.word_rules = Index_Word_Rules();
  r.word_rules_loaded = true;
  r.format = record.format;
  r.flags = static_cast<std::uint16_t>(record.format_code);
  r.ident_field = Short_Field(record.format_option, sizeof record.format_option);
  if (Open_Document_Reader(r, Make_Document_Path(Record_Name(record), record.format), 1) != 0) {
    Close_Document_Reader(r);
    return 0;
  }
  run.removal_list.push_back(number);
  ++run.deconcorded_documents;
  run.collecting = true;
  run.current = Pending_Document_Record{};
  run.current.number = number;
  run.dates = Date_Recogniser(State().date_order);
  run.numbers = Number_Recogniser();
  Index_File_Name_Words(r, Record_Name(record));
  Reset_Line_Layout(r);
  run.more_text = true;
  while (run.more_text && !Aborted()) {
    Read_Document_Text(run, r);
    if (run.more_text && run.store.Nearly_Full()) {
      Remove_Document_Batch(run);
      // The batch just run emptied the list, but this document still has words to come; its number
      // goes back so the next batch removes those references too.
      run.removal_list.push_back(number);
    }
  }
  run.collecting = false;
  if (!Record_Name(record).empty()) {
    if (record.first_checkpoint_block > 0) Free_Block_Chain(store.blocks, record.first_checkpoint_block, false);
    TIndexHeader& header = store.blocks.Header();
    --header.document_count;
    header.total_words -= record.word_count;
    header.indexed_words -= record.hashed_word_count;
    store.trees.Tree_Delete(store.names, name);
    TDocumentRecord stored{};
    store.catalogue.Read(number, stored);
    // The record stays in the catalogue with an empty name, so the other documents keep their
    // numbers.
    stored.name[0] = 0;
    store.catalogue.Write(stored, number);
  }
  Close_Document_Reader(r);
  return 1;
}

// Works off the last, partly filled batch and sets the numbering to the catalogue's size, so that
// the next document concorded gets the number after it.
std::int32_t Flush_De_Concording() {
  IndexingRun& run = Run();
  IndexStore& store = *Database().store;
  if (run.store.Allocated()) Remove_Document_Batch(run);
  run.last_document_number = store.catalogue.Record_Count();
  return run.last_document_number;
}

void Report_Corrupt_Document(ReaderState& r) {
  const std::string line = "PROBABLE CORRUPT DOCUMENT: " + r.document_name;
  Send_Message_Line(line);
  Append_Run_Log_Line(line);
}

void Pass_Over_Document(const Scan_List_Entry& entry, const std::string& status) {
  Report_Not_Indexed(Format_Name(entry.format) + "\t" + Listed_Display_Name(entry), status);
}

// Indexes one document of the scan list and returns its number, or 0 when it cannot be opened. It
// opens the text, prepares a fresh record, indexes the words of the name and then those of the
// text, emptying the page store whenever it fills. The finished record joins run.pending.
std::int32_t Concord_Document(const Scan_List_Entry& entry) {
  IndexingRun& run = Run();
  ReaderState& r = run.reader;
  const std::string name = Short_Field(entry.name, sizeof entry.name);
  std::uint16_t flags = static_cast<std::uint16_t>(entry.flags);
  if (entry.format == format::kHtmlRaw || entry.format == format::kFlash)
    flags = static_cast<std::uint16_t>((flags & ~rule_flag::kHtml) | rule_flag::kWideLines);
  run.words_read = 0;
  run.words_indexed = 0;
  const std::string display = Listed_Display_Name(entry);
  std::string prefix = Format_Name(entry.format) + "\t" + display;
  Send_Message_Line(prefix + "\tReading");

  std::string open_name = name;
  // The override serves one document only and is opened as it stands; the record still gets the
  // name from the scan list.
  if (!run.override_name.empty()) {
    open_name = run.override_name;
    run.override_name.clear();
  } else {
    open_name = Make_Document_Path(name, entry.format);
  }
  r = ReaderState();
  r.word_rules = Index_Word_Rules();
  r.word_rules_loaded = true;
  r.format = entry.format;
  r.flags = flags;
  r.ident_field = Short_Field(entry.format_parameter, sizeof entry.format_parameter);
  r.time_stamp_override = run.pending_time_stamp;
  run.pending_time_stamp = 0;
  const int result = Open_Document_Reader(r, open_name, 1);
  const std::string status = OpenStatus(result);
  // In these cases the actual format is known only once the document is open, so the line's prefix
  // is made anew.
  if (r.html_converted || entry.format == format::kAuto) {
    prefix = Format_Name(r.format) + "\t" + display;
    Send_Report_Line(prefix + "\t" + status);
  }
  if (result != 0) {
    Report_Not_Indexed(prefix, status);
    Close_Document_Reader(r);
    // The abort flag and the pending level are cleared so that a failed open does not stop the
    // next document or pass its level on to it.
    Set_Abort_Flag(0);
    run.pending_level = 0;
    return 0;
  }

  Pending_Document_Record& pending = run.current;
  pending = Pending_Document_Record{};
  run.has_current = true;
  // The number is taken only after a successful open, so documents that fail leave no gap.
  pending.number = ++run.last_document_number;
  TDocumentRecord& record = pending.record;
  Set_Record_Name(record, name);
  record.file_time = Get_Current_Document_Time_Stamp(r);
  record.format = (entry.format == format::kExternal && Database().foreign_file_system) ? format::kExternal : r.format;
  Set_Short_Field(record.format_option, sizeof record.format_option,
                  Short_Field(entry.format_parameter, sizeof entry.format_parameter));
  record.source_format = r.html_source_format;
  record.transaction_value = run.pending_level;
  run.pending_level = 0;
  // These are the adjusted flags, not the entry's own: De_Concord_Document opens the document with
  // them when it is removed.
  record.format_code = static_cast<std::int16_t>(flags);
  record.length = r.document_size;
  record.indexed_on = Header().last_update;
  record.kept_since = Header().last_update;
  pending.first_checkpoint = -1;
  Reset_Line_Layout(r);
  run.line.clear();
  run.title_line.clear();
  run.column = run.title_column = 0;
  run.paragraph_start = run.title_paragraph_start = true;
  run.title_left = 1;
  run.title_attribute = 2;
  run.title_temporary = 1;
  run.title_lines = 0;
  run.title_has_word = false;
  run.line_count = 0;
  run.line_has_word = false;
  run.title_found = false;
  run.dates = Date_Recogniser(State().date_order);
  run.numbers = Number_Recogniser();
  run.more_text = true;
  ++run.documents_since_flush;
  std::string title = Trim_Blanks(r.meta_title).substr(0, 150);
  Set_Short_Field(record.title, sizeof record.title, title);
  // A title supplied by the document itself wins: with title_found set, the display lines are no
  // longer searched for one.
  if (!title.empty()) run.title_found = true;
  if (Indexing_Callback_Hook()) {
    Indexing_Callback_Hook()(record, title);
  }

  Index_File_Name_Words(r, name);

  while (run.more_text && !Aborted()) {
    Read_Document_Text(run, r);
    record.word_count = run.words_read;
    record.hashed_word_count = run.words_indexed;
    if (run.more_text && run.store.Nearly_Full()) {
      const std::int64_t measured = Index_Drive_Free();
      Counters().disk_free = measured;
      // Taking unknown space as the largest value makes the test below depend on the run count
      // alone.
      const std::int64_t free = measured <= 0 ? INT64_MAX : measured;  // unknown: no early merge for it
      const std::int64_t needed = 4296LL * Record_File_Size(*run.runs) + 1133LL * Record_File_Size(*run.records) +
                                  24LL * run.checkpoints.Size() + 2LL * run.references_in_runs +
                                  4096LL * kPageStorePages + 400000;
      // Merges when the runs reach their limit or the estimate exceeds nine tenths of the free
      // space: of 10,000,000 bytes, 9,000,000 count. Dividing before multiplying keeps the largest
      // value from overflowing.
      if (run.run_count >= kPageStorePages - 1 || free / 10 * 9 < needed) {
        Flush_Concordance(true);
      } else {
        Write_Run();
      }
    }
  }
  record.word_count = run.words_read;
  record.hashed_word_count = run.words_indexed;
  record.line_count = run.line_count;
  Send_Report_Line(prefix + "\t" + Pad_Left(std::to_string(run.words_read), 6) + " words");

  const IndexConfig& config = Config();
  // A limit of 0 switches its test off. The second one counts the references already written to
  // runs as well as those in memory.
  if ((config.close_every_docs > 0 && run.documents_since_flush >= config.close_every_docs) ||
      (config.close_every_words > 0 && run.references_in_memory + run.references_in_runs >= config.close_every_words)) {
    Send_Message_Line("Updating index early due to configuration option - performance will be affected");
    Flush_Concordance(true);
  }
  End_Document_Checkpoints(run);
  // The address is not kept: the block only takes up the record's size in the page store, so that
  // records waiting in run.pending count towards its filling.
  run.store.Allocate_From_Page_Store(static_cast<int>(sizeof(Pending_Document_Record)));
  run.pending.push_back(pending);
  run.has_current = false;
  if (r.word_limit) {
    Send_Message_Line("        - more than 65,535 words per paragraph - paragraph ends assumed.");
    Append_Run_Log_Line(name + " - more than 65,535 words per paragraph - paragraph ends assumed.");
  }
  if (r.paragraph_limit) {
    Send_Message_Line("        - exceeds 65,535 paragraph per document limit.");
    Append_Run_Log_Line(name + " - exceeds 65,535 paragraph per document limit.");
  }
  Close_Document_Reader(r);
  return pending.number;
}

}  // namespace brev::engine
