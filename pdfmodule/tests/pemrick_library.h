// The real libpemrick.so loaded by path, with its exports bound by name.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/frame/ext_module.h"

namespace brev::pdfmodule::testing {

namespace ext = engine::ext;

// Owns the library handle. The function pointers stay null if the load fails and dangle once this
// object is gone, so check Loaded() before a call and keep the object alive for as long as they
// are used.
class Pemrick_Library {
 public:
  // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call.
  explicit Pemrick_Library(const std::string& file) : handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    Bind("Ext_Open_Document", open);
    Bind("Ext_Read_Character", read);
    Bind("Ext_Close_Document", close);
    Bind("Ext_Get_Document_Meta", meta);
    Bind("Ext_Get_File_Size", size);
    Bind("Ext_Get_Time_Stamp", time_stamp);
    Bind("PDF_Multiplex", multiplex);
  }
  ~Pemrick_Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  Pemrick_Library(const Pemrick_Library&) = delete;
  Pemrick_Library& operator=(const Pemrick_Library&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  void* Handle() const { return handle_; }

  std::intptr_t Send(std::int16_t code, std::intptr_t in = 0, std::intptr_t out = -1) {
    ext::PDF_Multiplex_Block block{};
    // The status starts full of 'x', so status_blank turns true only if the module itself cleared
    // every byte.
    std::memset(block.status, 'x', sizeof block.status);
    multiplex(code, &in, &out, block.status);  // the values as aligned locals, as the engine passes them
    status_blank = std::all_of(std::begin(block.status), std::end(block.status), [](char c) { return c == 0; });
    return out;
  }
  std::int32_t Open(const std::string& path) {
    // The name goes over with its length in the first byte, so "C:\A.PDF" is sent as 8 and then
    // its 8 characters. One byte can state at most 255.
    std::string name(1, static_cast<char>(path.size()));
    name += path;
    return open(reinterpret_cast<const std::uint8_t*>(name.data()));
  }

  ext::Ext_Open_Document_Function open = nullptr;
  ext::Ext_Read_Character_Function read = nullptr;
  ext::Ext_Close_Document_Function close = nullptr;
  ext::Ext_Get_Document_Meta_Function meta = nullptr;
  ext::Ext_Get_File_Size_Function size = nullptr;
  ext::Ext_Get_Time_Stamp_Function time_stamp = nullptr;
  ext::PDF_Multiplex_Function multiplex = nullptr;
  bool status_blank = false;

 private:
  template <class F>
  void Bind(const char* name, F& entry) {
    // dlsym gives null for an export that is absent, and the entry is then null although Loaded()
    // is true.
    entry = reinterpret_cast<F>(dlsym(handle_, name));
  }
  void* handle_;
};

}  // namespace brev::pdfmodule::testing
