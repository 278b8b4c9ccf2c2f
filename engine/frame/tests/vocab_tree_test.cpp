/*
 * Tests the vocabulary tree against a model, at its exact split points, on damaged pages and with
 * a second open that changes the tree between reads. The tests build a FreshTree, or a shared
 * updater and reader, over files in a scratch folder, drive the tree through a cursor and compare
 * keys, references, counts and error codes. Raw and Check look at the page bytes themselves, so a
 * layout error cannot hide behind the tree's own decoding. Random tests use fixed seeds, so each
 * run repeats the same operations.
 */
#include "engine/frame/vocab_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "store_test_support.h"

namespace brev::engine {
namespace {

using testing::ScratchFolder;

// Raw view of a page, decoded independently of the tree code.
struct RawPage {
  int count = 0;
  std::int32_t leftmost = 0;
  int length = 0;
  std::vector<std::pair<std::string, std::int32_t>> items;  // key, page reference
};

// Bytes 0 and 1 hold the item count, bytes 2 to 5 the leftmost child, and one 2-byte offset per
// item follows. Offsets count from byte 125, so the first item, at offset 1, starts at byte 126.
// Everything is copied out, so the result stays good after later block calls.
RawPage Raw(BlockManager& bm, std::int32_t block) {
  const BlockRef b = bm.Get_Block(block);
  RawPage page;
  page.length = b.length;
  std::int16_t count;
  std::memcpy(&count, b.data, 2);
  page.count = count;
  std::memcpy(&page.leftmost, b.data + 2, 4);
  for (int i = 1; i <= count; ++i) {
    std::int16_t offset;
    std::memcpy(&offset, b.data + 4 + 2 * i, 2);
    const std::uint8_t* item = b.data + 125 + offset;
    const int kind = item[0];
    std::int32_t page_ref = 0;
    // Only a kind 3 item has a child page, and that reference comes first.
    if (kind == 3) std::memcpy(&page_ref, item + 1, 4);
    // The kind is also the number of 4-byte references, so the key's length byte is at item + 9
    // for kind 2.
    const std::uint8_t* key = item + 1 + 4 * kind;
    page.items.emplace_back(std::string(reinterpret_cast<const char*>(key + 1), key[0]), page_ref);
  }
  return page;
}

class TreeTest : public ::testing::Test {
 protected:
  // An index shared with other opens: the updater creates it, readers follow.
  void Create_Shared(BlockManager& updater) {
    updater.concurrent = true;
    updater.Create_Block_Files(scratch.Folder() + "TARQ");
    updater.Open_Block_Files(scratch.Folder() + "TARQ", true, FileAccessMode::kUpdate);
  }
  void Open_Shared_Reader(BlockManager& reader) {
    reader.concurrent = true;
    reader.Open_Block_Files(scratch.Folder() + "TARQ", false, FileAccessMode::kRead);
  }
  void Reopen(BlockManager& bm, bool update) {
    bm.Close_Block_Files();
    bm.Open_Block_Files(scratch.Folder() + "TARQ", update, update ? FileAccessMode::kExclusive : FileAccessMode::kRead);
  }
  // Checks fill and order of every page below `block`; returns the keys in order.
  void Check(BlockManager& bm, std::int32_t block, int n, bool root, std::vector<std::string>& keys) {
    // A reference of 0 ends the recursion below a leaf.
    if (block == 0) return;
    const RawPage page = Raw(bm, block);
    // The root may hold fewer than n items. Every other page must hold n to 2n, which splits and
    // merges have to keep.
    if (!root) {
      EXPECT_GE(page.count, n) << "page " << block;
    }
    EXPECT_LE(page.count, 2 * n);
    // Keys are gathered in order, the leftmost subtree first and then each key followed by the
    // subtree to its right, so a child hung in the wrong place shows up as keys out of order.
    Check(bm, page.leftmost, n, false, keys);
    for (const auto& [key, child] : page.items) {
      keys.push_back(key);
      Check(bm, child, n, false, keys);
    }
  }
  ScratchFolder scratch;
};

// A new index with one tree opened for update.
struct FreshTree {
  // Init_Tree opens the cursor with the default key length, so Open_Tree runs again to set the
  // page fill that belongs to max_key.
  FreshTree(const std::string& base, int number, int max_key) : bm(r), tree(bm, r) {
    bm.Create_Block_Files(base);
    bm.Open_Block_Files(base, true, FileAccessMode::kExclusive);
    tree.Init_Tree(cursor, number);
    tree.Open_Tree(cursor, number, max_key);
  }
  // The order of these members matters twice: bm is built from r, and tree from both, and the
  // tests bind all four by position with auto& [r, bm, tree, cursor].
  FirstErrorReport r;
  BlockManager bm;
  VocabTree tree;
  TVtreeCursor cursor;
};

std::vector<std::string> Walk(VocabTree& tree, TVtreeCursor& cursor) {
  std::vector<std::string> keys;
  tree.Reset_Tree_Cursor(cursor);
  while (auto next = tree.Tree_Next(cursor)) keys.push_back(next->key);
  // Tree_Next clears tree_found when no key is left, so a finished walk must leave it false.
  EXPECT_FALSE(tree.tree_found);
  return keys;
}

struct ModelEntry {
  std::int32_t data_ref;
  std::int32_t field;
};

// Tree_Insert as the indexer sees it: a new key stores field - 1, an existing
// key takes the new reference and adds the field.
void ModelInsert(std::map<std::string, ModelEntry>& model, std::string key, std::int32_t data, std::int32_t field,
                 std::size_t max_key) {
  // The cut comes before the look-up, as in the tree, so two long keys that agree in their first
  // max_key bytes are one entry here too.
  if (key.size() > max_key) key.resize(max_key);
  auto it = model.find(key);
  if (it == model.end()) {
    model[key] = {data, field - 1};
  } else {
    it->second.data_ref = data;
    it->second.field += field;
  }
}

std::string RandomKey(std::mt19937& rng, int max_length) {
  // The two characters above 127 would expose a comparison that treats key bytes as signed.
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\xc0\xe9";
  const int length = 1 + static_cast<int>(rng() % static_cast<unsigned>(max_length));
  std::string key;
  // sizeof also counts the closing null, so the - 1 keeps the choice to the 38 real characters.
  for (int i = 0; i < length; ++i) key += alphabet[rng() % (sizeof alphabet - 1)];
  return key;
}

TEST_F(TreeTest, RandomInsertAndDeleteAgreeWithAModelAcrossReopen) {
  struct Case {
    int tree;
    int max_key;
    int key_chars;  // longer than max_key, so keys get cut
    int operations;
  };
  // A key length of 20 gives pages of up to 60 items and 255 gives pages of up to 6, so the second
  // case splits and merges often with far fewer operations.
  for (const Case c : {Case{1, 20, 26, 6000}, Case{2, 255, 300, 1500}}) {
    FreshTree fresh(scratch.Folder() + "TARQ", c.tree, c.max_key);
    auto& [r, bm, tree, cursor] = fresh;
    ASSERT_FALSE(r.Aborted()) << r.first.detail;
    std::map<std::string, ModelEntry> model;
    std::mt19937 rng(static_cast<unsigned>(c.tree));
    std::vector<std::string> inserted;
    for (int op = 0; op < c.operations; ++op) {
      // Halfway through, the files are closed and opened again, so the second half works on a tree
      // that was written out. Close_Tree stores the root that Open_Tree then starts from.
      if (op == c.operations / 2) {
        tree.Close_Tree(cursor);
        Reopen(bm, true);
        tree.Open_Tree(cursor, c.tree, c.max_key);
      }
      const bool remove = !inserted.empty() && rng() % 3 == 0;
      if (remove) {
        // The chosen key may have been deleted before, so both outcomes of Tree_Delete come up.
        std::string key = inserted[rng() % inserted.size()];
        // Tree_Delete does not shorten its key, so the test cuts it to the stored form first.
        if (key.size() > static_cast<std::size_t>(c.max_key)) key.resize(static_cast<std::size_t>(c.max_key));
        const bool present = model.erase(key) > 0;
        tree.Tree_Delete(cursor, key);
        ASSERT_EQ(tree.tree_found, present) << "delete " << key;
      } else {
        // Inserting an earlier key again tests the update of an item when the key is still there,
        // and a fresh insertion when it was deleted.
        std::string key = (op % 7 == 0 && !inserted.empty()) ? inserted[rng() % inserted.size()]
                                                              : RandomKey(rng, c.key_chars);
        inserted.push_back(key);
        const std::int32_t data = static_cast<std::int32_t>(rng() % 100000);
        const std::int32_t field = static_cast<std::int32_t>(rng() % 3);
        std::string cut = key.size() > static_cast<std::size_t>(c.max_key) ? key.substr(0, c.max_key) : key;
        const bool is_new = model.count(cut) == 0;
        ModelInsert(model, key, data, field, static_cast<std::size_t>(c.max_key));
        tree.Tree_Insert(cursor, data, field, key);
        // Tree_Insert cuts the caller's string itself. After an insertion, tree_found means that
        // the key was new.
        ASSERT_EQ(key, cut);
        ASSERT_EQ(tree.tree_found, is_new);
      }
      ASSERT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
    }
    tree.Close_Tree(cursor);
    Reopen(bm, false);
    tree.Open_Tree(cursor, c.tree, c.max_key);
    EXPECT_EQ(bm.Tree_Entry_Count(c.tree), static_cast<std::int32_t>(model.size()));
    // std::map orders strings by unsigned bytes with a prefix before the longer key, the same
    // order as Compare_Keys, so its keys can be compared with a walk directly.
    std::vector<std::string> expected;
    for (const auto& [key, entry] : model) expected.push_back(key);
    EXPECT_EQ(Walk(tree, cursor), expected);
    std::vector<std::string> page_keys;
    Check(bm, cursor.root, cursor.n, true, page_keys);
    EXPECT_EQ(page_keys, expected);
    for (const auto& [key, entry] : model) {
      // No entry can hold -7: references are 0 or more, and a field starts at -1 or more and never
      // falls. An output that Tree_Find left untouched would therefore be noticed.
      std::int32_t data = -7, field = -7;
      tree.Tree_Find(cursor, key, data, field);
      ASSERT_TRUE(tree.tree_found) << key;
      EXPECT_EQ(data, entry.data_ref);
      EXPECT_EQ(field, entry.field);
    }
    EXPECT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
  }
}

TEST_F(TreeTest, SplitPointsOfBothTrees) {
  struct Case {
    int tree;
    int max_key;
    int keys;  // the first insertion that splits the root
    int n;
  };
  // A root holds up to 2n items, so insertion number 2n + 1 splits it: the 61st for n = 30 and the
  // 7th for n = 3.
  for (const Case c : {Case{1, 20, 61, 30}, Case{2, 255, 7, 3}}) {
    FreshTree fresh(scratch.Folder() + "TARQ", c.tree, c.max_key);
    auto& [r, bm, tree, cursor] = fresh;
    ASSERT_FALSE(r.Aborted()) << r.first.detail;
    ASSERT_EQ(cursor.n, c.n);
    std::vector<std::string> keys;
    for (int i = 0; i < c.keys; ++i) {
      char key[16];
      // 37 shares no factor with 61 or 7, so each number comes up exactly once. For 7 keys the
      // order is 0, 2, 4, 6, 1, 3, 5.
      std::snprintf(key, sizeof key, "K%03d", (i * 37) % c.keys);  // not in order
      keys.push_back(key);
      std::string k = key;
      tree.Tree_Insert(cursor, i, 1, k);
      if (i == 0) {
        // Field 1 is stored as 0, which a kind 1 item leaves out. The item takes 2 bytes for kind
        // and key length, 4 for the data reference and 4 for the key.
        EXPECT_EQ(Raw(bm, cursor.root).length, 126 + 2 + 4 + 4);  // kind 1 item of "K000"
        EXPECT_EQ(Raw(bm, cursor.root).leftmost, 0);
        EXPECT_EQ(bm.Tree_Entry_Count(c.tree), 1);
      }
      if (i == c.keys - 2) {
        EXPECT_EQ(Raw(bm, cursor.root).count, 2 * c.n);
      }
    }
    // Once sorted, keys[n] is the middle key that must have moved up to the root, with n keys on
    // each side.
    std::sort(keys.begin(), keys.end());
    const RawPage root = Raw(bm, cursor.root);
    ASSERT_EQ(root.count, 1);
    EXPECT_EQ(root.items[0].first, keys[static_cast<std::size_t>(c.n)]);
    const RawPage left = Raw(bm, root.leftmost);
    const RawPage right = Raw(bm, root.items[0].second);
    EXPECT_EQ(left.count, c.n);
    EXPECT_EQ(right.count, c.n);
    EXPECT_EQ(left.items.back().first, keys[static_cast<std::size_t>(c.n - 1)]);
    EXPECT_EQ(right.items.front().first, keys[static_cast<std::size_t>(c.n + 1)]);
  }
}

TEST_F(TreeTest, InsertFindNextAndDeleteEdgeCases) {
  FreshTree fresh(scratch.Folder() + "TARQ", 1, 20);
  auto& [r, bm, tree, cursor] = fresh;
  ASSERT_FALSE(r.Aborted()) << r.first.detail;
  for (std::string key : {"BETA", "DELTA", "\xC9T\xC9", "ALPHA"}) tree.Tree_Insert(cursor, 5, 1, key);

  // An existing key: new reference, fields added, count unchanged, not new.
  std::string beta = "BETA";
  tree.Tree_Insert(cursor, 9, 4, beta);
  EXPECT_FALSE(tree.tree_found);
  std::int32_t data = 0, field = 0;
  tree.Tree_Find(cursor, "BETA", data, field);
  EXPECT_EQ(data, 9);
  EXPECT_EQ(field, 4);  // stored 0 at first (1 - 1), then + 4
  EXPECT_EQ(bm.Tree_Entry_Count(1), 4);

  // Keys equal in their first 20 characters share one item.
  std::string long1 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", long2 = "ABCDEFGHIJKLMNOPQRSTxyz";
  tree.Tree_Insert(cursor, 1, 1, long1);
  tree.Tree_Insert(cursor, 2, 1, long2);
  EXPECT_FALSE(tree.tree_found);
  EXPECT_EQ(long2, "ABCDEFGHIJKLMNOPQRST");

  // A key above 127 sorts after every ASCII key.
  EXPECT_EQ(Walk(tree, cursor), (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST", "ALPHA", "BETA", "DELTA", "\xC9T\xC9"}));

  // Three keys sort before C, so the failed look-up leaves the cursor on BETA, the third item, and
  // the step from there gives DELTA. Tree_Next can then go on from that place.
  auto between = tree.Tree_Find_Or_Next(cursor, "C");
  ASSERT_TRUE(between);
  EXPECT_EQ(between->key, "DELTA");
  auto more = tree.Tree_Next(cursor);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->key, "\xC9T\xC9");
  EXPECT_FALSE(tree.Tree_Find_Or_Next(cursor, "\xFF"));
  EXPECT_FALSE(tree.tree_found);

  tree.Tree_Delete(cursor, "GAMMA");
  EXPECT_FALSE(tree.tree_found);
  EXPECT_EQ(bm.Tree_Entry_Count(1), 5);
  // The root is kept here because deleting the last key sets cursor.root to 0.
  const std::int32_t root = cursor.root;
  for (const char* key : {"ABCDEFGHIJKLMNOPQRST", "ALPHA", "BETA", "DELTA", "\xC9T\xC9"}) tree.Tree_Delete(cursor, key);
  EXPECT_EQ(cursor.root, 0);
  EXPECT_EQ(bm.Tree_Root(1), 0);
  EXPECT_EQ(bm.Tree_Entry_Count(1), 0);
  EXPECT_EQ(bm.FirstFreeBlock(), root);  // the page was freed
  EXPECT_FALSE(r.Aborted()) << r.first.detail;
}

TEST_F(TreeTest, DamagedPagesAreReportedAsCorruption) {
  struct Case {
    const char* what;
    std::function<void(std::uint8_t*)> damage;
    const char* detail;
  };
  // The bytes hit are the count (0 and 1), the first item's offset (6 and 7), the low byte of the
  // second offset (8), the first item's kind (126) and its key length (135). High and low bytes
  // are those of a little-endian machine.
  const std::vector<Case> cases = {
      {"count above 2N", [](std::uint8_t* p) { p[0] = 61; }, "(1)"},
      {"negative count", [](std::uint8_t* p) { p[1] = 0x80; }, "(1)"},
      {"offset past the end", [](std::uint8_t* p) { p[8] = 0x7F; }, "(2)"},
      {"offset before the items", [](std::uint8_t* p) { p[6] = 0; p[7] = 0x80; }, "(2)"},
      {"bad kind", [](std::uint8_t* p) { p[126] = 9; }, "(3)"},
      {"key past the end", [](std::uint8_t* p) { p[126 + 1 + 8] = 200; }, "(5)"},
  };
  for (const Case& c : cases) {
    FreshTree fresh(scratch.Folder() + "TARQ", 1, 20);
    auto& [r, bm, tree, cursor] = fresh;
    ASSERT_FALSE(r.Aborted()) << r.first.detail;
    // Field 2 is stored as 1, so both items are of kind 2 and take 2 + 8 + 3 = 13 bytes. The page
    // is 152 bytes long, and a key length of 200 runs past its end.
    for (std::string key : {"ONE", "TWO"}) tree.Tree_Insert(cursor, 1, 2, key);
    // The page was checked whole by this look-up; its damaged bytes are checked again.
    std::int32_t data = 0, field = 0;
    tree.Tree_Find(cursor, "ONE", data, field);
    ASSERT_TRUE(tree.tree_found) << c.what;
    c.damage(bm.Get_Block(cursor.root).data);
    tree.Tree_Find(cursor, "TWO", data, field);
    EXPECT_EQ(r.first.code, err::kCorrupt) << c.what;
    EXPECT_EQ(r.first.detail, c.detail) << c.what;
    EXPECT_FALSE(tree.tree_found);
  }
}

TEST_F(TreeTest, ReaderRetriesWhileTheTreeKeepsChanging) {
  FirstErrorReport ru;
  BlockManager updater(ru);
  Create_Shared(updater);
  VocabTree writer(updater, ru);
  TVtreeCursor wc;
  writer.Init_Tree(wc, 1);
  writer.Open_Tree(wc, 1, 20);
  for (int i = 0; i < 100; ++i) {
    std::string key = "W" + std::to_string(i);
    writer.Tree_Insert(wc, i, 1, key);
  }
  writer.Close_Tree(wc);
  updater.End_Index_Update();
  updater.Mark_Index_Updating();
  ASSERT_FALSE(ru.Aborted()) << ru.first.detail;

  FirstErrorReport r;
  BlockManager reader(r);
  Open_Shared_Reader(reader);
  VocabTree tree(reader, r);
  TVtreeCursor cursor;
  tree.Open_Tree(cursor, 1, 20);
  std::int32_t data = 0, field = 0;
  tree.Tree_Find(cursor, "W42", data, field);
  ASSERT_TRUE(tree.tree_found);
  EXPECT_EQ(data, 42);

  // One change: the reader waits once, re-reads the header and finds again.
  std::vector<int> waits;
  reader.delay = [&](int ms) { waits.push_back(ms); };
  updater.Increment_Tree_Change_Count(1);
  tree.Tree_Find(cursor, "W7", data, field);
  EXPECT_TRUE(tree.tree_found);
  EXPECT_EQ(waits, std::vector<int>{0});

  // A tree that changes at every look: eight waits, then error 649.
  waits.clear();
  // The hook changes the tree during each wait, so every new look finds another count. The ninth
  // change is past the limit of eight waits and gives the error.
  reader.delay = [&](int ms) {
    waits.push_back(ms);
    updater.Increment_Tree_Change_Count(1);
  };
  updater.Increment_Tree_Change_Count(1);
  tree.Tree_Find(cursor, "W7", data, field);
  EXPECT_FALSE(tree.tree_found);
  EXPECT_EQ(waits, (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700}));
  EXPECT_EQ(r.first.code, err::kIndexChanging);
  EXPECT_TRUE(reader.index_busy);
}

// Damaged tree pages on disk: every walk and find ends with an error or a
// result, never with a read outside a page (also run under AddressSanitizer).
TEST_F(TreeTest, BitFlippedTreeFilesGiveErrorsNeverCrashes) {
  {
    // The inner scope closes the index before its file is read back as bytes.
    FreshTree fresh(scratch.Folder() + "TARQ", 2, 255);
    auto& [r, bm, tree, cursor] = fresh;
    ASSERT_FALSE(r.Aborted()) << r.first.detail;
    for (int i = 0; i < 300; ++i) {
      // 7919 shares no factor with 1000, so the 300 names are all different and arrive in
      // scattered order.
      std::string key = "DOCUMENT NAME " + std::to_string(i * 7919 % 1000);
      tree.Tree_Insert(cursor, i, 1, key);
    }
    tree.Close_Tree(cursor);
    bm.Close_Block_Files();
    ASSERT_FALSE(r.Aborted());
  }
  const auto ixb = testing::ReadAll(scratch.Path("TARQ.IXB"));
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    auto damaged = ixb;
    // Every fourth round cuts the file short and the others flip bits. Bytes before 3330 stay as
    // they were, so opening must still succeed and the errors can only come from later reads.
    if (round % 4 == 0) {
      damaged.resize(3330 + rng() % (ixb.size() - 3330));
    } else {
      for (int k = 0; k < 6; ++k) damaged[3330 + rng() % (ixb.size() - 3330)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
    }
    testing::WriteAll(scratch.Path("TARQ.IXB"), damaged);
    FirstErrorReport r;
    BlockManager bm(r);
    bm.Open_Block_Files(scratch.Folder() + "TARQ", false, FileAccessMode::kRead);
    ASSERT_FALSE(r.Aborted());
    VocabTree tree(bm, r);
    TVtreeCursor cursor;
    tree.Open_Tree(cursor, 2, 255);
    int steps = 0;
    tree.Reset_Tree_Cursor(cursor);
    // Damaged references can lead to the same pages more than once, so the walk is also bounded by
    // a step count well above the 300 keys.
    while (!r.Aborted() && tree.Tree_Next(cursor) && ++steps < 2000) {
    }
    std::int32_t data = 0, field = 0;
    for (int i = 0; i < 20 && !r.Aborted(); ++i) tree.Tree_Find(cursor, "DOCUMENT NAME " + std::to_string(i), data, field);
    if (r.Aborted()) {
      // Besides corruption and failed reads, the one internal error accepted is HwVtree-11, the
      // depth limit that ends a descent through looping references.
      const bool expected = r.first.code == err::kCorrupt || r.first.code == err::kReadFailure ||
                            (r.first.code == err::kInternal && r.first.detail == "HwVtree-11");
      EXPECT_TRUE(expected) << r.first.code << " " << r.first.detail;
    }
  }
}

TEST_F(TreeTest, AWalkResumesAfterItsLastKeyWhenTheTreeChanged) {
  FirstErrorReport ru;
  BlockManager updater(ru);
  Create_Shared(updater);
  VocabTree writer(updater, ru);
  TVtreeCursor wc;
  writer.Init_Tree(wc, 1);
  writer.Open_Tree(wc, 1, 20);
  for (int i = 10; i < 90; ++i) {
    std::string key = "K" + std::to_string(i);
    writer.Tree_Insert(wc, i, 1, key);
  }
  updater.Write_Index_Header();
  updater.Flush_Index();
  updater.Mark_Index_Updating();
  ASSERT_FALSE(ru.Aborted()) << ru.first.detail;

  FirstErrorReport r;
  BlockManager reader(r);
  // The empty hook lets the retry go on without a real wait.
  reader.delay = [](int) {};
  Open_Shared_Reader(reader);
  VocabTree tree(reader, r);
  TVtreeCursor cursor;
  tree.Open_Tree(cursor, 1, 20);
  std::vector<std::string> seen;
  tree.Reset_Tree_Cursor(cursor);
  // The reader now stands on K14.
  for (int i = 0; i < 5; ++i) seen.push_back(tree.Tree_Next(cursor)->key);
  // The updater splits pages (a change of shape) and deletes a key ahead.
  for (int i = 0; i < 70; ++i) {
    std::string key = "N" + std::to_string(100 + i);
    writer.Tree_Insert(wc, i, 1, key);
  }
  // K20 lies ahead of the reader, so it must not turn up. K15 must come next, neither skipped nor
  // preceded by keys already seen.
  writer.Tree_Delete(wc, "K20");
  writer.Close_Tree(wc);
  updater.Flush_Index();
  updater.Mark_Index_Updating();
  while (auto next = tree.Tree_Next(cursor)) seen.push_back(next->key);
  ASSERT_FALSE(r.Aborted()) << r.first.code << r.first.detail;
  std::vector<std::string> expected;
  for (int i = 10; i < 90; ++i)
    if (i != 20) expected.push_back("K" + std::to_string(i));
  // N sorts after K, so the new keys follow all the old ones.
  for (int i = 0; i < 70; ++i) expected.push_back("N" + std::to_string(100 + i));
  EXPECT_EQ(seen, expected);
}

TEST_F(TreeTest, DumpListsThePageItems) {
  FreshTree fresh(scratch.Folder() + "TARQ", 1, 20);
  auto& [r, bm, tree, cursor] = fresh;
  ASSERT_FALSE(r.Aborted()) << r.first.detail;
  std::string key = "WORD";
  // Field 3 is stored as 2, which makes a kind 2 item of 2 + 8 + 4 = 14 bytes and a page of 126 +
  // 14 = 140.
  tree.Tree_Insert(cursor, 12, 3, key);
  const auto lines = tree.Dump_Tree_Page(cursor.root);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Page " + std::to_string(cursor.root));
  EXPECT_EQ(lines[1], "     Items on page = 1");
  EXPECT_EQ(lines[2], "     Backwards Ref = 0");
  EXPECT_EQ(lines[3], "     Size of Page  = 140");
  EXPECT_EQ(lines[4], "     Item 1 Offset= 1  Pageref=0 Dataref=12 Field=2 Key=\"WORD\"");
}

}  // namespace
}  // namespace brev::engine
