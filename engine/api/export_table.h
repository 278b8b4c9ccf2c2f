// The engine's exported interface: every C name libombrel.so gives its hosts,
// with the ordinal by which hosts of the original interface bound it (0: a
// name without ordinal). The build makes the library's version script from
// this table, so a name is exported exactly when it has a row here and every
// other symbol of the library stays private.
//
// One row per line, written OMBREL_EXPORT(name, ordinal); the build reads the
// rows by that form. Add a row when an export is built.
#pragma once

// The table takes the name of another macro as its parameter and applies it to each row, so one
// list can be turned into whatever that macro writes; kExportTable below is made this way. Rows
// have nothing but space between them, so the macro passed in must supply its own separators. Each
// row except the last ends in a backslash. When a row is added at the end, the row before it needs
// one too, or the table stops there. Do not put a // comment on a row: lines are joined before
// comments are removed, so it would swallow all the rows after it.
#define OMBREL_EXPORT_TABLE(OMBREL_EXPORT)        \
  OMBREL_EXPORT(Init_Instance, 1)                 \
  OMBREL_EXPORT(GlobalHandleToString, 2)          \
  OMBREL_EXPORT(MoveMem, 3)                       \
  OMBREL_EXPORT(ClipBoardAccess, 4)               \
  OMBREL_EXPORT(Get_Cursor_Handle, 5)             \
  OMBREL_EXPORT(ExistOnPath, 6)                   \
  OMBREL_EXPORT(ExistFile, 7)                     \
  OMBREL_EXPORT(Get_Database_Name, 8)             \
  OMBREL_EXPORT(Open_Database, 9)                 \
  OMBREL_EXPORT(Prepare_For_Find, 10)             \
  OMBREL_EXPORT(Perform_Find, 11)                 \
  OMBREL_EXPORT(Perform_SCT_Find, 12)             \
  OMBREL_EXPORT(Get_Document_Record, 13)          \
  OMBREL_EXPORT(Get_Hit_Pointer, 14)              \
  OMBREL_EXPORT(Get_Document_Type, 15)            \
  OMBREL_EXPORT(Open_Document, 16)                \
  OMBREL_EXPORT(Get_Document_Line, 17)            \
  OMBREL_EXPORT(Get_Document_Line_Page_No, 18)    \
  OMBREL_EXPORT(Get_Document_Time_Stamp, 19)      \
  OMBREL_EXPORT(Get_Line_With_Hit_After, 20)      \
  OMBREL_EXPORT(Get_Line_With_Hit_Before, 21)     \
  OMBREL_EXPORT(Get_Annotation_Index_Page, 22)    \
  OMBREL_EXPORT(Get_Annotation_Entry, 23)         \
  OMBREL_EXPORT(Set_Annotation_Entry, 24)         \
  OMBREL_EXPORT(Get_Annotations_Changed_Status, 25) \
  OMBREL_EXPORT(Write_Back_Annotations, 26)       \
  OMBREL_EXPORT(Close_Document, 27)               \
  OMBREL_EXPORT(Sort_Documents, 28)               \
  OMBREL_EXPORT(Remove_Document_Record, 29)       \
  OMBREL_EXPORT(Close_Find, 30)                   \
  OMBREL_EXPORT(Set_Sub_Find, 31)                 \
  OMBREL_EXPORT(Translate_HyperString, 32)        \
  OMBREL_EXPORT(SCT_Open, 33)                     \
  OMBREL_EXPORT(SCT_Entry, 34)                    \
  OMBREL_EXPORT(SCT_Insert_After, 35)             \
  OMBREL_EXPORT(SCT_Replace, 36)                  \
  OMBREL_EXPORT(SCT_Move, 37)                     \
  OMBREL_EXPORT(SCT_Close, 38)                    \
  OMBREL_EXPORT(SCT_Set_File_Name, 39)            \
  OMBREL_EXPORT(SCT_Close_And_Save, 40)           \
  OMBREL_EXPORT(SYN_Get_Head, 41)                 \
  OMBREL_EXPORT(SYN_Get_Entry, 42)                \
  OMBREL_EXPORT(SYN_Add_Word_To_Ring, 43)         \
  OMBREL_EXPORT(SYN_Delete_Entry, 44)             \
  OMBREL_EXPORT(SYN_Replace_Word, 45)             \
  OMBREL_EXPORT(SYN_Undo, 46)                     \
  OMBREL_EXPORT(SYN_Save, 47)                     \
  OMBREL_EXPORT(FileName_Filter, 48)              \
  OMBREL_EXPORT(Word_Search, 49)                  \
  OMBREL_EXPORT(Close_Database, 50)               \
  OMBREL_EXPORT(Interrupt_Processing, 51)         \
  OMBREL_EXPORT(IDB_Function, 52)                 \
  OMBREL_EXPORT(Def_Settings, 53)                 \
  OMBREL_EXPORT(CFG_Settings, 54)                 \
  OMBREL_EXPORT(CFG_Formats, 55)                  \
  OMBREL_EXPORT(Open_Rules, 56)                   \
  OMBREL_EXPORT(Fetch_Rule_Areas, 57)             \
  OMBREL_EXPORT(Fetch_Rule_List, 58)              \
  OMBREL_EXPORT(Create_Rule, 59)                  \
  OMBREL_EXPORT(Move_Rule, 60)                    \
  OMBREL_EXPORT(Close_Rules, 61)                  \
  OMBREL_EXPORT(Find_Applicable_Rule, 62)         \
  OMBREL_EXPORT(FormatOrdinalToName, 63)          \
  OMBREL_EXPORT(Translate_Keynames, 66)           \
  OMBREL_EXPORT(Close_Instance, 67)               \
  OMBREL_EXPORT(Open_Unfound_Document, 68)        \
  OMBREL_EXPORT(Start_Concording_Run, 69)         \
  OMBREL_EXPORT(DeConcord_From_File, 70)          \
  OMBREL_EXPORT(Complete_DeConcording, 71)        \
  OMBREL_EXPORT(Concord_From_File, 72)            \
  OMBREL_EXPORT(Close_Concording_Run, 73)         \
  OMBREL_EXPORT(Create_Database, 74)              \
  OMBREL_EXPORT(Auto_Determine_File_Format, 75)   \
  OMBREL_EXPORT(Get_Base_Dir_For_Document_Record, 76) \
  OMBREL_EXPORT(Direct_IXC_Read, 77)              \
  OMBREL_EXPORT(Direct_IXC_Write, 78)             \
  OMBREL_EXPORT(Set_Indexing_Callback_Hook, 79)   \
  OMBREL_EXPORT(Set_Indexing_Filter_Hook, 80)     \
  OMBREL_EXPORT(Set_DLL_Option, 81)               \
  OMBREL_EXPORT(Set_Rlist_Curfew, 82)             \
  OMBREL_EXPORT(Perform_English_Find, 84)         \
  OMBREL_EXPORT(Set_Concord_From_File_Option, 85) \
  OMBREL_EXPORT(Get_Format_Attribute, 86)         \
  OMBREL_EXPORT(Translate_Filenames, 87)          \
  OMBREL_EXPORT(WYSIWYG_Multiplex, 88)            \
  OMBREL_EXPORT(Find_Document_For_Annotation, 89) \
  OMBREL_EXPORT(Get_Annotation_Entry_Text, 90)    \
  OMBREL_EXPORT(Set_Annotation_Entry_Text, 91)    \
  OMBREL_EXPORT(locallock, 92)                    \
  OMBREL_EXPORT(Rlist_Create, 93)                 \
  OMBREL_EXPORT(Rlist_Empty, 94)                  \
  OMBREL_EXPORT(Rlist_Drop, 95)                   \
  OMBREL_EXPORT(Rlist_Get_Entry, 96)              \
  OMBREL_EXPORT(Rlist_Append_Entry, 97)           \
  OMBREL_EXPORT(Rlist_Current_Rlist, 98)          \
  OMBREL_EXPORT(Rlist_Get_QRB, 99)                \
  OMBREL_EXPORT(Rlist_Oper, 100)                  \
  OMBREL_EXPORT(Rlist_Copy_From_To, 101)          \
  OMBREL_EXPORT(Rlist_Exchange, 102)              \
  OMBREL_EXPORT(Lookup_Document_By_Name, 103)     \
  OMBREL_EXPORT(Field_Get, 104)                   \
  OMBREL_EXPORT(Field_Set, 105)                   \
  OMBREL_EXPORT(Field_Save, 106)                  \
  OMBREL_EXPORT(Field_Undo, 107)                  \
  OMBREL_EXPORT(EXT_Foreign_File_System, 108)     \
  OMBREL_EXPORT(Get_EAM_Context_Info_For_Hit, 109) \
  OMBREL_EXPORT(VarPtr, 110)                      \
  OMBREL_EXPORT(CheckSum, 111)                    \
  OMBREL_EXPORT(Rename_Indexed_Document, 112)     \
  OMBREL_EXPORT(Get_Chained_Database_List, 113)   \
  OMBREL_EXPORT(Tarq_Multiplex, 114)              \
  OMBREL_EXPORT(Ensure_Directory_Exists, 115)     \
  OMBREL_EXPORT(Get_Document_Long_FileName, 116)  \
  OMBREL_EXPORT(Switch_Instance, 117)             \
  OMBREL_EXPORT(Convert_Sfn_To_Lfn, 118)          \
  OMBREL_EXPORT(BeginDragDrop, 119)               \
  OMBREL_EXPORT(IA_Load, 120)                     \
  OMBREL_EXPORT(IA_Close, 121)                    \
  OMBREL_EXPORT(IA_Edit, 122)                     \
  OMBREL_EXPORT(IA_Save, 123)                     \
  OMBREL_EXPORT(IA_Count, 124)                    \
  OMBREL_EXPORT(IA_Evaluate, 125)                 \
  OMBREL_EXPORT(IA_Store_Size, 126)               \
  OMBREL_EXPORT(IA_Activate, 127)                 \
  OMBREL_EXPORT(IA_Save_Store_With_Dels, 128)     \
  OMBREL_EXPORT(IA_ListForDel, 129)               \
  OMBREL_EXPORT(Process_Transactions, 130)        \
  OMBREL_EXPORT(Get_Document_Fully_Qualified_FileName, 131) \
  OMBREL_EXPORT(Convert_Lfn_To_Sfn, 132)          \
  OMBREL_EXPORT(Audit_Activate, 133)              \
  OMBREL_EXPORT(IA_Get_Next_Due_Agent, 134)       \
  OMBREL_EXPORT(Sort_Documents_Ex, 135)           \
  OMBREL_EXPORT(Get_Document_Id, 137)             \
  OMBREL_EXPORT(Set_Maximum_Found_Documents, 138) \
  OMBREL_EXPORT(FTP_load_winInet, 139)            \
  OMBREL_EXPORT(FTP_Assert_Connection, 140)       \
  OMBREL_EXPORT(FTPFindFirst, 141)                \
  OMBREL_EXPORT(FTPFindNext, 142)                 \
  OMBREL_EXPORT(FTPCloseHandle, 143)              \
  OMBREL_EXPORT(FTPFinalise, 144)                 \
  OMBREL_EXPORT(PDF_Create_Viewer, 157)           \
  OMBREL_EXPORT(PDF_Show_Document, 158)           \
  OMBREL_EXPORT(PDF_Show_Unfound_Document, 159)   \
  OMBREL_EXPORT(PDF_Nav_Next_Hit, 160)            \
  OMBREL_EXPORT(PDF_Nav_Prev_Hit, 161)            \
  OMBREL_EXPORT(PDF_Exec_Command, 162)            \
  OMBREL_EXPORT(PDF_Destroy_Viewer, 163)          \
  OMBREL_EXPORT(PDF_Get_Highlight_XML, 164)       \
  OMBREL_EXPORT(PDF_Get_Acrobat_Path, 165)        \
  OMBREL_EXPORT(PDF_Install_Acrobat_PlugIn, 166)  \
  OMBREL_EXPORT(Set_Host_Message_Sender, 0)       \
  OMBREL_EXPORT(Set_Desktop_Services, 0)         \
  OMBREL_EXPORT(WYSIWYG_WindowProc, 0)          \
  OMBREL_EXPORT(IDB_Function_In, 0)

