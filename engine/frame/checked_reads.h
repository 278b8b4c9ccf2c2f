// The one way the engine opens the files of a document an indexing run
// reads, where its host checks what the run reads.
//
// A host may check every document an indexing run reads (its filter hook,
// engine/api/utility_exports.h): the engine asks it before it opens the
// document, with the file the document is read from (code 2), again for
// every further file it opens to read that document (code 4: a dBASE
// table's memo file, a converter's output), and tells it once the document
// is closed (code 3). A host that lets a file be read may pin the file's
// name to the descriptor it checked (paths/pinned_files.h) until the read
// ends: the engine then reads that very file. Every reader opens a document's
// files through Document_Read_Path: the document, the container, table or
// message file that holds it, a table's memo file, an extracted member, a
// conversion's output. A file the host refuses is not opened, and the
// document is not read.
//
// Work files the run makes while a checked read runs (an extracted member, a
// message's attachment) lie in the runner's own private folder, and an HTML
// conversion's in a private folder of its own, where no other account may
// put or change a name; the engine reads them without asking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

using Host_Read_Check = std::int16_t (*)(std::int32_t code, const std::uint8_t* name);
Host_Read_Check& Indexing_Read_Check();

// Asks the host (code 2) before the run reads the document of this name,
// read from `file` (Windows form; "" when it is no local file): true when it
// may be read, and the checked read runs until End_Checked_Read. True at
// once, with no checked read, when no host checks. Either way the document's
// read runs until End_Checked_Read.
bool Begin_Checked_Read(const std::string& name, const std::string& file);
// Ends the read begun last, and tells the host (code 3) when it checked it.
void End_Checked_Read();
bool Checked_Read_Running();

// The host path at which the engine opens the file `windows_name` to read a
// document: its Host_Path, or while a checked read runs, the file the host
// checked, once the host let it be read ("" when the host refuses it, so
// that the open fails). Each file is asked about once a read, and while an
// indexing run reads a document, checked or not, a name becomes a path once
// a read (a table is opened again for each of its records, an archive for
// each look at its member).
std::string Document_Read_Path(std::string_view windows_name);

// The folder work files go into while a checked read runs: the runner's own
// private folder ("" when none can be had: no work file is made then).
std::string Checked_Read_Work_Folder();
// A file the engine made to read the document that is being read (a work
// file, a conversion's output), in a folder only the runner may change: read
// without asking the host until the read ends.
void Made_For_Reading(std::string_view windows_name);

}  // namespace brev::engine
