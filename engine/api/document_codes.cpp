// The multiplex codes on found documents, open document slots and the HTML
// hit pages. Codes on a slot check it first (error 2000, zero outputs).
#include <cstring>
#include <string>

#include "engine/api/api_services.h"
#include "engine/api/document_handles.h"
#include "engine/frame/database_open.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/short_strings.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/document_information.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/browse/hit_html.h"
#include "engine/query/find/find_state.h"

namespace brev::engine {
namespace {

// Code 23 copies this many bytes into the host's memory, so the host must provide at least 256
// there, and TDocumentRecord must not shrink below that size, because the copy reads the same
// count from the record.
constexpr std::size_t kRecordHeadBytes = 256;

// A null cell reads as 0. The value is narrowed from pointer width to 32 bits, so an address must
// go through Buffer instead, or its upper half would be lost on a 64-bit platform.
std::int32_t Cell(const intptr_t* cell) { return cell ? static_cast<std::int32_t>(*cell) : 0; }
bool Flag(const intptr_t* cell) { return Cell(cell) != 0; }

// The whole pointer-wide cell is written, with the sign extended: -1 sets every bit of it.
void Put(intptr_t* cell, std::int32_t value) {
  if (cell) *cell = value;
}

// The cell holds an address as a number. A null cell and a cell holding 0 both give a null
// pointer, so callers need one test for both.
char* Buffer(const intptr_t* cell) { return cell ? reinterpret_cast<char*>(*cell) : nullptr; }

Found_Document_Entry Entry(const intptr_t* cell, bool details) { return Get_Found_Document_Entry(Cell(cell), details); }

// The number of the document comes in p1, except for code 16, which takes the address of a name
// there. Answers go to p2; code 37 fills both cells, and code 23 writes to the address in p2.
void Register_Found_Document_Codes() {
  const auto file_time = [](intptr_t* p1, intptr_t* p2) { Put(p2, static_cast<std::int32_t>(Entry(p1, true).time_stamp)); };
  Register_Multiplex_Code(5, file_time);
  Register_Multiplex_Code(32, file_time);
  Register_Multiplex_Code(16, [](intptr_t* p1, intptr_t* p2) {
    const char* name = Buffer(p1);
    Put(p2, name ? Find_Document_By_Name(std::string(Cut_Short(name))) : 0);
  });
  Register_Multiplex_Code(18, [](intptr_t* p1, intptr_t* p2) { Put(p2, Found_Document_Position(Cell(p1))); });
  // The record is read into a zeroed local first, so that only its head reaches the host. With no
  // buffer, or a list position that gives document 0, the host's memory stays as it was.
  Register_Multiplex_Code(23, [](intptr_t* p1, intptr_t* p2) {
    char* buffer = Buffer(p2);
    const std::int32_t document = Find().current_result.Get_Rlist_Document(Cell(p1));
    if (buffer == nullptr || document == 0) return;
    TDocumentRecord record{};
    Read_Document_Record(record, document);
    std::memcpy(buffer, &record, kRecordHeadBytes);
  });
  Register_Multiplex_Code(33, [](intptr_t* p1, intptr_t* p2) { Put(p2, Entry(p1, true).size); });
  // p1 is both question and answer: the entry has to be fetched before the first Put overwrites
  // the document's number.
  Register_Multiplex_Code(37, [](intptr_t* p1, intptr_t* p2) {
    const Found_Document_Entry entry = Entry(p1, false);
    Put(p1, entry.first_reference);
    Put(p2, entry.last_reference);
  });
  Register_Multiplex_Code(101, [](intptr_t* p1, intptr_t* p2) { Put(p2, Found_Document_Format(Cell(p1))); });
  Register_Multiplex_Code(122, [](intptr_t* p1, intptr_t* p2) { Put(p2, Entry(p1, true).text_date); });
  Register_Multiplex_Code(123, [](intptr_t* p1, intptr_t* p2) { Put(p2, Entry(p1, true).file_date); });
}

// Codes 45, 49, 50 and 115 take a handle and make its slot current; they do not switch back
// afterwards. Code 41 takes no handle and reports on whatever is current when it is called.
void Register_Open_Document_Codes() {
  // Only the low 8 bits are kept: 256 arrives as format 0.
  Register_Multiplex_Code(31, [](intptr_t* p1, intptr_t*) { Set_Next_Unindexed_Format(static_cast<std::uint8_t>(Cell(p1))); });
  Register_Multiplex_Code(107, [](intptr_t* p1, intptr_t*) { Set_Next_Unindexed_Flags(static_cast<std::int16_t>(Cell(p1))); });
  Register_Multiplex_Code(41, [](intptr_t* p1, intptr_t* p2) {
    if (char* slot_name = Buffer(p1)) Copy_Host_Text(slot_name, Document_Path());
    if (char* record_name = Buffer(p2)) Copy_Host_Text(record_name, Current_Document_File_Name());
  });
  // p1 brings the handle and takes the hit count, so it is read before it is written. On a bad
  // handle p1 becomes 0 and the name buffer is not touched.
  Register_Multiplex_Code(45, [](intptr_t* p1, intptr_t* p2) {
    if (!Switch_To_Handle(Cell(p1))) return Put(p1, 0);
    Put(p1, Document_Hit_Count());
    Copy_Host_Text(Buffer(p2), Document_Path());
  });
  Register_Multiplex_Code(49, [](intptr_t* p1, intptr_t* p2) {
    if (!Switch_To_Handle(Cell(p1))) return Put(p2, 0);
    Put(p2, Get_Line_Paragraph(Cell(p2)));
  });
  // Both cells are read before either is written. The zeros set here are the answer on a bad
  // handle. The paragraph number is cut to 16 bits, so 65537 asks for paragraph 1.
  Register_Multiplex_Code(50, [](intptr_t* p1, intptr_t* p2) {
    std::int32_t first = 0, last = 0;
    if (Switch_To_Handle(Cell(p1))) Find_Paragraph_Lines(static_cast<std::uint16_t>(Cell(p2)), first, last);
    Put(p1, first);
    Put(p2, last);
  });
  // The cells are the other way round from code 45: the handle is in p2 and the answer goes to p1.
  // It is -1 for a changed document and 0 for an unchanged one or a bad handle, for which the
  // change test is not run.
  Register_Multiplex_Code(115, [](intptr_t* p1, intptr_t* p2) {
    Put(p1, Switch_To_Handle(Cell(p2)) && Open_Document_Changed() ? -1 : 0);
  });
  Register_Multiplex_Code(124, [](intptr_t* p1, intptr_t*) { Set_Context_Adjust(Flag(p1)); });
}

void Register_HTML_Hit_Codes() {
  Register_Multiplex_Code(26, [](intptr_t* p1, intptr_t*) { Set_Result_Template_Option(Flag(p1)); });
  Register_Multiplex_Code(35, [](intptr_t* p1, intptr_t*) { Set_Hit_Link_Style(Flag(p1)); });
  Register_Multiplex_Code(38, [](intptr_t* p1, intptr_t* p2) {
    Set_Host_Hit_Fragments(Cell(p1), reinterpret_cast<const std::uint8_t*>(Buffer(p2)));
  });
  Register_Multiplex_Code(39, [](intptr_t*, intptr_t*) { Build_HTML_Hit_Markup(); });
  // The name goes straight into the memory p1 points to.
  Register_Multiplex_Code(105, [](intptr_t* p1, intptr_t*) {
    // Here p1 itself is cast, not the value in its cell as Buffer does, so it must point to 256
    // writable bytes. With a null p1 the file is still written, since the argument is worked out
    // before the copy tests its buffer.
    Copy_Host_Text(reinterpret_cast<char*>(p1), Write_Document_HTML_File());
  });
}

}  // namespace

// The three groups share no code number, so their order among themselves does not matter.
void Register_Document_Codes() {
  Register_Found_Document_Codes();
  Register_Open_Document_Codes();
  Register_HTML_Hit_Codes();
}

}  // namespace brev::engine
