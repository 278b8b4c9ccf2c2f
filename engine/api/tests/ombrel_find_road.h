// The exports of the search program's full-text road, bound from
// libombrel.so loaded by name.
#pragma once

#include "engine/browse_exports.h"
#include "engine/database_open.h"
#include "engine/document_exports.h"
#include "engine/ombrel.h"
#include "engine/find_exports.h"
#include "ombrel_library.h"

namespace brev::engine::testing {

// An instance and its database, a find, its found documents opened and read
// by lines and hits.
struct Ombrel_Find_Road : Ombrel_Library {
  decltype(&::Init_Instance) Init_Instance;
  decltype(&::Close_Instance) Close_Instance;
  decltype(&::Open_Database) Open_Database;
  decltype(&::Close_Database) Close_Database;
  decltype(&::Perform_Find) Perform_Find;
  decltype(&::Get_Document_Record) Get_Document_Record;
  decltype(&::Open_Document) Open_Document;
  decltype(&::Get_Document_Line) Get_Document_Line;
  decltype(&::Get_Line_With_Hit_After) Get_Line_With_Hit_After;
  decltype(&::Close_Document) Close_Document;
  decltype(&::Close_Find) Close_Find;

  Ombrel_Find_Road() {
    OMBREL_BIND(Init_Instance); OMBREL_BIND(Close_Instance); OMBREL_BIND(Open_Database);
    OMBREL_BIND(Close_Database); OMBREL_BIND(Perform_Find); OMBREL_BIND(Get_Document_Record);
    OMBREL_BIND(Open_Document); OMBREL_BIND(Get_Document_Line); OMBREL_BIND(Get_Line_With_Hit_After);
    OMBREL_BIND(Close_Document); OMBREL_BIND(Close_Find);
  }
};

}  // namespace brev::engine::testing
