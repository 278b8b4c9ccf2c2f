// The result stores of agents (binary, little-endian: an int16 item count,
// then per item a name length byte, the name, a uint16 hit count, an int32
// document number and the hits as uint16 paragraph and word), their names,
// the list of names marked for deletion, and an agent's activation.
//
// A store is a plain file name inside the store folder; reads are bounded by
// 4,000 items and 10,000 hits an item, and a short file ends the read.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/stores/agents.h"

namespace brev::engine {
namespace {

// With no folder set through code 109, the stores go under the engine's data folder, while the
// agents' settings then live in the registry.
std::string Store_Folder() {
  const std::string& folder = Agents().folder;
  return folder.empty() ? Engine_Data_Folder() + "TARQ Agent\\" : folder;
}

// Walks through a byte string with a moving offset. It holds only a reference, so the bytes must
// outlive it. A read that does not fit returns false and changes neither the offset nor the
// target.
class Store_Reader {
 public:
  explicit Store_Reader(const std::string& bytes) : bytes_(bytes) {}
  template <class T>
  bool Read(T& value) {
    if (at_ + sizeof(T) > bytes_.size()) return false;
    // Copied rather than cast, because a name of odd length leaves the following numbers
    // unaligned. The bytes are taken in the host's order, so the format relies on a little-endian
    // host.
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Read_Text(std::size_t length, std::string& text) {
    if (at_ + length > bytes_.size()) return false;
    text.assign(bytes_, at_, length);
    at_ += length;
    return true;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

template <class T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The catalogue number of a stored item now: its number when the record
// there still has its name, else the number found by name.
std::int32_t Current_Document_Number(std::int32_t number, const std::string& name) {
  if (number >= 1) {
    TDocumentRecord record{};
    Read_Document_Record(record, number);
    if (Record_Name(record) == name) return number;
  }
  // A result of 0 means that no document has this name; Activate_Agent then drops the item.
  return Find_Document_By_Name(name);
}

}  // namespace

// An empty result stands for a number out of range or a store name that is not a bare file name.
// Loading, saving and sizing each check for it and do nothing.
std::string Agent_Store_Path(std::int32_t n) {
  const Agent_Table& table = Agents();
  if (n < 1 || static_cast<std::size_t>(n) > table.agents.size()) return {};
  const std::string store = Trim_Blanks(AGENT_TEXT(table.agents[static_cast<std::size_t>(n - 1)], store));
  if (!Is_Bare_Name(store)) return {};  // the agent file may be anyone's: its stores stay in their folder
  return Store_Folder() + store;
}

std::int16_t Agent_Store_Size(std::int32_t n) {
  const std::string path = Agent_Store_Path(n);
  std::string bytes;
  std::int16_t count = 0;
  if (path.empty() || !Read_File_Contents(path, bytes)) return 0;
  // A file too short for the count leaves it at 0, so a newly reserved, empty store reports no
  // items.
  Store_Reader(bytes).Read(count);
  return count;
}

// Tries AGENT.AAA to AGENT.AZZ, 26 x 26 = 676 names, and takes the first whose file can be
// created. The empty file stays behind and keeps the name reserved. An empty result means no
// folder or no free name.
std::string New_Agent_Store_Name() {
  std::string folder = Store_Folder();
  if (!Ensure_Directory_Path(folder)) return {};
  for (char second = 'A'; second <= 'Z'; ++second) {
    for (char third = 'A'; third <= 'Z'; ++third) {
      const std::string name = std::string("AGENT.A") + second + third;
      const std::string path = Host_Path(folder + name);
      const int fd = Create_New_File(path, O_WRONLY);
      if (fd >= 0) {
        ::close(fd);
        return name;
      }
    }
  }
  return {};
}

// Returns the items read whole up to the first short read; an item cut off in its name, numbers or
// hits is left out. A negative count gives no items, as the loop never starts.
std::vector<Agent_Store_Item> Load_Agent_Store(const std::string& path) {
  std::vector<Agent_Store_Item> items;
  std::string bytes;
  if (path.empty() || !Read_File_Contents(path, bytes)) return items;
  Store_Reader reader(bytes);
  std::int16_t count = 0;
  if (!reader.Read(count)) return items;
  for (std::int32_t k = 0; k < std::min<std::int32_t>(count, kMaxStoreItems); ++k) {
    Agent_Store_Item item;
    std::uint8_t length = 0;
    if (!reader.Read(length) || !reader.Read_Text(length, item.name) || !reader.Read(item.hit_count) ||
        !reader.Read(item.document))
      break;
    const std::size_t hits = std::min<std::size_t>(item.hit_count, kMaxStoreHits);
    bool whole = true;
    for (std::size_t h = 0; h < hits && whole; ++h) {
      std::uint16_t paragraph = 0, word = 0;
      whole = reader.Read(paragraph) && reader.Read(word);
      if (whole) item.hits.emplace_back(paragraph, word);
    }
    if (!whole) break;
    // Set from the hits really held, so that the count and the list agree after the limit has been
    // applied.
    item.hit_count = static_cast<std::uint16_t>(item.hits.size());
    items.push_back(std::move(item));
  }
  return items;
}

// Writes the items not marked for deletion, which makes a save the moment when marks take effect
// on the file. An item named "A.TXT" with two hits takes 1 + 5 + 2 + 4 + 8 = 20 bytes after the
// two-byte count.
bool Save_Agent_Store(const std::string& path, const std::vector<Agent_Store_Item>& items) {
  if (path.empty()) return false;
  std::string out;
  // Holds the place of the count, which is known only after the marked items have been skipped,
  // and is filled in at the end.
  Put<std::int16_t>(out, 0);
  std::int16_t written = 0;
  for (const Agent_Store_Item& item : items) {
    if (Find_Store_Deletion(item.name)) continue;
    // The length is stored in one byte, so longer names are cut to 255.
    const std::string name = item.name.substr(0, 255);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(name.size()));
    out += name;
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(item.hits.size()));
    Put<std::int32_t>(out, item.document);
    for (const auto& [paragraph, word] : item.hits) {
      Put(out, paragraph);
      Put(out, word);
    }
    ++written;
  }
  std::memcpy(out.data(), &written, sizeof written);
  return Replace_File_Contents(path, out);
}

// Items are matched by exact name, and a match gets the document's present number and hits in
// place of the old ones. When the store is full a new name is dropped, but items already there are
// still updated.
void Add_Found_Document_To_Agent_Store(std::vector<Agent_Store_Item>& items, std::int32_t found) {
  const Found_Document_Entry entry = Get_Found_Document_Entry(found, true);
  auto it = std::find_if(items.begin(), items.end(), [&](const Agent_Store_Item& i) { return i.name == entry.name; });
  if (it == items.end()) {
    if (items.size() >= kMaxStoreItems) return;
    items.push_back(Agent_Store_Item{entry.name, 0, 0, {}});
    // Taken afresh because push_back may have moved the vector's elements.
    it = items.end() - 1;
  }
  it->document = entry.document_number;
  it->hits.clear();
  const Rlist& result = Find().current_result;
  // The range includes its last reference. It is also held to the live result and to the hit
  // limit, which keeps the count within its 16 bits.
  for (std::int32_t r = entry.first_reference; r <= entry.last_reference && r <= result.Live_Count() &&
                                               it->hits.size() < kMaxStoreHits; ++r) {
    const Hit_Reference& reference = result.At(r);
    if (reference.document == entry.document_number) it->hits.emplace_back(reference.paragraph, reference.word);
  }
  it->hit_count = static_cast<std::uint16_t>(it->hits.size());
}

// Mode 1 marks a name and other modes take the mark away. Repeating either changes nothing. Names
// are kept in upper case, so Find_Store_Deletion ignores case. The store file itself is not
// touched here.
void Update_Store_Deletion_List(const std::string& name, std::int16_t mode) {
  std::vector<std::string>& list = Agents().deletions;
  const std::string key = Upper_Case_String(name);
  const auto it = std::find(list.begin(), list.end(), key);
  if (mode == 1) {
    if (it == list.end() && list.size() < kMaxStoreItems) list.push_back(key);
  } else if (it != list.end()) {
    list.erase(it);
  }
}

bool Find_Store_Deletion(const std::string& name) {
  const std::vector<std::string>& list = Agents().deletions;
  return std::find(list.begin(), list.end(), Upper_Case_String(name)) != list.end();
}

void Free_Store_Deletion_List() { Agents().deletions.clear(); }

// Turns an agent's stored hits into the current find result and sets its new-items counter to 0.
// Returns 1 when stored documents no longer exist and were dropped, else 0; a mere renumbering is
// saved but not reported.
std::int16_t Activate_Agent(std::int32_t n) {
  Agent_Table& table = Agents();
  // Marks apply by name to whichever store is saved next, so marks left from another agent would
  // remove items from this one.
  table.deletions.clear();
  const std::string path = Agent_Store_Path(n);
  std::vector<Agent_Store_Item> items = Load_Agent_Store(path);
  std::int16_t result = 0;
  bool changed = false;
  if (!Aborted()) {
    Rlist& list = Find().current_result;
    list.Init_Rlist();
    // Newest first: the list runs in descending order.
    std::vector<Hit_Reference> references;
    // Walks from the back so that erasing item k does not shift those still to be visited; three
    // items are visited as 2, 1, 0.
    for (std::size_t k = items.size(); k-- > 0;) {
      Agent_Store_Item& item = items[k];
      const std::int32_t d = Current_Document_Number(item.document, item.name);
      if (d == 0) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
        result = 1;
        changed = true;
        continue;
      }
      if (d != item.document) {
        item.document = d;
        changed = true;
      }
      for (const auto& [paragraph, word] : item.hits) references.push_back(Hit_Reference{d, paragraph, word});
    }
    // Sorted only now, since document numbers may have changed above and the stored order need not
    // match the new ones.
    std::sort(references.begin(), references.end(),
              [](const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; });
    for (const Hit_Reference& reference : references) list.Push(reference);
    Present_Stored_Result();
  }
  if (changed) Save_Agent_Store(path, items);
  Reset_Agent_New(n);
  return result;
}

}  // namespace brev::engine
