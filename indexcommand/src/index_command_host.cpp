#include "indexcommand/index_command_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/api/utility_exports.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/window_message_link.h"
#include "ipcstore/session.h"
#include "paths/paths.h"
#include "winmsg/winmsg.h"

namespace brev::indexcommand {

namespace fs = std::filesystem;

namespace {

// The window message the engine sends its host records with, unless the
// host asks for another.
constexpr uint32_t kHostRecordMessage = 256;
constexpr std::size_t kMessageBufferSize = 256;

// The engine's message without the blanks around it; empty when none.
std::string MessageText(const char* buffer) {
  const std::string text(buffer, strnlen(buffer, kMessageBufferSize));
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// The engine loads its PDF module through the link in its engine folder; the
// libraries the module needs lie beside the module in the program folder,
// where a load through the link does not look. Loading it from the program
// folder first makes the engine's load find it loaded.
void LoadPdfModuleFromProgramFolder() {
  const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
  for (const char* library : {"libpemrick.so", "libvendral.so"}) {
    if (!fs::exists(programs / library)) continue;
    if (dlopen((programs / library).c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr)
      throw std::runtime_error(std::string("cannot load ") + library + ": " + dlerror());
  }
}

// The engine runs in the index folder (what a command names relative to it is
// found there); the caller's folder comes back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const OpenFolder& folder) : previous_(OpenFolder::At(".")) {
    if (::fchdir(folder.fd()) != 0)
      throw std::runtime_error(std::string("cannot work in the index folder: ") + std::strerror(errno));
  }
  ~WorkingFolder() { [[maybe_unused]] const int ignored = ::fchdir(previous_.fd()); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  OpenFolder previous_;
};

// The host's choice of documents while a command runs; the engine's hook
// carries no host data, and one host runs at a time.
IndexCommandHost::DocumentChecks& DocumentChecksInForce() {
  static IndexCommandHost::DocumentChecks checks;
  return checks;
}

// The engine's filter hook: its codes as utility_exports.h tells them.
int16_t CheckDocument(int32_t code, const uint8_t* name) {
  const IndexCommandHost::DocumentChecks& checks = DocumentChecksInForce();
  const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
  const std::string file(reinterpret_cast<const char*>(name + 1 + name[0]));
  switch (code) {
    case 1: {
      // What the walk found of the file, where it is at it.
      const uint8_t* walked = name + 1 + name[0] + file.size() + 1;
      struct stat as_walked {};
      if (*walked == 1) {
        uint32_t values[3];
        std::memcpy(values, walked + 1, sizeof values);
        as_walked.st_mode = values[0];
        as_walked.st_uid = values[1];
        as_walked.st_gid = values[2];
      }
      return checks.listed(text, file, *walked == 1 ? &as_walked : nullptr) ? 1 : 0;
    }
    case 2:
      return !checks.reading || checks.reading(text, file) ? 1 : 0;
    case 4:
      return !checks.also_reading || checks.also_reading(file) ? 1 : 0;
    case 3:
      if (checks.read_ended) checks.read_ended();
      return 1;
    default:
      return 1;
  }
}

}  // namespace

IndexCommandHost::IndexCommandHost(const fs::path& engine_folder, std::function<void(std::string_view)> on_record) {
  LoadPdfModuleFromProgramFolder();
  if (ipcstore::BeginSession().empty()) throw std::runtime_error("cannot make a session folder");
  engine::Use_Window_Messages();
  winmsg::WindowOptions window;
  window.class_name = "BrevIndexCommand";
  window.proc = [on_record = std::move(on_record)](const winmsg::Message& message) {
    if (message.msg == kHostRecordMessage) on_record(message.data);
    return intptr_t{0};
  };
  window_ = winmsg::RegisterWindow(std::move(window));
  if (window_ == 0) {
    ipcstore::EndSession();
    throw std::runtime_error("cannot open a window for the engine's messages");
  }
  const std::string folder = paths::ToWindows(fs::absolute(engine_folder).string()) + "\\";
  TInstanceInfo info{};
  int16_t number = 0;
  char message[kMessageBufferSize] = {};
  Init_Instance(window_, folder.c_str(), &info, &number, message);
  if (const std::string text = MessageText(message); !text.empty()) {
    winmsg::DestroyWindow(window_);
    ipcstore::EndSession();
    throw std::runtime_error("the engine cannot start on " + engine_folder.string() + ": " + text);
  }
}

IndexCommandHost::~IndexCommandHost() {
  char message[kMessageBufferSize] = {};
  if (DocumentChecksInForce().listed) {
    Set_Indexing_Filter_Hook(nullptr, message);
    DocumentChecksInForce() = DocumentChecks();
  }
  Close_Instance(message);
  winmsg::DestroyWindow(window_);
  ipcstore::EndSession();
}

void IndexCommandHost::SetDocumentChecks(DocumentChecks checks) {
  DocumentChecksInForce() = std::move(checks);
  char message[kMessageBufferSize] = {};
  Set_Indexing_Filter_Hook(DocumentChecksInForce().listed ? CheckDocument : nullptr, message);
}

std::string IndexCommandHost::Run(const OpenFolder& index_folder, const std::string& command_line) {
  const WorkingFolder in_index(index_folder);
  char message[kMessageBufferSize] = {};
  // The engine reaches the index's files at this descriptor alone.
  IDB_Function_In(index_folder.fd(), command_line.c_str(), message);
  return MessageText(message);
}

void IndexCommandHost::Interrupt() {
  char message[kMessageBufferSize] = {};
  Interrupt_Processing(message);
}

}  // namespace brev::indexcommand