namespace brev::engine {

// A plain aggregate without constructors, so that the braces each row expands to can fill it at
// compile time. The order of the members must match the order of the macro's arguments, name first
// and ordinal second.
struct Export_Row {
  // Points to a string literal, which lives as long as the program and is not to be freed. It is
  // the exact spelling of the C symbol, and case counts: locallock is all lower case, while
  // Close_Document is not.
  const char* name;
  // Not the row's place in the table, because the numbers have gaps: 64, 65, 83, 136 and 145 to
  // 156 have no row. Translate_Keynames, for example, stands at index 63 but has ordinal 66. The
  // ordinals above 0 are unique and rise from row to row, and a new row should not reuse one. The
  // value 0 is shared by several rows at the end, so a search by ordinal has to leave it out.
  int ordinal;
};

// The row macro turns each name into text with the # operator: the row for Init_Instance becomes
// {"Init_Instance", 1} and a comma, and the comma after the last row is allowed in an initialiser.
// Since only the text of a name is used, none of the functions needs to be declared here, and a
// misspelt name still compiles in this array. The length follows from the number of rows. Being
// inline, the array is one object however many sources include the header. The row macro is
// removed straight after use, so that its name does not leak to them.
inline constexpr Export_Row kExportTable[] = {
#define OMBREL_EXPORT_ROW(name, ordinal) {#name, ordinal},
    OMBREL_EXPORT_TABLE(OMBREL_EXPORT_ROW)
#undef OMBREL_EXPORT_ROW
};

}  // namespace brev::engine
