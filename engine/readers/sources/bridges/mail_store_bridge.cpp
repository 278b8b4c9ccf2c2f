// The mail-store bridge over Maildir folders. TARQ.MAL names the stores,
// one line each: "STORE <name> = <folder>" (other lines are skipped). A
// store's folders are its INBOX (the Maildir itself) and its Maildir++
// sub-folders (".Name"), each given as store, 0xB6, folder.
//
// Items are named "INET: " + subject + four blanks + "[" + key + "]". A
// message's key is "store/folder/unique name/"; an attachment's key is its
// message's key, "-" and its number (from 1), and its name carries the file
// name in parentheses before the key. emGet serves the message file's bytes;
// emOpenAttach saves an attachment's decoded content to an exclusively
// created temporary file dated like its message.
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge_files.h"
#include "codepage/codepage.h"
#include "engine/readers/sources/mail_store_calls.h"
#include "paths/paths.h"

namespace {
namespace fs = std::filesystem;
using brev::bridges::Dos_Time;
using brev::bridges::Prefixed_Text;
using brev::bridges::Put_Prefixed;
using brev::engine::ext::Reader_Position;

constexpr char kPrefix[] = "INET: ";
// Is_Plain_Name refuses this character, so the first one in a folder's full name ends the store's
// name.
constexpr char kStoreEnd = '\xB6';
// Names are handed out behind a single length byte, which can count no further.
constexpr std::size_t kNameLimit = 255;
// 64 << 20 is 67,108,864 bytes, so the size that emOpen reports fits in 32 bits.
constexpr std::uintmax_t kMessageLimit = 64u << 20;  // larger files are not served

struct Store {
  std::string name;
  fs::path root;
};

struct Listed {
  std::string name;
  std::int32_t time_stamp = 0;
  std::int32_t size = 0;
  bool attachment = false;
};

// emReadIni fills the stores, emGetFirstFolder builds `folders` from them, and emGetFirstHeader
// builds `listed` for one folder. The two lists are snapshots that the "next" calls step through.
std::vector<Store> stores;
std::vector<std::string> folders;
std::size_t next_folder = 0;
std::vector<Listed> listed;
std::size_t next_listed = 0;
// The bytes emGet serves, filled by emOpen. It is separate from the lists, so opening a message
// does not disturb a listing.
std::string open_message;

// Drops one GObject reference at the end of the scope. Copying is disabled because two owners
// would drop the same reference twice.
template <class T>
struct Owned {
  T* object;
  explicit Owned(T* o) : object(o) {}
  ~Owned() {
    if (object != nullptr) g_object_unref(object);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

// A store's or key part's name: printable, none of the characters the
// names' brackets and separators use.
bool Is_Plain_Name(const std::string& text) {
  // Three parts of 100 bytes with their slashes make a key of 303 bytes, more than a name can
  // hold; Item_Name deals with that case.
  return !text.empty() && text.size() <= 100 && std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u != 0x7F && c != '/' && c != '\\' && c != '[' && c != ']' && c != kStoreEnd;
  });
}

// Texts shown inside names: one line, no brackets that would end the name.
std::string Shown(const char* utf8, std::size_t limit) {
  std::string text = utf8 != nullptr ? brev::codepage::Utf8ToCp1252(utf8) : std::string();
  // Characters are replaced one for one, so the length stays the same: "Re: [a/b]" becomes "Re:
  // _a_b_". The brackets of the key and the parentheses around a file name then stay the only ones
  // in the item's name.
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
    if (c == '[' || c == ']' || c == '(' || c == ')' || c == '/' || c == '\\') c = '_';
  }
  return Trimmed(text).substr(0, limit);
}

void Start_GMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// The parser holds its own reference to the stream, so both can be released on return. The message
// belongs to the caller, who must unref it; null means the file could not be opened or parsed.
GMimeMessage* Parse_Message(const fs::path& file) {
  Start_GMime();
  GMimeStream* stream = g_mime_stream_file_open(file.c_str(), "rb", nullptr);
  if (stream == nullptr) return nullptr;
  Owned<GMimeStream> owned_stream(stream);
  Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
  return g_mime_parser_construct_message(parser.object, nullptr);
}

