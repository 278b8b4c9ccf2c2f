// File names derived from a document's name: the file it is read from, its
// annotation file and the file behind a document of an SQL source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brev::engine {

// How a document's name was taken apart: what its file is to the document.
enum class Name_Split : std::uint8_t {
  kWhole,       // the file is the document, or the document is no local file
  kMember,      // a container's member: "FILE.EXT (MEMBER)"
  kAttachment,  // a message's attachment: "FILE.EXT (ATTACHMENT)   [KEY]", a " (MEMBER)" after it or not
  kRecord,      // a dBASE table's or an XML file's record
};

// A document's name taken apart into the file it is read from and the part
// of that file that is the document. Every reader that opens a composite
// name, and the host's check of what an indexing run reads, take the name
// apart here, so that the file checked is the file read.
struct Document_Name_Parts {
  std::string file;    // Windows form; "" when the document is no local file
  std::string member;  // the part inside the file; "" for the whole file
  Name_Split split = Name_Split::kWhole;
};
// The forms, where a reader splits them: after the container's, message's or
// table's own name in the last part of its path, so that a folder whose name
// holds dots, blanks, parentheses or a container's extension is a folder:
// - web and FTP addresses, document-management and mail-store items, and
//   the documents of SQL, e-mail, Notes and contact sources: no local file;
// - a message's attachment, "FILE.EXT (ATTACHMENT)   [KEY]" with or without
//   a " (MEMBER)" after it, EXT one of MSG, EML and MHT (EML and MHT not
//   after a blank); the member is everything from the '(';
// - a container's member "FILE.EXT (MEMBER)", EXT one of ZIP, ENC, CHM, OBD,
//   XML and NSF, the member running to the name's last ')';
// - with `format` dBASE, a table's record "TABLE.EXT NNNNNN ..." or
//   "TABLE.EXT (NNNNNN ...)": the table's own name holds a '.', and a blank
//   and the record's number (six digits or more) follow it;
// - with `format` XML, a record "FILE (OFFSET)", OFFSET all digits;
// - any other name is the file itself.
// Where parentheses in a name could close at more than one place, the split
// whose parentheses balance as the form has them wins (the first from the
// left), else the first whose file's name an unmatched parenthesis of the
// member follows, never one that a '\' follows (a folder). Extensions count
// in any case. `format` is the document's Format_Ordinal where it is known,
// else 0.
Document_Name_Parts Document_Name_Parts_Of(std::string_view name, std::uint8_t format = 0);

// A message attachment's name taken apart further, as the readers of
// messages take it.
struct Attachment_Name_Parts {
  std::string message;     // the message file, Windows form
  std::string attachment;  // the attachment's own file name
  std::string key;         // between the brackets: its storage's name or its number
  std::string member;      // "(MEMBER)" after the key, with its parentheses; "" for none
};
// The parts of a message attachment's name, nullopt for any other name.
std::optional<Attachment_Name_Parts> Attachment_Name_Parts_Of(std::string_view name);

// The container that a name is a member of, and the member inside it: for
// a container's member, the container file's; for a member of a message's
// attachment, the attachment's. Both "" for any other name.
struct Container_Member {
  std::string extension;  // upper case, with its dot
  std::string member;     // without its parentheses
};
Container_Member Container_Member_Of(std::string_view name);

// The ".ANN" file that holds the document's annotations: beside the document,
// or under the annotation folder when one is set; an archive member takes the
// archive's place in its folder.
std::string Annotation_File_Name(std::string_view document_name);
// "source:rest" becomes the DB folder of section source in the database's
// TARQ.SQL (else the database folder) + rest + ".".
std::string SQL_Document_File_Name(std::string_view name);

}  // namespace brev::engine
