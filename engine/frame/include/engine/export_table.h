// The engine's exported interface: every C name libombrel.so gives its hosts,
// with the ordinal by which hosts of the original interface bound it (0: a
// name without ordinal). The build makes the library's version script from
// this table, so a name is exported exactly when it has a row here and every
// other symbol of the library stays private.
//
// One row per line, written OMBREL_EXPORT(name, ordinal); the build reads the
// rows by that form. Add a row when an export is built.
#pragma once

#define OMBREL_EXPORT_TABLE(OMBREL_EXPORT)            \
  OMBREL_EXPORT(Init_Instance, 1)                     \
  OMBREL_EXPORT(Get_Cursor_Handle, 5)                 \
  OMBREL_EXPORT(Get_Database_Name, 8)                 \
  OMBREL_EXPORT(Open_Database, 9)                     \
  OMBREL_EXPORT(Get_Document_Record, 13)              \
  OMBREL_EXPORT(Get_Document_Type, 15)                \
  OMBREL_EXPORT(Close_Database, 50)                   \
  OMBREL_EXPORT(Interrupt_Processing, 51)             \
  OMBREL_EXPORT(Close_Instance, 67)                   \
  OMBREL_EXPORT(Start_Concording_Run, 69)             \
  OMBREL_EXPORT(DeConcord_From_File, 70)              \
  OMBREL_EXPORT(Complete_DeConcording, 71)            \
  OMBREL_EXPORT(Concord_From_File, 72)                \
  OMBREL_EXPORT(Close_Concording_Run, 73)             \
  OMBREL_EXPORT(Create_Database, 74)                  \
  OMBREL_EXPORT(Auto_Determine_File_Format, 75)       \
  OMBREL_EXPORT(Set_Concord_From_File_Option, 85)     \
  OMBREL_EXPORT(EXT_Foreign_File_System, 108)         \
  OMBREL_EXPORT(CheckSum, 111)                        \
  OMBREL_EXPORT(Tarq_Multiplex, 114)                  \
  OMBREL_EXPORT(Switch_Instance, 117)                 \
  OMBREL_EXPORT(Audit_Activate, 133)                  \
  OMBREL_EXPORT(Set_Host_Message_Sender, 0)

namespace brev::engine {

struct Export_Row {
  const char* name;
  int ordinal;
};

inline constexpr Export_Row kExportTable[] = {
#define OMBREL_EXPORT_ROW(name, ordinal) {#name, ordinal},
    OMBREL_EXPORT_TABLE(OMBREL_EXPORT_ROW)
#undef OMBREL_EXPORT_ROW
};

}  // namespace brev::engine
