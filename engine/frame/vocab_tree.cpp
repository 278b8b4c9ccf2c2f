/*
 * Stores keys, each with a data reference and a field, in B-trees whose pages are blocks held by
 * blocks_. Look-ups read checked pages in place through ViewPage, while larger changes edit a copy
 * from LoadPage and write it back with StorePage. Insertion and deletion recurse down to a leaf
 * and repair pages on the way back up, by splitting, sharing items or merging. Each operation sets
 * two_n_ before it reads a page, because ViewPage bounds the item count by it. Splits and merges
 * raise the tree's change count, which tells a reader to find its place again.
 */
#include "engine/frame/vocab_tree.h"

#include <algorithm>
#include <cstring>

namespace brev::engine {
namespace {

// The kind is the number of 4-byte references stored: 1 is the data reference alone, 2 adds the
// field and 3 adds the child page. An item with a child is kind 3 even when its field is 0.
std::uint8_t KindFor(const TreeItem& item) {
  if (item.page_ref != 0) return 3;
  if (item.field != 0) return 2;
  return 1;
}

// The fixed 2 bytes are the kind and the key length, so a kind 2 item with the key WORD takes 2 +
// 8 + 4 = 14 bytes.
int ItemSize(std::uint8_t kind, std::size_t key_length) { return 2 + 4 * kind + static_cast<int>(key_length); }

template <typename T>
T Load(const std::uint8_t* p) {
  // Values in a page can start at any byte, so they are copied rather than read through a pointer
  // that may be misaligned.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Store(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

int Compare_Keys(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares unsigned bytes
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  // When one key is a prefix of the other, the shorter sorts first: AB comes before ABC.
  return a.size() < b.size() ? -1 : 1;
}

// The kind sets an item's size and layout, so it has to be worked out again whenever page_ref
// changes or a zero field does.
VocabTree::Item VocabTree::MakeItem(const TreeItem& item) {
  Item out;
  static_cast<TreeItem&>(out) = item;
  out.kind = KindFor(item);
  return out;
}

// The view points into the block's buffer and is good only until another block call may move it.
// Once it is returned, Item_Bytes, ChildOf and Item_Key read from it without bounds checks of
// their own.
std::optional<VocabTree::PageView> VocabTree::ViewPage(std::int32_t block) {
  const BlockRef ref = blocks_.Get_Block(block);
  if (!ref.data) return std::nullopt;
  const std::uint8_t* p = ref.data;
  const int length = ref.length;
  if (length < kPageHeaderBytes) {
    report_.Post(err::kCorrupt, "(1)");
    return std::nullopt;
  }
  const int count = Load<std::int16_t>(p);
  // The limit also keeps the offset table inside the header: 60 slots of 2 bytes from byte 6 end
  // at byte 126.
  if (count < 0 || count > two_n_) {
    report_.Post(err::kCorrupt, "(1)");
    return std::nullopt;
  }
  const PageView view{block, Load<std::int32_t>(p + 2), count, p, length};
  if (view.leftmost < 0) {
    report_.Post(err::kCorrupt, "(page reference)");
    return std::nullopt;
  }
  // Items are checked once for each content a page has: look-ups read the
  // same few upper pages again and again.
  if (!checked_.Known(block, p, length)) {
    for (int i = 1; i <= count; ++i)
      if (!ReadItem(view, i, nullptr)) return std::nullopt;
    checked_.Note(block, p, length);
  }
  return view;
}

// Checks each position against the page length before reading it. A null item asks for the check
// alone, as ViewPage does.
bool VocabTree::ReadItem(const PageView& view, int i, Item* item) {
  const std::uint8_t* p = view.data;
  const int length = view.length;
  const int start = static_cast<int>(Item_Bytes(view, i) - p);
  if (start < kPageHeaderBytes || start > length - 2) {
    report_.Post(err::kCorrupt, "(2)");
    return false;
  }
  const std::uint8_t kind = p[start];
  if (kind < 1 || kind > 3) {
    report_.Post(err::kCorrupt, "(3)");
    return false;
  }
  const int refs = start + 1;
  const int key_at = refs + 4 * kind;
  // The length byte must lie in the page before it is read, and the key must end within it. For a
  // kind 2 item at 126 the length byte is at 135, so a length of 200 needs 336 bytes and is
  // refused in a page of 152.
  if (key_at >= length || key_at + 1 + p[key_at] > length) {
    report_.Post(err::kCorrupt, "(5)");
    return false;
  }
  const std::uint8_t* r = p + refs;
  std::int32_t page_ref = 0;
  if (kind == 3) {
    page_ref = Load<std::int32_t>(r);
    r += 4;
    if (page_ref < 0) {
      report_.Post(err::kCorrupt, "(page reference)");
      return false;
    }
  }
  if (item != nullptr) {
    item->kind = kind;
    item->page_ref = page_ref;
    item->data_ref = Load<std::int32_t>(r);
    item->field = kind >= 2 ? Load<std::int32_t>(r + 4) : 0;
    item->key.assign(reinterpret_cast<const char*>(p + key_at + 1), p[key_at]);
  }
  return true;
}

// Item i's bytes (kind, references, key), where ViewPage checked them.
const std::uint8_t* VocabTree::Item_Bytes(const PageView& view, int i) {
  // Offsets count from byte 125, so offset 1 is byte 126, the first after the header. The slot of
  // item 1 is at byte 6.
  return view.data + 125 + Load<std::int16_t>(view.data + 4 + 2 * i);
}

// Child 0 is the leftmost subtree and child r holds the keys between items r and r + 1. Kinds 1
// and 2 have no child and give 0, as everywhere in a leaf.
std::int32_t VocabTree::ChildOf(const PageView& view, int r) {
  if (r == 0) return view.leftmost;
  const std::uint8_t* at = Item_Bytes(view, r);
  return at[0] == 3 ? Load<std::int32_t>(at + 1) : 0;
}

// The page owns its items, so it can be kept while other blocks are read. ReadItem's result can be
// ignored because ViewPage has already checked each item.
std::optional<VocabTree::Page> VocabTree::LoadPage(std::int32_t block) {
  const std::optional<PageView> view = ViewPage(block);
  if (!view) return std::nullopt;
  Page page;
  page.block = block;
  page.leftmost = view->leftmost;
  page.items.resize(static_cast<std::size_t>(view->count));
  for (int i = 1; i <= view->count; ++i) ReadItem(*view, i, &page.items[static_cast<std::size_t>(i - 1)]);
  return page;
}

// The order written here must match ReadItem. The key length is a single byte, so a key can have
// at most 255 bytes.
void VocabTree::Write_Item(std::uint8_t* at, const Item& item) {
  std::uint8_t* q = at;
  *q++ = item.kind;
  if (item.kind == 3) {
    Store<std::int32_t>(q, item.page_ref);
    q += 4;
  }
  Store<std::int32_t>(q, item.data_ref);
  q += 4;
  if (item.kind >= 2) {
    Store<std::int32_t>(q, item.field);
    q += 4;
  }
  *q++ = static_cast<std::uint8_t>(item.key.size());
  std::memcpy(q, item.key.data(), item.key.size());
}

// Lays the items back to back from offset 1 in key order, the layout that Laid_Out_End asks for
// before a change in place. A page over either limit is reported and its block is left as it was.
void VocabTree::StorePage(const Page& page) {
  int length = kPageHeaderBytes;
  for (const Item& item : page.items) length += ItemSize(item.kind, item.key.size());
  if (length > kMaxBlockLength || static_cast<int>(page.items.size()) > 60) {
    report_.Post(err::kInternal, "HwVtree-06");
    return;
  }
  std::uint8_t* p = blocks_.Resize_Block(page.block, static_cast<std::int16_t>(length));
  if (!p) return;
  Store<std::int16_t>(p, static_cast<std::int16_t>(page.items.size()));
  Store<std::int32_t>(p + 2, page.leftmost);
  int offset = 1;
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    const Item& item = page.items[i];
    Store<std::int16_t>(p + 6 + 2 * i, static_cast<std::int16_t>(offset));
    Write_Item(p + 125 + offset, item);
    offset += ItemSize(item.kind, item.key.size());
  }
}

std::int32_t VocabTree::New_Tree_Page(const TVtreeCursor& cursor) {
  const NewBlockRef b = blocks_.New_Block(kPageHeaderBytes);
  if (!b.data) return 0;
  std::memset(b.data, 0, kPageHeaderBytes);
  for (int i = 1; i <= cursor.two_n; ++i) Store<std::int16_t>(b.data + 4 + 2 * i, 1);
  return b.number;
}

// Returns in right the number of items with smaller keys, and in found the matching item or 0. A
// match moves both bounds past k, so l - r is 2 instead of 1. With A, C, E, the key C gives right
// 1 and found 2, and D gives right 2 and found 0.
VocabTree::Bisection VocabTree::Search_Page(const PageView& page, const std::string& key) const {
  int l = 1;
  int r = page.count;
  int k = 0;
  while (l <= r) {
    k = (l + r) / 2;
    const int c = Compare_Keys(key, Item_Key(page, k));
    if (c <= 0) r = k - 1;
    if (c >= 0) l = k + 1;
  }
  return {r, (l - r > 1) ? k : 0};
}

std::string_view VocabTree::Item_Key(const PageView& view, int i) {
  const std::uint8_t* at = Item_Bytes(view, i);
  const std::uint8_t* key = at + 1 + 4 * at[0];
  return {reinterpret_cast<const char*>(key + 1), key[0]};
}

// Gives the same result as the search in a view, for deletion, which works on loaded copies.
VocabTree::Bisection VocabTree::Search_Page(const Page& page, const std::string& key) const {
  int l = 1;
  int r = static_cast<int>(page.items.size());
  int k = 0;
  while (l <= r) {
    k = (l + r) / 2;
    const int c = Compare_Keys(key, page.items[static_cast<std::size_t>(k - 1)].key);
    if (c <= 0) r = k - 1;
    if (c >= 0) l = k + 1;
  }
  return {r, (l - r > 1) ? k : 0};
}

void VocabTree::Init_Tree(TVtreeCursor& cursor, int tree) {
  // Root 0 is the empty tree.
  blocks_.Set_Tree_Root(tree, 0);
  Open_Tree(cursor, tree);
}

void VocabTree::Open_Tree(TVtreeCursor& cursor, int tree, int max_key_length) {
  cursor.tree = static_cast<std::int16_t>(tree);
  cursor.root = blocks_.Tree_Root(tree);
  cursor.depth = 0;
  cursor.max_key = static_cast<std::int16_t>(max_key_length);
  // The largest item takes max_key_length + 14 bytes. A length of 20 gives 2046 / 34 = 60 items,
  // and 255 gives 2046 / 269 = 7, made even as 6, so n is 3.
  int two_n = 2046 / (max_key_length + 14);
  if (two_n % 2) --two_n;
  cursor.two_n = static_cast<std::int16_t>(std::min(two_n, 60));
  cursor.n = static_cast<std::int16_t>(cursor.two_n / 2);
  cursor.key_buffer.clear();
  cursor.last_change_count = blocks_.Tree_Change_Count(tree);
}

void VocabTree::Close_Tree(TVtreeCursor& cursor) { blocks_.Set_Tree_Root(cursor.tree, cursor.root); }

void VocabTree::Refresh_Tree_Root(TVtreeCursor& cursor) {
  if (!blocks_.concurrent) return;
  blocks_.Refresh_Index_Header();
  cursor.root = blocks_.Tree_Root(cursor.tree);
  // The recorded path belongs to the old root, so the cursor goes back to its start.
  cursor.depth = 0;
}

void VocabTree::LockRootForShapeChange(TVtreeCursor& cursor) {
  // One insertion or deletion may split or merge on several levels, but it locks the root and
  // counts the change here only once.
  if (root_locked_) return;
  blocks_.Lock_Block(cursor.root);
  blocks_.Increment_Tree_Change_Count(cursor.tree);
  root_locked_ = true;
}

void VocabTree::StoreRoot(TVtreeCursor& cursor, std::int32_t root) {
  cursor.root = root;
  blocks_.Set_Tree_Root(cursor.tree, root);
  // In concurrent use the header is written at once, so a reader that refreshes its header finds
  // the new root.
  if (blocks_.concurrent) blocks_.Write_Index_Header();
}

// ---- insertion ----

void VocabTree::Tree_Insert(TVtreeCursor& cursor, std::int32_t data_ref, std::int32_t field, std::string& key) {
  two_n_ = cursor.two_n;
  // The caller's own string is cut, so it gets the key back as stored.
  if (static_cast<int>(key.size()) > cursor.max_key) key.resize(static_cast<std::size_t>(cursor.max_key));
  // After an insertion this means that the key was new: Search clears it when it meets the key.
  tree_found = true;
  root_locked_ = false;
  bool grow = false;
  Item up;
  Search(cursor, cursor.root, TreeItem{0, data_ref, field, key}, grow, up, 1);
  // cursor.root still names the locked block here, because a new root is set only further down.
  if (root_locked_) blocks_.Unlock_Block(cursor.root);
  if (grow && !report_.Aborted()) {
    blocks_.Increment_Tree_Change_Count(cursor.tree);
    // The old root becomes the leftmost child of a new root that holds the one item passed up. In
    // an empty tree the old root is 0, so the new page is simply a leaf with the first key.
    const std::int32_t old_root = cursor.root;
    const std::int32_t root = New_Tree_Page(cursor);
    if (root != 0) {
      cursor.root = root;
      blocks_.Lock_Block(root);
      StoreRoot(cursor, root);
      Page page;
      page.block = root;
      page.leftmost = old_root;
      page.items.push_back(up);
      StorePage(page);
      blocks_.Flush_Block(root);
      blocks_.Unlock_Block(root);
    }
  }
  cursor.depth = 0;
  if (tree_found && !report_.Aborted()) blocks_.Set_Tree_Entry_Count(cursor.tree, blocks_.Tree_Entry_Count(cursor.tree) + 1);
}

void VocabTree::Search(TVtreeCursor& cursor, std::int32_t a, const TreeItem& given, bool& grow, Item& up, int level) {
  if (a == 0) {
    // Falling off a leaf means that the key is absent. The new item is passed up as if a page
    // below had split, so Insert_Into_Page serves leaves and upper pages alike. A new key stores
    // its field less 1.
    grow = true;
    up = MakeItem(TreeItem{0, given.data_ref, given.field - 1, given.key});
    return;
  }
  // A damaged reference can lead back to a page above, and the depth limit ends such a loop.
  if (level > kMaxTreeDepth) {
    report_.Post(err::kInternal, "HwVtree-11");
    return;
  }
  // The descent reads each page in place: only a page that changes is built.
  const std::optional<PageView> view = ViewPage(a);
  if (!view) return;
  const Bisection b = Search_Page(*view, given.key);
  if (b.found) {
    if (Update_In_Place(*view, b.found, given)) {
      tree_found = false;
      grow = false;
      return;
    }
    std::optional<Page> page = LoadPage(a);
    if (!page) return;
    tree_found = false;
    Item& item = page->items[static_cast<std::size_t>(b.found - 1)];
    const std::int32_t old_field = item.field;
    item.data_ref = given.data_ref;
    item.field += given.field;
    // A nonzero field keeps its kind even if the sum becomes 0. A kind 1 item with field 0 that
    // gains 4 becomes kind 2 and grows by 4 bytes.
    if (old_field == 0) item.kind = KindFor(item);  // re-stored: its kind may change
    StorePage(*page);
    grow = false;
    return;
  }
  Search(cursor, ChildOf(*view, b.right), given, grow, up, level + 1);
  // The item goes in as a copy, since up is also where a split puts the next item to pass on.
  if (grow && !report_.Aborted()) Insert_Into_Page(cursor, a, b.right, up, grow, up);
}

// Returns the offset past the last item when the items lie back to back in key order and fill the
// page exactly, otherwise 0. One 14-byte item ends at offset 15, which fits a page of 126 + 15 - 1
// = 140 bytes.
int VocabTree::Laid_Out_End(const PageView& view) {
  int end = 1;
  for (int i = 1; i <= view.count; ++i) {
    if (Load<std::int16_t>(view.data + 4 + 2 * i) != end) return 0;
    end += ItemSize(Item_Bytes(view, i)[0], Item_Key(view, i).size());
  }
  return kPageHeaderBytes + end - 1 == view.length ? end : 0;
}

bool VocabTree::Update_In_Place(const PageView& view, int i, const TreeItem& given) {
  const std::uint8_t* item = Item_Bytes(view, i);
  const int kind = item[0];
  if (kind < 2) return false;
  // The field is the last reference of the item, with the data reference in the 4 bytes before it.
  const int field_at = static_cast<int>(item - view.data) + 1 + 4 * (kind - 1);
  // A field of 0 may change the item's kind, and so its size.
  if (Load<std::int32_t>(view.data + field_at) == 0 || Laid_Out_End(view) == 0) return false;
  std::uint8_t* p = blocks_.Resize_Block(view.block, static_cast<std::int16_t>(view.length));  // the view ends here
  // True here means only that the caller must not go on to rebuild the page.
  if (!p) return true;
  Store<std::int32_t>(p + field_at - 4, given.data_ref);
  Store<std::int32_t>(p + field_at, Load<std::int32_t>(p + field_at) + given.field);
  return true;
}

bool VocabTree::Insert_In_Place(std::int32_t a, int r, const Item& v) {
  const std::optional<PageView> view = ViewPage(a);
  if (!view || view->count >= two_n_) return false;
  const int end = Laid_Out_End(*view);  // the offset past the last item
  if (end == 0) return false;
  // Item r + 1 has its slot at 4 + 2 * (r + 1), which is 6 + 2 * r. After the last item, the new
  // one goes at the end.
  const int at = r == view->count ? end : Load<std::int16_t>(view->data + 6 + 2 * r);  // where item r + 1 starts
  const int size = ItemSize(v.kind, v.key.size());
  const int length = view->length + size;
  const int count = view->count;
  if (length > kMaxBlockLength) return false;
  std::uint8_t* p = blocks_.Resize_Block(a, static_cast<std::int16_t>(length));  // the view ends here
  if (!p) return true;
  std::memmove(p + 125 + at + size, p + 125 + at, static_cast<std::size_t>(end - at));
  // Slots move up by one from the last down, so none is overwritten before it is read. With
  // 10-byte items at 1, 11 and 21, a 10-byte item put in after the first sits at 11, and the table
  // becomes 1, 11, 21, 31.
  for (int i = count; i > r; --i)
    Store<std::int16_t>(p + 6 + 2 * i, static_cast<std::int16_t>(Load<std::int16_t>(p + 4 + 2 * i) + size));
  Store<std::int16_t>(p + 6 + 2 * r, static_cast<std::int16_t>(at));
  Store<std::int16_t>(p, static_cast<std::int16_t>(count + 1));
  Write_Item(p + 125 + at, v);
  return true;
}

void VocabTree::Insert_Into_Page(TVtreeCursor& cursor, std::int32_t a, int r, Item v, bool& grow, Item& up) {
  if (Insert_In_Place(a, r, v)) {
    grow = false;
    if (root_locked_) blocks_.Flush_Block(a);
    return;
  }
  std::optional<Page> page = LoadPage(a);
  if (!page) return;
  auto& items = page->items;
  const int n = cursor.n;
  // A page with room gets here when the change in place was refused, for example because its items
  // are not laid out back to back. Storing it again puts them in order.
  if (static_cast<int>(items.size()) < cursor.two_n) {
    items.insert(items.begin() + r, std::move(v));
    StorePage(*page);
    grow = false;
    if (root_locked_) blocks_.Flush_Block(a);
    return;
  }
  LockRootForShapeChange(cursor);
  Page sibling;
  sibling.block = New_Tree_Page(cursor);
  if (sibling.block == 0) return;
  Item u;
  // A full page and the new item make 2n + 1 items: n stay, the middle one goes up and n move to
  // the sibling. If r is n, the new item is the middle one. With n = 3 and r = 1, the third item
  // goes up and the new one becomes second on the left.
  if (r <= n) {
    if (r == n) {
      u = std::move(v);
    } else {
      u = items[static_cast<std::size_t>(n - 1)];
      items.erase(items.begin() + (n - 1));
      items.insert(items.begin() + r, std::move(v));
    }
    sibling.items.assign(items.begin() + n, items.end());
  } else {
    // The new item belongs to the sibling, k - 1 items after its start. With n = 3 and r = 5, the
    // fourth item goes up and the sibling gets the fifth, the new one and the sixth.
    const int k = r - n;
    u = items[static_cast<std::size_t>(n)];
    sibling.items.assign(items.begin() + n + 1, items.begin() + n + k);
    sibling.items.push_back(std::move(v));
    sibling.items.insert(sibling.items.end(), items.begin() + n + k, items.end());
  }
  items.resize(static_cast<std::size_t>(n));
  // The subtree right of the middle item holds the smallest keys of the right half, so it becomes
  // the sibling's leftmost child, and the middle item now points to the sibling.
  sibling.leftmost = u.page_ref;
  u.page_ref = sibling.block;
  u.kind = KindFor(u);
  StorePage(*page);
  StorePage(sibling);
  // The sibling is flushed before page a, so the moved items are in the one before the other is
  // flushed without them.
  blocks_.Flush_Block(sibling.block);
  if (root_locked_) blocks_.Flush_Block(a);
  up = std::move(u);
  grow = true;
}

// ---- deletion ----

void VocabTree::Tree_Delete(TVtreeCursor& cursor, const std::string& key) {
  // The key is compared as given, without the cut that Tree_Insert makes. tree_found stays true
  // unless Delete runs past a leaf without meeting the key.
  two_n_ = cursor.two_n;
  tree_found = true;
  root_locked_ = false;
  bool shrink = false;
  Delete(cursor, cursor.root, key, shrink, 1);
  if (root_locked_) blocks_.Unlock_Block(cursor.root);
  if (shrink && cursor.root != 0 && !report_.Aborted()) {
    std::optional<Page> root = LoadPage(cursor.root);
    // The root may fall below n items, but when it has none left its leftmost child takes over. If
    // that is 0, the last key is gone and the tree is empty.
    if (root && root->items.empty()) {
      blocks_.Increment_Tree_Change_Count(cursor.tree);
      const std::int32_t old_root = cursor.root;
      const std::int32_t new_root = root->leftmost;
      if (new_root != 0) blocks_.Lock_Block(new_root);
      blocks_.Free_Block(old_root);
      StoreRoot(cursor, new_root);
      if (new_root != 0) blocks_.Unlock_Block(new_root);
    }
  }
  cursor.depth = 0;
  if (tree_found && !report_.Aborted()) blocks_.Set_Tree_Entry_Count(cursor.tree, blocks_.Tree_Entry_Count(cursor.tree) - 1);
}

void VocabTree::Delete(TVtreeCursor& cursor, std::int32_t a, const std::string& key, bool& shrink, int level) {
  if (a == 0) {
    tree_found = false;
    shrink = false;
    return;
  }
  if (level > kMaxTreeDepth) {
    report_.Post(err::kInternal, "HwVtree-11");
    return;
  }
  std::optional<Page> page = LoadPage(a);
  if (!page) return;
  const Bisection b = Search_Page(*page, key);
  // For a found item k, right is k - 1, so q is the subtree on its left, where the item's
  // predecessor lies. Without a match, q is the subtree that could hold the key.
  const std::int32_t q = ChildOf(*page, b.right);
  if (!b.found) {
    Delete(cursor, q, key, shrink, level + 1);
  } else if (q == 0) {
    // The leaf only reports that it is too small. The call above repairs it, since that needs the
    // parent and a neighbour.
    shrink = static_cast<int>(page->items.size()) - 1 < cursor.n;
    page->items.erase(page->items.begin() + (b.found - 1));
    StorePage(*page);
    return;
  } else {
    Del(cursor, q, a, b.found, shrink, level + 1);
  }
  if (shrink && !report_.Aborted()) Underflow(cursor, a, q, b.right, shrink);
}

// Replaces item k of page a by its in-order predecessor from subtree p.
void VocabTree::Del(TVtreeCursor& cursor, std::int32_t p, std::int32_t a, int k, bool& shrink, int level) {
  if (level > kMaxTreeDepth) {
    report_.Post(err::kInternal, "HwVtree-11");
    return;
  }
  std::optional<Page> page = LoadPage(p);
  if (!page) return;
  const int m = static_cast<int>(page->items.size());
  if (m == 0) {
    report_.Post(err::kCorrupt, "(1)");
    return;
  }
  // The predecessor is the last item of the rightmost leaf, so the path follows the last item's
  // child. On the way back each page on it is repaired as child m of its parent.
  const std::int32_t q = page->items.back().page_ref;
  if (q != 0) {
    Del(cursor, q, a, k, shrink, level + 1);
    if (shrink && !report_.Aborted()) Underflow(cursor, p, q, m, shrink);
    return;
  }
  std::optional<Page> upper = LoadPage(a);
  if (!upper) return;
  if (k > static_cast<int>(upper->items.size())) {
    report_.Post(err::kCorrupt, "(1)");
    return;
  }
  TreeItem moved = page->items.back();
  // The moved item takes over the child of the item it replaces, so the subtree on that side stays
  // attached. MakeItem then turns the leaf's kind 1 or 2 into kind 3.
  moved.page_ref = upper->items[static_cast<std::size_t>(k - 1)].page_ref;
  upper->items[static_cast<std::size_t>(k - 1)] = MakeItem(moved);
  StorePage(*upper);
  page = LoadPage(p);
  if (!page) return;
  page->items.pop_back();
  StorePage(*page);
  shrink = m - 1 < cursor.n;
}

// Page a is child s of page c and has one item too few. It shares with the neighbour on its right
// or, as the last child, with the one on its left, and merges when that neighbour has no item to
// spare. shrink then tells whether c has become too small in turn.
void VocabTree::Underflow(TVtreeCursor& cursor, std::int32_t c, std::int32_t a, int s, bool& shrink) {
  std::optional<Page> parent = LoadPage(c);
  if (!parent) return;
  std::optional<Page> page_a = LoadPage(a);
  if (!page_a) return;
  const int n = cursor.n;
  auto& pc = parent->items;
  auto& pa = page_a->items;
  const int count_c = static_cast<int>(pc.size());
  if (s > count_c || s < 0) {
    report_.Post(err::kCorrupt, "(1)");
    return;
  }
  if (s < count_c) {
    const std::int32_t b_block = pc[static_cast<std::size_t>(s)].page_ref;
    std::optional<Page> page_b = LoadPage(b_block);
    if (!page_b) return;
    auto& pb = page_b->items;
    const int mb = static_cast<int>(pb.size());
    // k items leave b: k - 1 go to a, behind the parent's item, and one goes up to replace that
    // item. With n = 3 and 6 items in b, k is 2 and both pages end with 4. With 3 items, k is 0
    // and the pages merge.
    const int k = (mb - n + 1) / 2;
    TreeItem down = pc[static_cast<std::size_t>(s)];
    // The parent's item comes down between the two pages, so b's leftmost subtree becomes its
    // child.
    down.page_ref = page_b->leftmost;
    pa.push_back(MakeItem(down));
    if (k > 0) {
      pa.insert(pa.end(), pb.begin(), pb.begin() + (k - 1));
      TreeItem lifted = pb[static_cast<std::size_t>(k - 1)];
      page_b->leftmost = lifted.page_ref;
      lifted.page_ref = b_block;
      pc[static_cast<std::size_t>(s)] = MakeItem(lifted);
      pb.erase(pb.begin(), pb.begin() + k);
      StorePage(*page_a);
      StorePage(*page_b);
      StorePage(*parent);
      shrink = false;
    } else {
      LockRootForShapeChange(cursor);
      // The merged page holds n - 1 + 1 + n = 2n items, exactly a full page.
      pa.insert(pa.end(), pb.begin(), pb.end());
      pc.erase(pc.begin() + s);
      StorePage(*page_a);
      StorePage(*parent);
      blocks_.Free_Block(b_block);
      shrink = static_cast<int>(pc.size()) < n;
    }
    return;
  }
  const std::int32_t b_block = s == 1 ? parent->leftmost : pc[static_cast<std::size_t>(s - 2)].page_ref;
  std::optional<Page> page_b = LoadPage(b_block);
  if (!page_b) return;
  auto& pb = page_b->items;
  const int mb = static_cast<int>(pb.size()) + 1;
  // mb is one more than b's item count. With n = 3 and 6 items in b, k is 2: the sixth item and
  // the parent's item go to the front of a, the fifth goes up and b keeps 4.
  const int k = (mb - n) / 2;
  TreeItem down = pc[static_cast<std::size_t>(s - 1)];
  down.page_ref = page_a->leftmost;
  if (k > 0) {
    std::vector<Item> front(pb.begin() + (mb - k), pb.end());  // items mb-k+1 .. mb-1 of b
    front.push_back(MakeItem(down));
    pa.insert(pa.begin(), front.begin(), front.end());
    TreeItem lifted = pb[static_cast<std::size_t>(mb - k - 1)];
    page_a->leftmost = lifted.page_ref;
    lifted.page_ref = a;
    pc[static_cast<std::size_t>(s - 1)] = MakeItem(lifted);
    pb.resize(static_cast<std::size_t>(mb - k - 1));
    StorePage(*page_a);
    StorePage(*page_b);
    StorePage(*parent);
    shrink = false;
  } else {
    LockRootForShapeChange(cursor);
    pb.push_back(MakeItem(down));
    pb.insert(pb.end(), pa.begin(), pa.end());
    pc.erase(pc.begin() + (s - 1));
    StorePage(*page_b);
    StorePage(*parent);
    // Here the left neighbour takes the items, so it is page a that is freed.
    blocks_.Free_Block(a);
    shrink = static_cast<int>(pc.size()) < n;
  }
}

// ---- finding and walking ----

bool VocabTree::ChangeCheck(TVtreeCursor& cursor, int& retries) {
  // Returns true once the count seen equals the one in the cursor. Each difference makes a reader
  // wait, read the root again and look once more.
  for (;;) {
    tree_found = false;
    const std::int32_t count = blocks_.Tree_Change_Count(cursor.tree);
    if (report_.Aborted()) return false;
    if (count == cursor.last_change_count) return true;
    cursor.last_change_count = count;
    // An open for update takes the new count as it is, without a wait or a new root.
    if (blocks_.OpenForUpdate()) return true;
    ++retries;
    if (retries > 8) {
      report_.Post(err::kIndexChanging, "");
      blocks_.index_busy = true;
      return false;
    }
    // The waits are 0, 100 and so on up to 700, and a ninth change gives up with the error.
    if (blocks_.delay) blocks_.delay((retries - 1) * 100);
    Refresh_Tree_Root(cursor);
  }
}

// Records the page and item index of each level in cursor.path, so that Tree_Next can go on from
// there. When the key is absent, data_ref and field keep the values the caller gave them.
void VocabTree::Tree_Find(TVtreeCursor& cursor, const std::string& key, std::int32_t& data_ref, std::int32_t& field) {
  two_n_ = cursor.two_n;
  int retries = 0;
  if (!ChangeCheck(cursor, retries)) return;
  cursor.depth = 0;
  std::int32_t page_block = cursor.root;
  while (page_block != 0 && !tree_found) {
    if (++cursor.depth > kMaxTreeDepth) {
      report_.Post(err::kInternal, "HwVtree-11");
      cursor.depth = 0;
      return;
    }
    const std::optional<PageView> page = ViewPage(page_block);
    if (!page) {
      cursor.depth = 0;
      return;
    }
    auto& level = cursor.path[cursor.depth];
    level.block = page_block;
    const Bisection b = Search_Page(*page, key);
    int r = b.right;
    if (b.found) {
      Item item;
      ReadItem(*page, b.found, &item);
      data_ref = item.data_ref;
      field = item.field;
      tree_found = true;
      r = b.found;
    }
    level.index = r;
    page_block = ChildOf(*page, r);
  }
  // An index of 0 means that no item on that page precedes the key, so the cursor climbs to the
  // nearest level that has one. Depth 0 stands for the place before the first key.
  if (!tree_found) {
    while (cursor.depth >= 2 && cursor.path[cursor.depth].index == 0) --cursor.depth;
    if (cursor.depth >= 1 && cursor.path[cursor.depth].index == 0) cursor.depth = 0;
  }
}

// The next key is the first one in the right subtree of the current item or, without such a
// subtree, the next item on this page or on a page above. Depth 0 starts from the root.
std::optional<TreeNextResult> VocabTree::Tree_Next(TVtreeCursor& cursor) {
  two_n_ = cursor.two_n;
  int retries = 0;
  // The current page, read again below for its next item unless the step
  // descends (reading other pages may move it in the pool).
  std::optional<PageView> current;
  for (;;) {
    const int before = retries;
    current.reset();
    if (!ChangeCheck(cursor, retries)) return std::nullopt;
    // The tree changed, so the recorded path may be wrong. Finding the last key given again sets
    // the cursor on it, or just before its place if it was deleted.
    if (retries != before) {
      std::int32_t d = 0, f = 0;
      const std::string resume = cursor.key_buffer;
      Tree_Find(cursor, resume, d, f);
      if (report_.Aborted()) return std::nullopt;
    }
    // Descend from the right subtree of the current item, or from the root.
    std::int32_t next = 0;
    if (cursor.depth == 0) {
      next = cursor.root;
    } else {
      current = ViewPage(cursor.path[cursor.depth].block);
      if (!current) return std::nullopt;
      const int index = cursor.path[cursor.depth].index;
      // An index equal to the count is valid: the cursor is on the last item, which may still have
      // a right subtree.
      if (index > current->count) {
        report_.Post(err::kCorrupt, "(1)");
        return std::nullopt;
      }
      next = ChildOf(*current, index);
    }
    if (next != 0) current.reset();
    while (next != 0) {
      if (++cursor.depth > kMaxTreeDepth) {
        report_.Post(err::kInternal, "HwVtree-11");
        cursor.depth = 0;
        return std::nullopt;
      }
      const std::optional<PageView> page = ViewPage(next);
      if (!page) return std::nullopt;
      cursor.path[cursor.depth] = {next, 0};
      next = page->leftmost;
    }
    // After a retry the count is read once more, and a further change during the descent starts
    // the step over.
    if (retries != before && blocks_.Tree_Change_Count(cursor.tree) != cursor.last_change_count) continue;
    break;
  }
  tree_found = false;
  if (cursor.depth == 0) return std::nullopt;
  for (;;) {
    std::optional<PageView> page;
    if (current && current->block == cursor.path[cursor.depth].block) page = current;
    else page = ViewPage(cursor.path[cursor.depth].block);
    current.reset();
    if (!page) return std::nullopt;
    auto& level = cursor.path[cursor.depth];
    const int count = page->count;
    // The page is used up, so the walk goes on with the item of the parent that follows this
    // subtree.
    if (level.index >= count && cursor.depth > 1) {
      --cursor.depth;
      continue;
    }
    if (level.index >= count) {
      // The end sets the cursor back to its start, so another call would begin again with the
      // first key.
      cursor.depth = 0;
      return std::nullopt;
    }
    ++level.index;
    Item item;
    ReadItem(*page, level.index, &item);
    cursor.key_buffer = item.key;
    tree_found = true;
    return TreeNextResult{item.key, item.data_ref, item.field};
  }
}

// Visits all keys in order on copied pages, without using the cursor's path. It checks for changes
// only at the start. False means an error, while a visit that asks to stop still gives true.
bool VocabTree::Tree_Walk(TVtreeCursor& cursor, const std::function<bool(const TreeNextResult&)>& visit) {
  two_n_ = cursor.two_n;
  int retries = 0;
  if (!ChangeCheck(cursor, retries)) return false;
  struct Level {
    Page page;
    std::size_t visited = 0;  // items of the page given so far
  };
  std::vector<Level> path;
  // The pages from `block` down its leftmost children.
  const auto descend = [&](std::int32_t block) {
    while (block != 0) {
      if (static_cast<int>(path.size()) >= kMaxTreeDepth) {
        report_.Post(err::kInternal, "HwVtree-11");
        return false;
      }
      std::optional<Page> page = LoadPage(block);
      if (!page) return false;
      block = page->leftmost;
      path.push_back({std::move(*page), 0});
    }
    return true;
  };
  if (!descend(cursor.root)) return false;
  while (!path.empty()) {
    Level& level = path.back();
    if (level.visited >= level.page.items.size()) {
      path.pop_back();
      continue;
    }
    const Item& item = level.page.items[level.visited++];
    const std::int32_t right = item.page_ref;
    if (!visit(TreeNextResult{item.key, item.data_ref, item.field})) return true;
    // descend can move the storage of path, so level and item must not be used after it.
    if (!descend(right)) return false;
  }
  return true;
}

std::optional<TreeNextResult> VocabTree::Tree_Find_Or_Next(TVtreeCursor& cursor, const std::string& key) {
  std::int32_t data_ref = 0, field = 0;
  Tree_Find(cursor, key, data_ref, field);
  // On a match the cursor stands on the key itself. Otherwise it stands just before the place of
  // the key, and Tree_Next gives the first larger one.
  if (tree_found) return TreeNextResult{key, data_ref, field};
  if (report_.Aborted()) return std::nullopt;
  return Tree_Next(cursor);
}

std::vector<std::string> VocabTree::Dump_Tree_Page(std::int32_t block) {
  // A block number does not tell which tree it belongs to, so the largest page fill is allowed.
  two_n_ = 60;
  std::vector<std::string> lines;
  const BlockRef ref = blocks_.Get_Block(block);
  if (!ref.data) return lines;
  std::optional<Page> page = LoadPage(block);
  if (!page) return lines;
  lines.push_back("Page " + std::to_string(block));
  lines.push_back("     Items on page = " + std::to_string(page->items.size()));
  lines.push_back("     Backwards Ref = " + std::to_string(page->leftmost));
  // LoadPage has used the block since ref was taken, so the buffer is asked for again before its
  // offsets are read.
  const BlockRef again = blocks_.Get_Block(block);
  lines.push_back("     Size of Page  = " + std::to_string(again.length));
  int offset = 1;
  for (std::size_t i = 0; i < page->items.size(); ++i) {
    const Item& item = page->items[i];
    std::int16_t stored = 0;
    std::memcpy(&stored, again.data + 6 + 2 * i, 2);
    offset = stored;
    lines.push_back("     Item " + std::to_string(i + 1) + " Offset= " + std::to_string(offset) + "  " +
                    "Pageref=" + std::to_string(item.page_ref) + " Dataref=" + std::to_string(item.data_ref) +
                    " Field=" + std::to_string(item.field) + " Key=\"" + item.key + "\"");
  }
  return lines;
}

}  // namespace brev::engine
