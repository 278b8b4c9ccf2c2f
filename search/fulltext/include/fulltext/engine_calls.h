// The retrieval engine's exports that the full-text windows call, as one
// table: the program runs on the table of the engine library it links; tests
// put a recording double in its place. Every call takes the 240-byte message
// block last.
#pragma once

#include <cstdint>

#include "engine/api/browse_exports.h"
#include "engine/api/document_info_exports.h"
#include "engine/api/document_exports.h"
#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/ombrel.h"

namespace brev::fulltext {

using THostDocumentRecord = engine::THostDocumentRecord;
using QRB_Record = engine::QRB_Record;

struct EngineCalls {
  decltype(&::Init_Instance) Init_Instance;
  decltype(&::Close_Instance) Close_Instance;
  decltype(&::Open_Database) Open_Database;
  decltype(&::Close_Database) Close_Database;
  decltype(&::Tarq_Multiplex) Tarq_Multiplex;
  decltype(&::Perform_Find) Perform_Find;
  decltype(&::Perform_English_Find) Perform_English_Find;
  decltype(&::Sort_Documents) Sort_Documents;
  decltype(&::Get_Document_Record) Get_Document_Record;
  decltype(&::Open_Document) Open_Document;
  decltype(&::Get_Document_Line) Get_Document_Line;
  decltype(&::Get_Line_With_Hit_After) Get_Line_With_Hit_After;
  decltype(&::Get_Line_With_Hit_Before) Get_Line_With_Hit_Before;
  decltype(&::Close_Document) Close_Document;
  decltype(&::WYSIWYG_Multiplex) WYSIWYG_Multiplex;
};

// The engine library's own exports.
const EngineCalls& RealEngine();
// The table in use (the real engine until replaced).
const EngineCalls& Engine();
// Puts `calls` in use and gives back the table it replaced.
EngineCalls UseEngine(const EngineCalls& calls);

// Host records of the engine reach the program's windows as window messages
// from now on (WM_SETTEXT makes a record a text box's text). Once per run.
void ConnectEngineToWindows();

}  // namespace brev::fulltext
