// File names derived from a document's name: the file it is read from, its
// annotation file and the file behind a document of an SQL source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

// A document's name taken apart into the file it is read from and the part
// of that file that is the document. Every reader that opens a composite
// name, and the host's check of what an indexing run reads, take the name
// apart here, so that the file checked is the file read.
struct Document_Name_Parts {
  std::string file;    // Windows form; "" when the document is no local file
  std::string member;  // the part inside the file; "" for the whole file
};
// The forms, the first that fits:
// - web and FTP addresses, document-management and mail-store items, and
//   the documents of SQL, e-mail, Notes and contact sources: no local file;
// - a message's attachment, "FILE.EXT (ATTACHMENT)   [KEY]" with or
//   without a " (MEMBER)" after it, EXT one of MSG, EML and MHT: the file runs
//   to the first such extension that blanks and a '(' follow;
// - with `format` dBASE, a table's record "TABLE.EXT RECORD ...": the table
//   runs to the first blank after the first '.';
// - with `format` XML, a record "FILE (OFFSET)": the text before the last '(';
// - a container's member "FILE.EXT (MEMBER)", EXT one of ZIP, ENC, CHM, OBD,
//   XML and NSF, the name ending in ')': the file runs to the first such
//   extension that blanks and a '(' follow;
// - any other name is the file itself.
// Extensions count in any case. `format` is the document's Format_Ordinal
// where it is known, else 0.
Document_Name_Parts Document_Name_Parts_Of(std::string_view name, std::uint8_t format = 0);

// The ".ANN" file that holds the document's annotations: beside the document,
// or under the annotation folder when one is set; an archive member takes the
// archive's place in its folder.
std::string Annotation_File_Name(std::string_view document_name);
// "source:rest" becomes the DB folder of section source in the database's
// TARQ.SQL (else the database folder) + rest + ".".
std::string SQL_Document_File_Name(std::string_view name);

}  // namespace brev::engine
