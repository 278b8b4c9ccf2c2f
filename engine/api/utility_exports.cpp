// Shells of the index utility, settings and hook exports: each converts its
// arguments and calls the worker that owns the format.
#include "engine/api/utility_exports.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/frame/checked_reads.h"
#include "engine/frame/database_state.h"
#include "engine/frame/export_call.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/index_config.h"
#include "engine/frame/settings.h"
#include "engine/frame/short_strings.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/scanner.h"
#include "engine/query/maintenance/index_commands.h"
#include "engine/query/maintenance/transaction_file.h"

using namespace brev::engine;

extern "C" void IDB_Function(const char* command_line, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // Utility commands work on the index of the current folder.
    if (!Database().database_open) Database().database_folder.clear();
    Run_Index_Command_Line(PChar_To_Text(command_line));
  });
}

// The hold is the first local of the lambda, so it is destroyed last and the folder stays held
// until the command has returned.
extern "C" void IDB_Function_In(int32_t folder, const char* command_line, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    const Index_Folder_Hold held(folder);
    // With no database open, a folder left from earlier work would direct the command elsewhere;
    // an open database keeps its own folder.
    if (!Database().database_open) Database().database_folder.clear();
    Run_Index_Command_Line(PChar_To_Text(command_line));
  });
}

extern "C" void Def_Settings(TDefaultSettings* settings, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // A null pointer is accepted and leaves the call without effect.
    if (settings != nullptr) Def_Settings_Worker(*settings);
  });
}

extern "C" void CFG_Settings(TConfigSettings* settings, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (settings == nullptr) return;
    // The worker gets the engine's live configuration and its folder as well as the host's record.
    Config_Settings_Worker(Config(), Current_Config_Folder(), *settings);
  });
}

extern "C" void Set_DLL_Option(const char* settings_line, char* message_buffer) {
  Export_Call(message_buffer, [&] { Apply_Setting_Line(PChar_To_Text(settings_line)); });
}

extern "C" void Set_Indexing_Callback_Hook(Host_Indexing_Callback hook, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // Null has to empty the hook here: wrapped in the lambda below, it would look like a set hook
    // and be called.
    if (hook == nullptr) {
      Indexing_Callback_Hook() = nullptr;
      return;
    }
    // The host sees the title as a length-prefixed text it may change.
    Indexing_Callback_Hook() = [hook](TDocumentRecord& record, std::string& title) {
      // One length byte and up to 255 characters. A title of 300 characters reaches the host as
      // its first 255, and the assignment after the call makes that cut permanent even if the host
      // changes nothing.
      std::uint8_t text[256] = {};
      const std::size_t length = std::min<std::size_t>(title.size(), 255);
      text[0] = static_cast<std::uint8_t>(length);
      std::memcpy(text + 1, title.data(), length);
      hook(1, &record, text);
      // The length is the byte the host left in front, at most 255, so the read stays within the
      // 256 bytes.
      title.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    };
  });
}

extern "C" void Set_Indexing_Filter_Hook(Host_Indexing_Filter hook, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // The scan and the read check of the indexing run hold the hook separately, so both are set
    // together; null clears both.
    Scan().filter_hook = hook;
    Indexing_Read_Check() = hook;
  });
}

extern "C" void Process_Transactions(const char* index_folder, const char* transaction_file, int32_t option,
                                     char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Process_Transaction_File(PChar_To_Text(index_folder), PChar_To_Text(transaction_file), option);
  });
}