// Walks the parts depth first. This order gives the attachments their numbers, so listing and
// opening must both use it. An embedded message is neither a multipart nor a part here, so it is
// passed over with whatever it contains.
void Collect_Attachments(GMimeObject* object, std::vector<GMimePart*>& out) {
  if (object == nullptr) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
      Collect_Attachments(g_mime_multipart_get_part(multipart, i), out);
  } else if (GMIME_IS_PART(object)) {
    GMimePart* part = GMIME_PART(object);
    // A part shown inline counts as well when it has a file name.
    if (g_mime_part_is_attachment(part) || g_mime_part_get_filename(part) != nullptr) out.push_back(part);
  }
}

// The pointers are borrowed from the message and hold only as long as it lives.
std::vector<GMimePart*> Attachments_Of(GMimeMessage* message) {
  std::vector<GMimePart*> parts;
  Collect_Attachments(g_mime_message_get_mime_part(message), parts);
  return parts;
}

// The pointer leads into `stores` and is valid until emReadIni or emInit changes them.
const Store* Store_Named(const std::string& name) {
  for (const Store& store : stores)
    if (store.name == name) return &store;
  return nullptr;
}

std::optional<fs::path> Folder_Path(const std::string& store_name, const std::string& folder) {
  const Store* store = Store_Named(store_name);
  // Folder names never start with ".": "." and ".." would leave the store.
  if (store == nullptr || !Is_Plain_Name(folder) || folder[0] == '.') return std::nullopt;
  // With the store at /mail/box, "INBOX" is /mail/box itself and "Work" is /mail/box/.Work.
  if (folder == "INBOX") return store->root;
  return store->root / ("." + folder);
}

// One of the two folders is enough; Message_Files passes over a missing one.
bool Is_Maildir(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder / "cur", error) || fs::is_directory(folder / "new", error);
}

// The unique part of a message file's name (before the ":2," flags).
std::string Unique_Name(const std::string& file_name) { return file_name.substr(0, file_name.find(':')); }

