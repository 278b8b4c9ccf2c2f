/*
 * Reads, writes and removes the named values through which the launcher and its modules share
 * session data. Numbers are stored as bytes, lowest first, whatever the machine's own order: four
 * for a handle, two for a position. Text is stored as it stands, with its length. Readers return
 * nothing when a value cannot be read, which keeps a missing value apart from an empty one.
 */
#include "launcher/session_values.h"

#include <algorithm>
#include <limits>

#include "ipcstore/ipcstore.h"

namespace brev::launcher {

const std::array<const char*, 37> kSessionValueNames = {
    "CURRENT_HWND", "DATABASEDIR", "DATABASENAME", "DB_ENGINE", "DB_PREFIX", "DFAULT-BOX-NO", "DFAULT-FILE-NO",
    "DFAULT-PART-NO", "DFAULT-RC-ID", "DFAULT-REGNO", "DFAULT-SPACENO", "DOCADD_HWND", "DOCADD_STAT",
    "FORM_LENGTH", "FormPosX", "FormPosY", "HELPFILE", "hWndDMTCE", "hWndFMTCE", "hWndBREVWIN", "IMAGEDIR",
    "TARQ_ENABLED", "NUM_REPORTS", "NUMITEM", "BREVWIN_PATH", "STD_PATH_CHANGE", "USER_AONO", "USER_ID",
    "USER_PASSWORD", "USER_SECURE", "USER_SLEVEL", "IdxFormPosX", "IdxFormPosY", "WORKSPACE_TOP",
    "WORKSPACE_LEFT", "WORKSPACE_WIDTH", "WORKSPACE_HEIGHT"};

void InitIpcValues() {
  for (const char* name : kSessionValueNames) ipc_init(name);
}

void ClearHandOverValues() {
  for (const char* name : {"DFAULT-FILE-NO", "DFAULT-PART-NO", "DFAULT-REGNO", "NUM_REPORTS"}) RemoveValue(name);
}

int16_t WriteValue(const char* name, std::string_view text) {
  // The store takes a short as length, so text beyond 32767 bytes is cut instead of wrapping to a
  // wrong or negative length.
  const auto length = static_cast<short>(std::min<size_t>(text.size(), std::numeric_limits<short>::max()));
  return ipc_write(name, text.data(), length);
}

int16_t WriteHandle(const char* name, int32_t handle) {
  unsigned char bytes[4];
  // The shift is done on the unsigned value, so negative handles split cleanly. 0x00012345 is
  // written as 45 23 01 00, which ReadHandle puts together again.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((static_cast<uint32_t>(handle) >> (8 * i)) & 0xFF);
  return ipc_write(name, bytes, 4);
}

int16_t WritePosition(const char* name, int32_t twips) {
  // Positions outside the 16-bit range are held at its ends, so 40000 is stored as 32767 and does
  // not turn negative. -1 is stored as FF FF.
  const auto value = static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int32_t>(twips, INT16_MIN, INT16_MAX)));
  const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
  return ipc_write(name, bytes, 2);
}

std::optional<int32_t> ReadHandle(const char* name) {
  unsigned char bytes[4] = {};
  short length = 0;
  // A value of any other length was not written as a handle, so it counts as absent.
  if (ipc_read_cap(name, bytes, sizeof bytes, &length) != IPC_OK || length != 4) return std::nullopt;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return static_cast<int32_t>(value);
}

void RemoveValue(const char* name) {
  char buffer[30];
  short length = 0;
  // Extracting takes the value out of the store; the copy that comes back is thrown away.
  ipc_extract_cap(name, buffer, sizeof buffer, &length);
}

std::optional<std::string> ReadValue(const char* name) {
  short length = 0;
  char probe[1];
  // The first read offers no room and serves only to learn the length; the second fetches the
  // bytes into a string of that size.
  if (ipc_read_cap(name, probe, 0, &length) != IPC_OK) return std::nullopt;
  std::string text(static_cast<size_t>(std::max<short>(length, 0)), '\0');
  if (ipc_read_cap(name, text.data(), length, &length) != IPC_OK) return std::nullopt;
  text.resize(static_cast<size_t>(std::max<short>(length, 0)));
  return text;
}

}  // namespace brev::launcher
