/*
 * Writes named session values into a private ipcstore session and reads them back, through the
 * launcher's helpers or, to see the stored bytes, through the raw read call.
 */
#include <gtest/gtest.h>

#include "ipcstore/ipcstore.h"
#include "ipcstore/testing/private_session.h"
#include "launcher/session_values.h"

namespace brev::launcher {
namespace {

class SessionValues : public ipcstore::testing::SessionFixture {};

TEST_F(SessionValues, InitLeavesEveryPreparedNameAbsent) {
  // With a stale value under each name, the absence afterwards can only be the work of
  // InitIpcValues.
  for (const char* name : kSessionValueNames) WriteValue(name, "stale");
  InitIpcValues();
  for (const char* name : kSessionValueNames) EXPECT_FALSE(ReadValue(name)) << name;
  EXPECT_EQ(kSessionValueNames.size(), 37u);
}

TEST_F(SessionValues, PositionsAreTwoBytesClampedToSixteenBits) {
  // Twips out of range saturate instead of wrapping: cut to its low 16 bits, 70000 would come back
  // as 4464.
  const std::pair<int32_t, int16_t> cases[] = {{1185, 1185}, {-40, -40}, {70000, 32767}, {-70000, -32768}};
  for (auto [twips, stored] : cases) {
    ASSERT_EQ(WritePosition("FormPosY", twips), 0);
    // The buffer is wider than a position, so a length of 2 is the stored size and not the
    // buffer's limit.
    unsigned char bytes[4] = {};
    short length = 0;
    ASSERT_EQ(ipc_read_cap("FormPosY", bytes, 4, &length), IPC_OK);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(static_cast<int16_t>(bytes[0] | (bytes[1] << 8)), stored) << twips;
  }
}

TEST_F(SessionValues, HandlesRoundTripAndAOneBlankValueIsNoHandle) {
  WriteHandle("hWndSRCH", 0x01020304);
  EXPECT_EQ(ReadHandle("hWndSRCH"), 0x01020304);
  WriteValue("hWndSRCH", " ");
  EXPECT_FALSE(ReadHandle("hWndSRCH"));
}

TEST_F(SessionValues, ClearHandOverValuesRemovesTheHandOverOnly) {
  for (const char* name : {"DFAULT-FILE-NO", "DFAULT-PART-NO", "DFAULT-REGNO", "NUM_REPORTS", "DFAULT-BOX-NO"})
    WriteValue(name, "x");
  ClearHandOverValues();
  for (const char* name : {"DFAULT-FILE-NO", "DFAULT-PART-NO", "DFAULT-REGNO", "NUM_REPORTS"})
    EXPECT_FALSE(ReadValue(name)) << name;
  EXPECT_EQ(ReadValue("DFAULT-BOX-NO"), "x");
}

}  // namespace
}  // namespace brev::launcher
