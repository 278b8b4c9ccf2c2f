// The sound file of each object of the launcher's sounds, in every sound set
// (a folder under "sounds\" of the program folder). Also read by the tool
// that writes the installation's standard set.
#pragma once

#include <array>

namespace brev::launcher {

struct SoundFile {
  const char* object;  // upper case: the four tab keys + "TAB", "MODULE" + module index
  const char* file;
};

// clang-format off
inline constexpr std::array<SoundFile, 32> kSoundFiles{{
    {"ACTIVETAB", "active.wav"}, {"INACTIVETAB", "inactive.wav"}, {"WORKFLOWTAB", "workflow.wav"},
    {"ADMINTAB", "admin.wav"}, {"MODULE00", "search.wav"}, {"MODULE01", "picklist.wav"},
    {"MODULE02", "reporting.wav"}, {"MODULE03", "writer.wav"}, {"MODULE04", "resubmit.wav"},
    {"MODULE05", "fileMov.wav"}, {"MODULE06", "docMov.wav"}, {"MODULE07", "barcode.wav"},
    {"MODULE08", "docMaint.wav"}, {"MODULE09", "fileMaint.wav"}, {"MODULE10", "boxMaint.wav"},
    {"MODULE11", "boxMove.wav"}, {"MODULE12", "retention.wav"}, {"MODULE13", "actions.wav"},
    {"MODULE14", "letters.wav"}, {"MODULE15", "define.wav"}, {"MODULE16", "codes.wav"},
    {"MODULE17", "indexing.wav"}, {"MODULE18", "users.wav"}, {"MODULE19", "database.wav"},
    {"MODULE20", "purge.wav"}, {"MODULE21", "audit.wav"}, {"MODULE22", "labels.wav"},
    {"MODULE23", "thesaurus.wav"}, {"MODULE24", "fileNum.wav"}, {"MODULE25", "docNum.wav"},
    {"MODULE26", "config.wav"}, {"MODULE27", "cdWriter.wav"},
}};
// clang-format on

// The file an object outside the table plays.
inline constexpr char kDefaultSoundFile[] = "default.wav";

}  // namespace brev::launcher
