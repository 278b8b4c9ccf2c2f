// Makes the full-text search windows available to the search menu and
// connects the engine's host records to the program's windows.
#pragma once

namespace brev::fulltext {

void RegisterFullTextForms();

}  // namespace brev::fulltext
