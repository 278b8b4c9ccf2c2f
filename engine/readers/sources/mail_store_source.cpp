// The engine's side of the mail-store bridge: binding it, initialising it
// for the index, reading a message (format 53) into memory, saving an
// attachment for the reader, and listing the stores in the scan.
#include "engine/readers/sources/mail_store_source.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/frame/control_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/own_files.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "engine/readers/sources/mail_store_calls.h"
#include "engine/readers/sources/module_binding.h"
#include "engine/readers/sources/source_folders.h"

namespace brev::engine {
namespace {

using namespace mail_store;

// Turns the messages and attachments of mail stores into documents, all through the functions
// bound from the bridge library. The scan walks folders and their headers, lists messages by name
// and scans attachments from a saved copy; the document open later takes such a name and goes back
// to the bridge for it. Both opens pass through Ready_For_Index, which binds the library if needed
// and initialises it again when the index folder has changed. A message is copied whole into the
// reader's memory image, while an attachment is replaced by the name of its local file.
constexpr char kMailStoreRulesFile[] = "TARQ.MAL";
constexpr std::int32_t kEmptyMessageBuffer = 100;
constexpr char kStoreEnd = '\xB6';  // a folder name's store part ends here

// A non-null library means that all eleven pointers were found, so callers test library and never
// a single pointer. An empty folder means the bridge has not been initialised since it was bound
// or unloaded.
struct MailStoreState : StatePart<MailStoreState> {
  std::shared_ptr<Outside_Library> library;
  std::string folder;  // the index folder the bridge was initialised for
  emInit_Function init = nullptr;
  emDiscard_Function discard = nullptr;
  emReadIni_Function read_ini = nullptr;
  emGetFolder_Function first_folder = nullptr, next_folder = nullptr;
  emGetFirstHeader_Function first_header = nullptr;
  emGetNextHeader_Function next_header = nullptr;
  emOpen_Function open = nullptr;
  emGet_Function get = nullptr;
  emClose_Function close = nullptr;
  emOpenAttach_Function open_attach = nullptr;
};

MailStoreState& Mail_Store() { return State().Part<MailStoreState>(); }

// The folder is recorded even when the rules file may not be obeyed, so Ready_For_Index does not
// repeat the check until the index folder changes.
void Initialise_For(MailStoreState& m, const std::string& folder) {
  m.init();
  // The bridge serves the mail folders TARQ.MAL names; without them it has
  // no store.
  if (Module_May_Obey(folder + kMailStoreRulesFile, "STORE")) m.read_ini(Length_Prefixed(folder + kMailStoreRulesFile).data());
  m.folder = folder;
}

// Both opens start here: the bridge reads the rules of the index in use.
bool Ready_For_Index() {
  Bind_Mail_Store_Module();
  MailStoreState& m = Mail_Store();
  if (!m.library) return false;
  const std::string folder = Index_Folder();
  if (m.folder != folder) {
    // Ends the bridge's work for the previous index before starting on the new one; an empty
    // folder means there is nothing to discard.
    if (!m.folder.empty()) m.discard();
    Initialise_For(m, folder);
  }
  return true;
}

// Format 53: the message's characters copied into memory up to and with the
// first 0x1A, or until the buffer of the message's size is full.
std::int16_t Open_Mail_Store_Message(ReaderState& r) {
  if (!Ready_For_Index()) return open_result::kCannotOpen;
  MailStoreState& m = Mail_Store();
  std::int32_t size = 0, time_stamp = 0;
  if (m.open(Length_Prefixed(r.document_name).data(), &size, &time_stamp) == 0) return open_result::kCannotOpen;
  r.line_width = kMailLineWidth;
  // A reported size of 500 allows 500 characters; zero or a negative size allows 100, so that the
  // loop can still read up to the end mark.
  const std::int32_t capacity = size > 0 ? size : kEmptyMessageBuffer;
  MemoryImage& image = r.image;
  Init_Memory_Image(image);
  ext::Reader_Position position{};
  while (image.length < capacity) {
    const std::uint8_t c = m.get(&position);
    // Appended before the test, so the end mark counts in the length: "AB" and 0x1A give a
    // document_size of 3. A message that fills the capacity first is stored without a mark.
    Append_Memory_Image_Byte(image, c);
    if (c == rc::kEnd) break;
  }
  // The open message can be closed here because further reading is served from the memory image.
  m.close();
  Activate_Memory_Image(image);
  r.document_size = image.length;
  r.time_stamp_override = time_stamp;
  return open_result::kOpened;
}

// Empty text answers false, so a key that ends in "-]" does not pass as an attachment number.
bool All_Digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The reader frame's step for mail-store names: an attachment (its key ends
// in "-" and its number inside the brackets) becomes the bridge's local
// file, with a member part kept after it; other names are left alone.
bool Fetch_Mail_Store_Document(ReaderState& r, std::string& name) {
  // True covers both a name left alone and an attachment fetched; false means only that the bridge
  // could not save the attachment.
  if (!Is_Mail_Store_Name(name)) return true;
  std::string item = name, member;
  if (!item.empty() && item.back() == ')') {
    // "X[12-3] (a.txt)" splits into the member "(a.txt)" and the item "X[12-3]", without the blank
    // between them.
    const std::size_t open = item.rfind('(');
    if (open != std::string::npos && open > 0) {
      member = item.substr(open);
      item = item.substr(0, open);
      while (!item.empty() && item.back() == ' ') item.pop_back();
    }
  }
  // In "X[12-3]" the bracket is at 1, the dash at 4 and the close at 6, which leaves "3" as the
  // number. "X[12]" has no dash and is left alone as a message.
  const std::size_t bracket = item.find('['), close = item.rfind(']'), dash = item.rfind('-');
  if (bracket == std::string::npos || close == std::string::npos || dash == std::string::npos || dash < bracket ||
      close < dash || !All_Digits(std::string_view(item).substr(dash + 1, close - dash - 1)))
    return true;
  std::string local;
  if (!Open_Mail_Store_Item(item, local, kNameSize)) return false;
  r.work_file_name = local;
  name = member.empty() ? local : local + " " + member;
  r.document_name = name;
  return true;
}

}  // namespace

// Characters come from the generic memory image reader; only the open differs, because it fills
// that image.
ReaderFormat Mail_Store_Reader_Format() {
  ReaderFormat mail = Reader_Format_Of(Read_Memory_Image_Character);
  mail.open = Open_Mail_Store_Message;
  return mail;
}

void Install_Mail_Store_Source() {
  Document_Source_Steps().fetch_mail_store = Fetch_Mail_Store_Document;
}

// Does nothing once bound. The pointers go straight into the shared state, but library is set
// last, so after an incomplete binding the state still counts as unbound.
void Bind_Mail_Store_Module() {
  MailStoreState& m = Mail_Store();
  if (m.library) return;
  // A failed load is tried again at the next call.
  auto library = std::make_shared<Outside_Library>();
  if (!library->Load("TARQU632.DLL")) return;
  m.init = library->Entry_As<emInit_Function>("emInit");
  m.discard = library->Entry_As<emDiscard_Function>("emDiscard");
  m.read_ini = library->Entry_As<emReadIni_Function>("emReadIni");
  m.first_folder = library->Entry_As<emGetFolder_Function>("emGetFirstFolder");
  m.next_folder = library->Entry_As<emGetFolder_Function>("emGetNextFolder");
  m.first_header = library->Entry_As<emGetFirstHeader_Function>("emGetFirstHeader");
  m.next_header = library->Entry_As<emGetNextHeader_Function>("emGetNextHeader");
  m.open = library->Entry_As<emOpen_Function>("emOpen");
  m.get = library->Entry_As<emGet_Function>("emGet");
  m.close = library->Entry_As<emClose_Function>("emClose");
  m.open_attach = library->Entry_As<emOpenAttach_Function>("emOpenAttach");
  // A bridge without one of its eleven calls is no bridge.
  if (!m.init || !m.discard || !m.read_ini || !m.first_folder || !m.next_folder || !m.first_header ||
      !m.next_header || !m.open || !m.get || !m.close || !m.open_attach)
    return;
  m.library = std::move(library);
}

bool Mail_Store_Module_Loaded() { return Mail_Store().library != nullptr; }

void Unload_Mail_Store_Module() {
  MailStoreState& m = Mail_Store();
  // Discard is code inside the library, so it must run before the library is released. Clearing
  // the folder makes the next open after a new binding initialise again.
  if (m.library && !m.folder.empty()) m.discard();
  m.folder.clear();
  m.library.reset();
}

bool Open_Mail_Store_Item(const std::string& item, std::string& local_path, int maximum_length) {
  if (!Ready_For_Index()) return false;
  // The buffer below holds the length byte and 255 characters, so a larger limit from the caller
  // must not reach the bridge.
  const int size = std::clamp(maximum_length, 0, kNameSize);
  std::uint8_t local[kNameSize + 1] = {};
  if (Mail_Store().open_attach(Length_Prefixed(item).data(), local, size) == 0) return false;
  local_path = Length_Prefixed_Text(local, static_cast<std::size_t>(size) + 1);
  // A success without a path is reported as failure, so callers that get true have a file name to
  // work with.
  return !local_path.empty();
}

void Scan_Mail_Stores(Scan_Members& members) {
  const std::string index_folder = Index_Folder();
  if (!File_Exists(index_folder + kMailStoreRulesFile) || !Module_May_Obey(index_folder + kMailStoreRulesFile, "STORE"))
    return;
  // Both loops below stop once Aborted() is true, so the scan starts with the flag cleared.
  Set_Abort_Flag(0);
  Bind_Mail_Store_Module();
  MailStoreState& m = Mail_Store();
  if (!m.library) return;
  Initialise_For(m, index_folder);
  std::uint8_t folder[kNameSize + 1] = {}, item[kNameSize + 1] = {};
  for (std::int32_t more = m.first_folder(folder, kNameSize); more != 0 && !Aborted();
       more = m.next_folder(folder, kNameSize)) {
    const std::string folder_name = Length_Prefixed_Text(folder, sizeof folder);
    // Used for the count line only; the bridge gets the full folder name. Without the mark, find
    // gives npos and the whole name is kept.
    const std::string store = folder_name.substr(0, folder_name.find(kStoreEnd));
    int count = 0;
    members.Bump_Counter(1, 1);
    DosSearchRecord found;
    std::uint8_t attachment = 0;
    for (std::int32_t item_more = m.first_header(Length_Prefixed(folder_name).data(), item, kNameSize, &found.time,
                                                 &found.size, &attachment);
         item_more != 0 && !Aborted();
         item_more = m.next_header(item, kNameSize, &found.time, &found.size, &attachment)) {
      std::string name = Length_Prefixed_Text(item, sizeof item);
      members.Rule().flags = 0;
      members.Bump_Counter(2, 1);
      Send_Busy_Beat();
      if (attachment != 0) {
        members.Log_Line("    attach " + name);
        std::string local;
        if (Open_Mail_Store_Item(name, local, kNameSize)) {
          members.Rule().format = format::kAuto;
          // Removes the first ten blanks of a long run, so a run of twelve leaves two. This must
          // follow the open above, which needs the name as the bridge gave it.
          if (const std::size_t blanks = name.find("          "); blanks != std::string::npos) name.erase(blanks, 10);
          members.Scan_File(local, found, count, name);
          // The saved copy is needed until Scan_File has returned.
          Remove_Own_File(Host_Path(local));
        }
      } else {
        members.Rule().format = format::kEmail;
        ++count;
        members.Log_Line("    email " + name);
        members.Add(name, found, name);
      }
      Poll_Timer();
    }
    // Written for an empty folder as well, and with the count reached so far when the scan is
    // aborted.
    members.Count_Line("E-Mail " + store, count);
  }
}

}  // namespace brev::engine
