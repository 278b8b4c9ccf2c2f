// Configuration records of the current database and the session tables built
// from them: the captions and hide flags of the profile fields, the extended
// fields of file folders, documents and boxes and one owner's extended
// values, the "L" switch arrays of the user's security level, and the noise
// words. A record that cannot be read counts as missing: the built-in
// captions, blank flags, "N" switches or empty definitions take its place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/field_value.h"

namespace brev::core {

extern std::vector<std::string> FileCaptions;       // 38
extern std::vector<std::string> FileHideFlags;      // 21 ("" when C04 is missing)
extern std::vector<std::string> DocumentCaptions;   // 51
extern std::vector<std::string> DocumentHideFlags;  // 31
extern std::vector<std::string> BoxCaptions;        // 28
extern std::vector<std::string> SpaceCaptions;      // 13
extern std::vector<std::string> CodeSwitches1;      // 28 flags
extern std::vector<std::string> CodeSwitches2;      // 44 flags

inline constexpr int kExtendedFields = 21;
struct ExtendedFieldLayoutTable {
  std::array<std::string, kExtendedFields> captions;
  std::array<int32_t, kExtendedFields> label_lefts{};  // twips; -1 keeps the designed position
  std::array<int32_t, kExtendedFields> label_tops{};
  int32_t form_height = 0;
  std::array<std::string, kExtendedFields> flags;
};
extern ExtendedFieldLayoutTable ExtendedFieldLayout;
// 0-17 texts, 18-20 dates (the one-blank text " " for no date).
extern std::array<FieldValue, kExtendedFields> ExtendedValues;

void SetDefaultFileCaptions();
void SetDefaultDocumentCaptions();
void SetDefaultBoxCaptions();
void SetDefaultSpaceCaptions();
void ReadConfFields();
void LoadBoxSpaceCaptions();

void LoadExtendedFieldDefs(const std::string& key, int16_t for_update);
void SetDefaultExtendedFields();
void LoadExtendedValues(const std::string& key, const std::string& internal_no);
void ClearExtendedValues();
std::string ReadNote(const std::string& internal_no, const std::string& note_type);

void SetDefaultCodeSwitches();
void LoadCodeSwitches(const std::string& security_level);
bool AnyCodeSwitchSet();

void LoadNoiseWords();

// Narrows to 16 bits; std::overflow_error outside -32768..32767.
int16_t LongToInteger(int32_t value);

}  // namespace brev::core
