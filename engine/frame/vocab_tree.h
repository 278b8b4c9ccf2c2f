// Ordered keys of an index (the vocabulary and the document names) in
// B-trees whose pages are blocks of the block manager.
//
// Page layout (little-endian): int16 item count at 0, int32 leftmost child at
// 2, 60 int16 item offsets from byte 6 (item i starts at byte 125 + offset),
// items from byte 126. An item is a kind byte (1: data reference; 2: data
// reference and field; 3: page reference, data reference and field), the
// references as int32 and the key as a length byte and its characters. A
// page's block length is always 126 plus the sizes of its items.
//
// Invariants: keys ascend by unsigned byte order within a page and across
// the tree; a page other than the root holds N..2N items; every count and
// offset read from a page is checked against the block (error 2029 when a
// page is damaged) before an item is touched.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/block_manager.h"
#include "engine/frame/checked_pages.h"
#include "engine/frame/store_report.h"

namespace brev::engine {

inline constexpr int kMaxTreeDepth = 12;
inline constexpr int kPageHeaderBytes = 126;
inline constexpr int kVocabularyKeyLength = 20;
inline constexpr int kDocumentNameKeyLength = 255;
inline constexpr int kVocabularyTree = 1;
inline constexpr int kDocumentNameTree = 2;

// The key length of an index's tree by its number; the tree's fan-out
// follows from it (Open_Tree). Every open, creation and rebuild of an index
// shapes its trees by this alone.
constexpr int Index_Tree_Key_Length(int tree) {
  return tree == kDocumentNameTree ? kDocumentNameKeyLength : kVocabularyKeyLength;
}

struct TreeItem {
  std::int32_t page_ref = 0;
  std::int32_t data_ref = 0;
  std::int32_t field = 0;
  std::string key;
};

struct TVtreeCursor {
  std::int32_t root = 0;
  std::int32_t depth = 0;
  struct Level {
    std::int32_t block = 0;
    std::int32_t index = 0;
  };
  Level path[kMaxTreeDepth + 1]{};  // levels 1..12; level 1 is the root
  std::int16_t tree = 1;
  std::int16_t max_key = kVocabularyKeyLength;
  std::int16_t two_n = 60;
  std::int16_t n = 30;
  std::string key_buffer;  // the last key returned by Tree_Next
  std::int32_t last_change_count = 0;
};

struct TreeNextResult {
  std::string key;
  std::int32_t data_ref = 0;
  std::int32_t field = 0;
};

// Compares two keys by unsigned bytes; a prefix sorts first.
int Compare_Keys(std::string_view a, std::string_view b);

class VocabTree {
 public:
  VocabTree(BlockManager& blocks, ErrorReport& report) : blocks_(blocks), report_(report) {}

  // Whether the last find, step, insert or delete met its key (see each).
  bool tree_found = false;

  // Empties the tree (no root block) and opens it in the index's shape.
  void Init_Tree(TVtreeCursor& cursor, int tree);
  // The tree's root from the header, in the index's shape for its number,
  // or in that of the key length given.
  void Open_Tree(TVtreeCursor& cursor, int tree) { Open_Tree(cursor, tree, Index_Tree_Key_Length(tree)); }
  void Open_Tree(TVtreeCursor& cursor, int tree, int max_key_length);
  void Close_Tree(TVtreeCursor& cursor);
  void Refresh_Tree_Root(TVtreeCursor& cursor);
  void Reset_Tree_Cursor(TVtreeCursor& cursor) { cursor.depth = 0; }

  // Inserts the key (cut to the tree's key length, in `key` itself) or, when
  // present, replaces its data reference and adds `field` to its field. A new
  // key stores field - 1. tree_found: true when the key was new.
  void Tree_Insert(TVtreeCursor& cursor, std::int32_t data_ref, std::int32_t field, std::string& key);
  // Returns data reference and field; leaves them as given when absent.
  void Tree_Find(TVtreeCursor& cursor, const std::string& key, std::int32_t& data_ref, std::int32_t& field);
  // Tree_Find, and when absent the next key above it.
  std::optional<TreeNextResult> Tree_Find_Or_Next(TVtreeCursor& cursor, const std::string& key);
  std::optional<TreeNextResult> Tree_Next(TVtreeCursor& cursor);
  // Every entry in key order, as Tree_Next gives them from the first, each
  // page read once: visit(entry) until it returns false. False when a page
  // is damaged or the tree is deeper than a tree can be.
  bool Tree_Walk(TVtreeCursor& cursor, const std::function<bool(const TreeNextResult&)>& visit);
  void Tree_Delete(TVtreeCursor& cursor, const std::string& key);

