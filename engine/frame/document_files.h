// File names derived from a document's name: its annotation file and the file
// behind a document of an SQL source.
#pragma once

#include <string>
#include <string_view>

namespace brev::engine {

// The ".ANN" file that holds the document's annotations: beside the document,
// or under the annotation folder when one is set; an archive member takes the
// archive's place in its folder.
std::string Annotation_File_Name(std::string_view document_name);
// "source:rest" becomes the DB folder of section source in the database's
// TARQ.SQL (else the database folder) + rest + ".".
std::string SQL_Document_File_Name(std::string_view name);

}  // namespace brev::engine
