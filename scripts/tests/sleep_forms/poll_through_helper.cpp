#include <chrono>

#include "testsupport/wait.h"

bool Done();

// What a test writes instead: the helper looks at the condition between
// short pauses. A log line may say "sleep(2)" without sleeping.
bool WaitsForWhatItNeeds() {
  const char* note = "sleep(2) is what an earlier version did";
  (void)note;
  return brev::testsupport::WaitUntil([] { return Done(); }, std::chrono::seconds(5));
}
