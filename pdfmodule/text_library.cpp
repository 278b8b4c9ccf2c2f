/*
 * Loads the text library at run time and keeps its handle and entry points in one process-wide
 * record, which callers read through Text_Library. Loading always unloads first, so a failed load
 * leaves an empty table; a name the library lacks leaves its entry null. Own_Folder stands apart
 * and finds the folder of the binary containing this code.
 */
#include "pdfmodule/text_library.h"

#include <dlfcn.h>

namespace brev::pdfmodule {
namespace {

struct Loaded_Library {
  void* handle = nullptr;
  PDF_Text_Library_Functions functions;
};

Loaded_Library& Library() {
  static Loaded_Library library;
  return library;
}

template <class F>
void Bind(void* handle, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

const PDF_Text_Library_Functions& Text_Library() { return Library().functions; }

void Load_PDF_Text_Library(const std::string& folder) {
  Unload_PDF_Text_Library();
  Loaded_Library& library = Library();
  library.handle = dlopen((folder + "/libvendral.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) return;
  PDF_Text_Library_Functions& f = library.functions;
  Bind(library.handle, "PDF_SetTextEncoding", f.PDF_SetTextEncoding);
  Bind(library.handle, "PDF_OpenDocument", f.PDF_OpenDocument);
  Bind(library.handle, "PDF_GetMetaData", f.PDF_GetMetaData);
  Bind(library.handle, "PDF_GetNumPages", f.PDF_GetNumPages);
  Bind(library.handle, "PDF_GetPageText", f.PDF_GetPageText);
  Bind(library.handle, "PDF_GetPageOffset", f.PDF_GetPageOffset);
  Bind(library.handle, "PDF_FreePageOffsets", f.PDF_FreePageOffsets);
  Bind(library.handle, "PDF_CloseDocument", f.PDF_CloseDocument);
}

void Unload_PDF_Text_Library() {
  Loaded_Library& library = Library();
  if (library.handle != nullptr) dlclose(library.handle);
  library.handle = nullptr;
  // After dlclose the old entries would point into unmapped code.
  library.functions = {};
}

std::string Own_Folder() {
  Dl_info info{};
  // Looks up its own address, which lies in whichever binary this code was linked into.
  if (dladdr(reinterpret_cast<void*>(&Own_Folder), &info) == 0 || info.dli_fname == nullptr) return ".";
  const std::string file = info.dli_fname;
  const auto slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

}  // namespace brev::pdfmodule
