// Helpers of the module tests: the recording stand-ins built beside the
// tests, each in its own folder, made the engine folder for one test.
#pragma once

#include <dlfcn.h>

#include <string>

#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine::testing {

inline std::string Module_Folder(const std::string& name) { return std::string(MODULE_ROOT) + "/" + name; }

inline void Use_Engine_Folder(const std::string& host_folder) {
  State().engine_folder = Windows_Path(host_folder) + "\\";
}

// The characters of an open document up to its end (at most `limit`).
inline std::string Read_Document_Text(ReaderState& r, std::size_t limit) {
  std::string text;
  while (r.current != rc::kEnd && text.size() < limit) {
    text.push_back(static_cast<char>(r.current));
    Read_Reader_Character(r);
  }
  return text;
}

// The calls a loaded stand-in recorded, read through its own export; empty
// when the library at that path is not loaded.
class Recorded_Calls {
 public:
  Recorded_Calls(const std::string& library_file, const char* reader, const char* clearer)
      : handle_(dlopen(library_file.c_str(), RTLD_NOW | RTLD_NOLOAD)), reader_(reader), clearer_(clearer) {}
  ~Recorded_Calls() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Recorded_Calls(const Recorded_Calls&) = delete;
  Recorded_Calls& operator=(const Recorded_Calls&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  std::string Text() const {
    if (handle_ == nullptr) return {};
    return reinterpret_cast<const char* (*)()>(dlsym(handle_, reader_))();
  }
  void Clear() const {
    if (handle_ != nullptr) reinterpret_cast<void (*)()>(dlsym(handle_, clearer_))();
  }

 private:
  void* handle_;
  const char* reader_;
  const char* clearer_;
};

}  // namespace brev::engine::testing
