// libombrel.so loaded by name as a host loads it, for tests that reach the
// engine only through its exports; Bind gives an export by its name.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace brev::engine::testing {

// The message buffer every export takes, and its text.
using Message_Buffer = char[240];
inline std::string Message_Text(const char* buffer) { return std::string(buffer, strnlen(buffer, 240)); }

class Ombrel_Library {
 public:
#ifdef OMBREL_LIBRARY_FILE
  Ombrel_Library() : Ombrel_Library(OMBREL_LIBRARY_FILE) {}
#endif
  // The library of an installation, loaded from its program folder.
  explicit Ombrel_Library(const std::string& file) : library_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(library_, nullptr) << dlerror();
  }
  ~Ombrel_Library() {
    if (library_) dlclose(library_);
  }
  Ombrel_Library(const Ombrel_Library&) = delete;
  Ombrel_Library& operator=(const Ombrel_Library&) = delete;

  template <class F>
  F* Bind(const char* name) {
    void* symbol = library_ ? dlsym(library_, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F*>(symbol);
  }

 private:
  void* library_;
};

}  // namespace brev::engine::testing