std::vector<fs::path> Message_Files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const char* part : {"new", "cur"}) {
    for (auto it = fs::directory_iterator(folder / part, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      const std::string file_name = it->path().filename().string();
      if (file_name.empty() || file_name[0] == '.' || !it->is_regular_file(error)) continue;
      // Parse_Key refuses such names too, so a listed message can also be opened by its key.
      if (Is_Plain_Name(Unique_Name(file_name))) files.push_back(it->path());
    }
    error.clear();
  }
  // Merges both folders into one order by file name, since a directory gives its entries in no
  // fixed order.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

// The item name for a key and a shown part, the subject cut so that the
// name fits 255 characters; empty when even the key does not fit.
std::string Item_Name(const std::string& subject, const std::string& shown_after, const std::string& key) {
  const std::string tail = shown_after + "    [" + key + "]";
  // The subject gives way, because cutting the end would lose the key that Parse_Key needs. The
  // key "Home/INBOX/17.a/" has 16 characters, so the tail has 22; with the 6 of the prefix that
  // makes 28, and 227 are left for the subject.
  const std::size_t fixed = std::strlen(kPrefix) + tail.size();
  if (fixed > kNameLimit) return {};
  return kPrefix + subject.substr(0, kNameLimit - fixed) + tail;
}

void List_Message(const std::string& folder_key, const fs::path& file) {
  GMimeMessage* message = Parse_Message(file);
  if (message == nullptr) return;
  Owned<GMimeMessage> owned(message);
  // The flags are left out of the key, so it still names the message after its flags change or it
  // moves from "new" to "cur".
  const std::string key = folder_key + Unique_Name(file.filename().string()) + "/";
  const std::string subject = Shown(g_mime_message_get_subject(message), 200);
  const std::int32_t time_stamp = Dos_Time(file);
  std::error_code error;
  // Sizes beyond 32 bits are given as INT32_MAX; when the size cannot be read, the entry below
  // gets 0.
  const auto size = static_cast<std::int32_t>(std::min<std::uintmax_t>(fs::file_size(file, error), INT32_MAX));
  const std::string name = Item_Name(subject, "", key);
  // The attachments' keys are longer still, so none of them could fit either.
  if (name.empty()) return;
  listed.push_back({name, time_stamp, error ? 0 : size, false});
  int number = 0;
  for (GMimePart* part : Attachments_Of(message)) {
    // Counted before the name is checked, so an attachment left out for its long name still uses
    // up its number and the later ones keep matching emOpenAttach.
    ++number;
    const std::string file_name = Shown(g_mime_part_get_filename(part), 100);
    const std::string attachment =
        Item_Name(subject, " (" + (file_name.empty() ? "attachment" : file_name) + ")", key + "-" + std::to_string(number));
    if (!attachment.empty()) listed.push_back({attachment, time_stamp, 0, true});
  }
}

std::int32_t Give_Listed(std::uint8_t* item, std::int32_t size, std::int32_t* time_stamp, std::int32_t* item_size,
                         std::uint8_t* attachment) {
  // 0 means the list is at its end and leaves the outputs untouched; -1 means an entry was given.
  if (next_listed >= listed.size()) return 0;
  const Listed& entry = listed[next_listed++];
  Put_Prefixed(entry.name, item, size);
  *time_stamp = entry.time_stamp;
  *item_size = entry.size;
  *attachment = entry.attachment ? 1 : 0;
  return -1;
}

std::int32_t Give_Folder(std::uint8_t* folder, std::int32_t size) {
  if (next_folder >= folders.size()) return 0;
  Put_Prefixed(folders[next_folder++], folder, size);
  return -1;
}

struct Key {
  fs::path message;
  int attachment = 0;  // 0: the message itself
};

// The message file (and attachment number) an item's key names; nothing
// for a key that names no file of a known store.
std::optional<Key> Parse_Key(const std::string& item) {
  // The last brackets in the name enclose the key, as Item_Name puts it at the end.
  const std::size_t open = item.rfind('['), close = item.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  std::string key = item.substr(open + 1, close - open - 1);
  Key parsed;
  // A dash right after a slash starts an attachment number: "Home/INBOX/17.a/-2" gives attachment
  // 2 and leaves "Home/INBOX/17.a/" as the message's key. In "Home/INBOX/17.a-b/" the dash follows
  // a letter and belongs to the unique name.
  if (const std::size_t dash = key.rfind('-'); dash != std::string::npos && dash > 0 && key[dash - 1] == '/') {
    const std::string number = key.substr(dash + 1);
    // Six digits at most keep std::stoi in range; the largest number is 999999.
    if (number.empty() || number.size() > 6 || !std::all_of(number.begin(), number.end(), ::isdigit))
      return std::nullopt;
    parsed.attachment = std::stoi(number);
    if (parsed.attachment == 0) return std::nullopt;
    key.erase(dash);
  }
  if (key.empty() || key.back() != '/') return std::nullopt;
  key.pop_back();
  // The two slashes part store, folder and unique name. If the first is missing, the second search
  // starts at npos and finds nothing either.
  const std::size_t first = key.find('/'), second = key.find('/', first == std::string::npos ? first : first + 1);
  if (first == std::string::npos || second == std::string::npos) return std::nullopt;
  const std::string unique = key.substr(second + 1);
  const auto folder = Folder_Path(key.substr(0, first), key.substr(first + 1, second - first - 1));
  if (!folder || !Is_Plain_Name(unique)) return std::nullopt;
  // The key is compared with the files found in the folder and never made into a path itself, so
  // it can reach only what a listing would show. Comparing unique names ignores the current flags.
  for (const fs::path& file : Message_Files(*folder)) {
    if (Unique_Name(file.filename().string()) == unique) {
      parsed.message = file;
      return parsed;
    }
  }
  return std::nullopt;
}

std::string Extension_Of(const char* file_name) {
  if (file_name == nullptr) return {};
  const std::string name = file_name;
  const std::size_t dot = name.rfind('.');
  // Allows the dot and up to eight characters, so "report.final.pdf" gives ".pdf" and a longer
  // ending gives none. Only letters and digits pass, since the result becomes part of a temporary
  // file's path.
  if (dot == std::string::npos || name.size() - dot > 9) return {};
  std::string extension = name.substr(dot);
  const bool plain = std::all_of(extension.begin() + 1, extension.end(),
                                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  return plain ? extension : std::string();
}

}  // namespace

#define BRIDGE_EXPORT __attribute__((visibility("default")))

extern "C" {

// The two positions need no reset: with empty lists the "next" calls find nothing, and the "first"
// calls set them to 0.
BRIDGE_EXPORT void emInit() {
  stores.clear();
  folders.clear();
  listed.clear();
  open_message.clear();
}

BRIDGE_EXPORT void emDiscard() { emInit(); }

BRIDGE_EXPORT void emReadIni(const std::uint8_t* rules_file) {
  // The old stores go first, so a rules file that cannot be read leaves no stores at all.
  stores.clear();
  std::ifstream in(brev::paths::ToPosix(Prefixed_Text(rules_file)), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 6) continue;
    std::string word = line.substr(0, 6);
    std::transform(word.begin(), word.end(), word.begin(), ::toupper);
    // The first "=" divides the line, so the folder's path may contain more of them. In "Store
    // Home = /mail/box" it is at index 11, and the five characters from index 6 are trimmed to
    // "Home".
    const std::size_t equals = line.find('=');
    if (word != "STORE " || equals == std::string::npos) continue;
    const std::string name = Trimmed(line.substr(6, equals - 6));
    const std::string folder = Trimmed(line.substr(equals + 1));
    // When a store's name appears twice, the first line wins.
    if (!Is_Plain_Name(name) || folder.empty() || Store_Named(name) != nullptr) continue;
    stores.push_back({name, brev::paths::ToPosix(folder)});
  }
}

BRIDGE_EXPORT std::int32_t emGetFirstFolder(std::uint8_t* folder, std::int32_t size) {
  folders.clear();
  next_folder = 0;
  for (const Store& store : stores) {
    // The INBOX is listed only when the root is a Maildir itself; sub-folders are looked for
    // either way.
    if (Is_Maildir(store.root)) folders.push_back(store.name + kStoreEnd + "INBOX");
    std::vector<std::string> subfolders;
    std::error_code error;
    for (auto it = fs::directory_iterator(store.root, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      // Takes just the names that Folder_Path will accept later, so a listed folder can be opened
      // again by its name.
      if (name.size() > 1 && name[0] == '.' && name[1] != '.' && Is_Plain_Name(name.substr(1)) &&
          Is_Maildir(it->path()))
        subfolders.push_back(name.substr(1));
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& name : subfolders) folders.push_back(store.name + kStoreEnd + name);
  }
  return Give_Folder(folder, size);
}

BRIDGE_EXPORT std::int32_t emGetNextFolder(std::uint8_t* folder, std::int32_t size) {
  return Give_Folder(folder, size);
}

BRIDGE_EXPORT std::int32_t emGetFirstHeader(const std::uint8_t* folder, std::uint8_t* item, std::int32_t size,
                                            std::int32_t* time_stamp, std::int32_t* item_size,
                                            std::uint8_t* attachment) {
  // Parses all the folder's messages here, so the first call does the work and emGetNextHeader
  // merely steps on. An unknown store or folder leaves the list empty and the call returns 0.
  listed.clear();
  next_listed = 0;
  const std::string name = Prefixed_Text(folder);
  const std::size_t end = name.find(kStoreEnd);
  if (end != std::string::npos) {
    const std::string store = name.substr(0, end), sub = name.substr(end + 1);
    if (const auto path = Folder_Path(store, sub)) {
      for (const fs::path& file : Message_Files(*path)) List_Message(store + "/" + sub + "/", file);
    }
  }
  return Give_Listed(item, size, time_stamp, item_size, attachment);
}

BRIDGE_EXPORT std::int32_t emGetNextHeader(std::uint8_t* item, std::int32_t size, std::int32_t* time_stamp,
                                           std::int32_t* item_size, std::uint8_t* attachment) {
  return Give_Listed(item, size, time_stamp, item_size, attachment);
}

BRIDGE_EXPORT std::int32_t emOpen(const std::uint8_t* item, std::int32_t* size, std::int32_t* time_stamp) {
  // Emptied before any check, so after a failed open emGet has nothing of the previous message to
  // serve.
  open_message.clear();
  const auto key = Parse_Key(Prefixed_Text(item));
  // An attachment's key is refused here; those go through emOpenAttach.
  if (!key || key->attachment != 0) return 0;
  std::error_code error;
  if (fs::file_size(key->message, error) > kMessageLimit || error) return 0;
  std::ifstream in(key->message, std::ios::binary);
  if (!in) return 0;
  open_message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  *size = static_cast<std::int32_t>(open_message.size());
  *time_stamp = Dos_Time(key->message);
  return -1;
}

// The caller keeps the position, and it moves only when a byte is given. At the end it stays at
// the message's size and the call returns 0x1A.
BRIDGE_EXPORT std::uint8_t emGet(Reader_Position* position) {
  if (position == nullptr || position->offset < 0 ||
      static_cast<std::size_t>(position->offset) >= open_message.size())
    return 0x1A;
  return static_cast<std::uint8_t>(open_message[static_cast<std::size_t>(position->offset++)]);
}

BRIDGE_EXPORT void emClose() { open_message.clear(); }

BRIDGE_EXPORT std::int32_t emOpenAttach(const std::uint8_t* item, std::uint8_t* local_path, std::int32_t size) {
  const auto key = Parse_Key(Prefixed_Text(item));
  if (!key || key->attachment == 0 || local_path == nullptr) return 0;
  GMimeMessage* message = Parse_Message(key->message);
  if (message == nullptr) return 0;
  Owned<GMimeMessage> owned(message);
  const std::vector<GMimePart*> parts = Attachments_Of(message);
  // Numbers start at 1 and Parse_Key refuses 0, so after this check the index below is within the
  // list.
  if (static_cast<std::size_t>(key->attachment) > parts.size()) return 0;
  GMimePart* part = parts[static_cast<std::size_t>(key->attachment) - 1];
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return 0;
  std::string path;
  const int fd = brev::bridges::Exclusive_Temp_File("MAL", Extension_Of(g_mime_part_get_filename(part)), path);
  if (fd < 0) return 0;
  // The inner block closes the file before it is dated or removed; a write after utime would
  // change its time again.
  bool written = false;
  {
    Owned<GMimeStream> out(g_mime_stream_fs_new(fd));  // closes the descriptor
    written = g_mime_data_wrapper_write_to_stream(content, out.object) >= 0 && g_mime_stream_flush(out.object) == 0;
  }
  const std::string windows = brev::paths::ToWindows(path);
  // A path that does not fit the caller's buffer would be useless if cut, so the copy is deleted
  // and the call fails.
  if (!written || windows.size() > static_cast<std::size_t>(std::clamp(size, 0, 255))) {
    std::remove(path.c_str());
    return 0;
  }
  struct stat info {};
  // The modification time is the one Dos_Time reads for the listing, so the copy and its listed
  // entry agree. If it cannot be read, the copy keeps its own time and the call still succeeds.
  if (stat(key->message.c_str(), &info) == 0) {
    const struct utimbuf times {info.st_atime, info.st_mtime};
    utime(path.c_str(), &times);
  }
  Put_Prefixed(windows, local_path, size);
  return -1;
}

// The HTML conversion settings have no defaults of this bridge's own.
BRIDGE_EXPORT void WYSHTML(std::int32_t, const char*, std::int32_t, std::int32_t) {}
}
