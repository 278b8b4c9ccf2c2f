// The PDF module binding: loading on first use, the settings sent before
// each open, and the reader steps of format 51.
#include "engine/readers/sources/pdf_module.h"

#include <cstring>
#include <memory>

#include "engine/frame/document_formats.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/index_configuration.h"
#include "engine/frame/multiplex.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/sources/module_binding.h"

namespace brev::engine {
namespace {

// Keeps a table of the module's functions that holds a replacement wherever a required one is
// absent, so callers need no null test before using it. Open_PDF_Document loads the module if
// necessary, sends the settings, opens the document and leaves its handle in the reader state for
// the later steps. Bind_PDF_Module and Unload_PDF_Module change the library and the table
// together, because the bound pointers are valid just as long as the library stays loaded.
struct PdfText {
  static constexpr const char* kText = kPdfModuleMissing;
};

template <class F>
void Bind(const Outside_Library& library, const char* name, F& entry) {
  Bind_Required<PdfText>(library, name, entry);
}

// Every required entry the library lacks, and all of them when it is not
// loaded, becomes the replacement.
void Bind_Pdf_Entries(const Outside_Library& library, PdfModuleEntries& e) {
  Bind(library, "Ext_Open_Document", e.Ext_Open_Document);
  Bind(library, "Ext_Get_Time_Stamp", e.Ext_Get_Time_Stamp);
  Bind(library, "Ext_Get_File_Size", e.Ext_Get_File_Size);
  Bind(library, "Ext_Read_Character", e.Ext_Read_Character);
  Bind(library, "Ext_Seek", e.Ext_Seek);
  Bind(library, "Ext_Close_Document", e.Ext_Close_Document);
  Bind(library, "PDF_Multiplex", e.PDF_Multiplex);
  Bind(library, "Ext_Get_Document_Meta", e.Ext_Get_Document_Meta);
  // Ext_Initialize and Ext_Finalize bypass Bind: a replacement here would report an error on load
  // or unload, so callers test for null instead.
  e.Ext_Initialize = library.Entry_As<ext::Ext_Initialize_Function>("Ext_Initialize");
  e.Ext_Finalize = library.Entry_As<ext::Ext_Finalize_Function>("Ext_Finalize");
  Bind(library, "PDF_Create_Viewer", e.PDF_Create_Viewer);
  Bind(library, "PDF_Show_Document", e.PDF_Show_Document);
  Bind(library, "PDF_Show_Unfound_Document", e.PDF_Show_Unfound_Document);
  Bind(library, "PDF_Nav_Next_Hit", e.PDF_Nav_Next_Hit);
  Bind(library, "PDF_Nav_Prev_Hit", e.PDF_Nav_Prev_Hit);
  Bind(library, "PDF_Exec_Command", e.PDF_Exec_Command);
  Bind(library, "PDF_Destroy_Viewer", e.PDF_Destroy_Viewer);
  Bind(library, "PDF_Get_Highlight_XML", e.PDF_Get_Highlight_XML);
  Bind(library, "PDF_Get_Acrobat_Path", e.PDF_Get_Acrobat_Path);
  Bind(library, "PDF_Install_Acrobat_PlugIn", e.PDF_Install_Acrobat_PlugIn);
}

// An empty Outside_Library has no entries to find, so binding against it fills each required one
// with its replacement.
PdfModuleEntries Missing_Entries() {
  PdfModuleEntries e{};
  Bind_Pdf_Entries(Outside_Library(), e);
  return e;
}

struct PdfModuleState : StatePart<PdfModuleState> {
  std::shared_ptr<Outside_Library> library;
  PdfModuleEntries entries = Missing_Entries();
};

PdfModuleState& Pdf() { return State().Part<PdfModuleState>(); }

// Sends one code with its value to the module. If the module leaves the out value alone, out_value
// comes back unchanged, so it doubles as the default answer.
std::intptr_t Send_Multiplex(std::int16_t code, std::intptr_t in_value, std::intptr_t out_value = 0) {
  // The module writes through pointers to the values: aligned locals, never
  // the fields of the packed block.
  ext::PDF_Multiplex_Block block{};
  std::intptr_t in = in_value, out = out_value;
  Pdf().entries.PDF_Multiplex(code, &in, &out, block.status);
  return out;
}

// Answers 0 without a module, as calling the replacement would report an error.
std::int32_t PDF_Time_Stamp(ReaderState& r) {
  return PDF_Module_Loaded() ? Pdf().entries.Ext_Get_Time_Stamp(Module_Handle(r)) : 0;
}

void Close_PDF_Document(ReaderState& r) { Close_Module_Document(Pdf().entries, PDF_Module_Loaded(), r); }

std::optional<std::int32_t> Seek_PDF_Document(ReaderState& r) {
  if (!PDF_Module_Loaded()) return 0;
  return Seek_Module_Document(Pdf().entries, r);
}

std::string Title_Of(std::int16_t handle) {
  const PdfModuleEntries& e = Pdf().entries;
  // The replacement for this function type is fetched again and compared by address. A module
  // without the entry thus gives an empty title rather than an error.
  ext::Ext_Get_Document_Meta_Function missing = nullptr;
  Set_Missing<PdfText>(missing);
  if (e.Ext_Get_Document_Meta == missing) return {};
  // The module is told 255 of the 256 zeroed bytes, and strnlen stops there too, so a title that
  // fills the buffer without a terminator is still read within bounds.
  char title[256] = {};
  e.Ext_Get_Document_Meta(handle, "TITLE", title, 255);
  return std::string(title, strnlen(title, 255));
}

}  // namespace

ReaderFormat PDF_Reader_Format() {
  ReaderFormat pdf;
  pdf.reader = Read_PDF_Character;
  pdf.open = Open_PDF_Document;
  pdf.seek = Seek_PDF_Document;
  pdf.close = Close_PDF_Document;
  pdf.time_stamp = PDF_Time_Stamp;
  return pdf;
}

void Install_PDF_Module() {
  Register_Multiplex_Code(46, [](std::intptr_t* p1, std::intptr_t*) {
    if (p1 != nullptr && *p1 != 0) Set_PDF_Open_Failure_Callback(*p1);
  });
}

bool PDF_Module_Loaded() { return Pdf().library != nullptr; }

const PdfModuleEntries& PDF_Module() { return Pdf().entries; }

void Bind_PDF_Module() {
  PdfModuleState& pdf = Pdf();
  if (pdf.library) return;
  auto library = std::make_shared<Outside_Library>();
  // The second name is tried when the first fails. If both fail nothing is stored, so the next
  // call tries again.
  if (!library->Load("pemrick.dll") && !library->Load("pemrick3.dll")) return;
  Bind_Pdf_Entries(*library, pdf.entries);
  pdf.library = std::move(library);
  // The module is initialized before any setting is sent to it.
  if (pdf.entries.Ext_Initialize != nullptr) pdf.entries.Ext_Initialize(Engine_Module_Handle(), State().instance_number);
  Send_Multiplex(ext::pdf_code::kMode, 0);
  Send_Multiplex(ext::pdf_code::kSeparator, rc::kParagraph);
}

void Unload_PDF_Module() {
  PdfModuleState& pdf = Pdf();
  if (!pdf.library) return;
  // Ext_Finalize has to run while the library is still held. The table is refilled afterwards so
  // that no pointer into the released library remains.
  if (pdf.entries.Ext_Finalize != nullptr) pdf.entries.Ext_Finalize(State().instance_number);
  pdf.library.reset();
  pdf.entries = Missing_Entries();
}

// The out value starts at -1 and just an answer of 1 means yes, so a module that does not answer
// leaves the name to be opened as a file.
bool PDF_Module_Owns_Document(const std::string& name) {
  const std::string text = name;  // NUL-terminated for the module
  return Send_Multiplex(ext::pdf_code::kOwnsName, reinterpret_cast<std::intptr_t>(text.c_str()), -1) == 1;
}

void Set_PDF_Metadata_Page(bool on) {
  Send_Multiplex(on ? ext::pdf_code::kMetadataPageOn : ext::pdf_code::kMetadataPageOff, 0);
}

// The mask clears the top bit: 0x89 is sent as 0x09.
void Set_PDF_Language(std::uint8_t language) { Send_Multiplex(ext::pdf_code::kLanguage, language & 0x7F); }

void Set_PDF_Open_Failure_Callback(std::intptr_t callback) {
  Bind_PDF_Module();
  Send_Multiplex(ext::pdf_code::kOpenFailureCallback, callback);
}

std::string Get_PDF_Title() { return Title_Of(Module_Handle(Reader())); }

std::int16_t Open_PDF_Document(ReaderState& r) {
  Bind_PDF_Module();
  if (!PDF_Module_Loaded()) return open_result::kCannotOpen;
  std::string path = r.document_name;
  // A name the module owns goes to it unchanged. Any other is first opened as a file, and a result
  // other than kOpened is returned as it stands.
  if (!PDF_Module_Owns_Document(path)) {
    const std::int16_t result = Open_Document_File(r, path);
    if (result != open_result::kOpened) return result;
    path = r.document_name;  // a container member's work file
  }
  // The configuration is read at each open, so a changed language or summary setting reaches the
  // module before the document does.
  const Index_Configuration in_force = Index_Configuration_In_Force();
  Set_PDF_Language(in_force.language);
  Set_PDF_Metadata_Page(in_force.summary_indexing);
  const auto name = Length_Prefixed(path);
  // The answer is narrowed to 16 bits and a negative one means failure; the format is then reset
  // to unknown.
  const std::int16_t handle = static_cast<std::int16_t>(Pdf().entries.Ext_Open_Document(name.data()));
  if (handle < 0) {
    r.format = format::kUnknown;
    return open_result::kCannotOpen;
  }
  r.reader_value = handle;
  r.reader_value2 = 1;  // a module document to close
  // The title may be up to 255 characters long but is kept to its first 150.
  if (in_force.meta_titles) r.meta_title = Title_Of(handle).substr(0, 150);
  r.document_size = Pdf().entries.Ext_Get_File_Size(handle);
  return open_result::kOpened;
}

void Read_PDF_Character(ReaderState& r) {
  // Without a module the document ends at once, which lets a reading loop stop.
  if (!PDF_Module_Loaded()) {
    r.current = rc::kEnd;
    return;
  }
  Read_Module_Character(Pdf().entries, r);
}

}  // namespace brev::engine
