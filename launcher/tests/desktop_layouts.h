// The layout check of the installed programs' windows as the user sees them,
// with the sample's records in them: asked of the programs' test control
// windows (LAYOUT), the offences that a window's own design makes passed over.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designed_layout_offences.h"
#include "desktop_steps.h"

namespace brev::road {

// The offences of one shown form, one a line; "no answer" when the program
// did not answer.
inline std::string LayoutOffencesOf(const Desktop& desktop, const std::string& program, const std::string& form) {
  const std::vector<std::string> lines = Lines(desktop.Ask(program, "LAYOUT|" + form));
  if (lines.empty()) return "no answer\n";
  std::string listed;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (app::testing::DesignedLayoutOffences().count(lines[i]) == 0) listed += lines[i] + "\n";
  return listed;
}

// Every shown form of the program holds its layout.
inline void ExpectShownFormsHoldTheirLayout(const Desktop& desktop, const std::string& program) {
  for (const FormInfo& form : desktop.Forms(program))
    if (form.visible) {
      EXPECT_EQ(LayoutOffencesOf(desktop, program, form.name), "") << program << " " << form.name;
    }
}

}  // namespace brev::road
