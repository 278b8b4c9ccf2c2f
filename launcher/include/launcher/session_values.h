// The session values as the launcher prepares, writes and clears them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brev::launcher {

// The 37 names prepared at start-up, in the order they are prepared.
extern const std::array<const char*, 37> kSessionValueNames;

// What USER_PASSWORD holds: that a password was given, never the password.
inline constexpr char kPasswordGivenMarker[] = "******";

void InitIpcValues();
// Removes DFAULT-FILE-NO, DFAULT-PART-NO, DFAULT-REGNO and NUM_REPORTS.
void ClearHandOverValues();

// Writes a text value with its exact length; 0 when stored.
int16_t WriteValue(const char* name, std::string_view text);
// A 4-byte window handle (little-endian).
int16_t WriteHandle(const char* name, int32_t handle);
// A 2-byte position, clamped to the 16-bit range.
int16_t WritePosition(const char* name, int32_t twips);
// A 4-byte window handle; empty when absent or not 4 bytes long.
std::optional<int32_t> ReadHandle(const char* name);
// Removes a value.
void RemoveValue(const char* name);
// The text of a value; empty when absent.
std::optional<std::string> ReadValue(const char* name);

}  // namespace brev::launcher
