// TARQ.SET and option lines: one keyword parser for the settings file (read
// at instance start and database open) and for single lines from the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct TDefaultSettings;

namespace brev::engine {

class Control_File;

// Hands out the next word; empty at the end of the input.
using NextWord = std::function<std::string()>;

// `source` is the settings file the words come from (its rule for names,
// control_files.h); none for the host's own option lines.
void Parse_Settings(const NextWord& next_word, std::string_view input_name, const Control_File* source = nullptr);
// Reads a settings file with placeholder expansion (instance start, database open).
void Read_Settings_File(std::string_view path);
// Reads a settings file as written (Def_Settings "L").
void Load_Settings_File(std::string_view path);
void Apply_Setting_Line(std::string_view line);
// Rewrites the settings file from the state, through a temporary file.
void Write_Settings_File();

// Placeholders of a line of `from`: from a file others may write only {UID}
// is filled (from the account database), the others stay as written.
std::string Expand_Placeholders(std::string_view line, std::size_t limit = 255, const Control_File* from = nullptr);
std::string Get_User_Name();
int32_t Parse_Date_Digits(std::string_view text);
int16_t Hex_To_Word(std::string_view text);

// The worker of Def_Settings: load, return or store the record.
void Def_Settings_Worker(TDefaultSettings& record);

}  // namespace brev::engine

namespace brev::engine {
// <engine folder>TARQ.SET: the folder upper-cased, made a full path.
std::string Instance_Settings_File();
// Names of one file: equal without case.
bool Same_File_Name(std::string_view a, std::string_view b);
}  // namespace brev::engine