  // Message lines describing a page, for diagnostics.
  std::vector<std::string> Dump_Tree_Page(std::int32_t block);

 private:
  struct Item : TreeItem {
    std::uint8_t kind = 1;
  };
  struct Page {
    std::int32_t block = 0;
    std::int32_t leftmost = 0;
    std::vector<Item> items;  // items[0] is item 1
  };
  struct Bisection {
    int right = 0;  // R: the item below the key (0 = leftmost child)
    int found = 0;  // k when the key is on the page, else 0
  };

  // A page's bytes in the block pool, its header and every item checked as
  // LoadPage checks them; valid until the next block of the pool is read.
  struct PageView {
    std::int32_t block = 0;
    std::int32_t leftmost = 0;
    int count = 0;
    const std::uint8_t* data = nullptr;
    int length = 0;
  };

  std::optional<Page> LoadPage(std::int32_t block);
  // Walks read single items through a view instead of building the page.
  std::optional<PageView> ViewPage(std::int32_t block);
  // Checks item i (1..count) of a page, and fills `item` when given.
  bool ReadItem(const PageView& view, int i, Item* item);
  static std::int32_t ChildOf(const PageView& view, int r);
  static const std::uint8_t* Item_Bytes(const PageView& view, int i);
  static std::string_view Item_Key(const PageView& view, int i);
  Bisection Search_Page(const PageView& page, const std::string& key) const;
  // An item's bytes as a page holds them, from `at`.
  static void Write_Item(std::uint8_t* at, const Item& item);
  void StorePage(const Page& page);
  std::int32_t New_Tree_Page(const TVtreeCursor& cursor);
  Bisection Search_Page(const Page& page, const std::string& key) const;
  static std::int32_t ChildOf(const Page& page, int r) {
    return r == 0 ? page.leftmost : page.items[static_cast<std::size_t>(r - 1)].page_ref;
  }
  static Item MakeItem(const TreeItem& item);
  bool ChangeCheck(TVtreeCursor& cursor, int& retries);
  void LockRootForShapeChange(TVtreeCursor& cursor);
  void StoreRoot(TVtreeCursor& cursor, std::int32_t root);

  // Insertion.
  void Search(TVtreeCursor& cursor, std::int32_t a, const TreeItem& given, bool& grow, Item& up, int level);
  void Insert_Into_Page(TVtreeCursor& cursor, std::int32_t a, int r, Item v, bool& grow, Item& up);
  // Puts v after item r of a page that has room by moving the bytes above it,
  // leaving the page as StorePage would write it; false (nothing done) when
  // the page is full or not laid out as StorePage lays it.
  bool Insert_In_Place(std::int32_t a, int r, const Item& v);
  // The offset past a page's last item when its items lie as StorePage lays
  // them (their offsets rising from 1, the page's length ending with them); 0 otherwise.
  static int Laid_Out_End(const PageView& view);
  // Item i's data reference becomes the given one and its field grows by the
  // given field, written into the page where the item's size stays; false
  // when the page must be built anew.
  bool Update_In_Place(const PageView& view, int i, const TreeItem& given);
  // Deletion.
  void Delete(TVtreeCursor& cursor, std::int32_t a, const std::string& key, bool& shrink, int level);
  void Del(TVtreeCursor& cursor, std::int32_t p, std::int32_t a, int k, bool& shrink, int level);
  void Underflow(TVtreeCursor& cursor, std::int32_t c, std::int32_t a, int s, bool& shrink);

  BlockManager& blocks_;
  ErrorReport& report_;
  bool root_locked_ = false;
  int two_n_ = 60;  // page capacity of the tree being worked on
  CheckedPages checked_;  // pages whose items ViewPage has checked
};

}  // namespace brev::engine
