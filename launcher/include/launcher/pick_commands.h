// The Pick menu: adds the item last handed over by a module (DFAULT-BOX-NO,
// DFAULT-REGNO, DFAULT-FILE-NO with DFAULT-PART-NO) to the signed-on user's
// picking list after checking it exists and asking the user; a stored entry
// is acknowledged by the menu's caption reading "OK" for one second.
#pragma once

#include <functional>
#include <string>

namespace brev::forms {
class Form;
class Menu;
}  // namespace brev::forms

namespace brev::launcher {

void PickBoxCommand(forms::Form& window, forms::Menu& pick_menu);
void PickDocumentCommand(forms::Form& window, forms::Menu& pick_menu);
void PickFileCommand(forms::Form& window, forms::Menu& pick_menu);

// A handed-over part number as looked up and stored: a number in four digits
// ("7" -> "0007"); anything else unchanged, in four characters.
std::string FormatPartNumber(const std::string& part);

// Seconds since midnight; replaceable for tests (nullptr: the system clock).
using SecondsClock = std::function<double()>;
void SetPickClock(SecondsClock clock);
// Waits until one second has passed on the clock, or until it has gone back
// past midnight.
void WaitOneSecond(const SecondsClock& clock);

}  // namespace brev::launcher
