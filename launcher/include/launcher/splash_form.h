// The splash window: checks the standard database's release, publishes the
// engine letter and the work area, opens the user files and, five seconds
// after it is shown, runs the sign-on path.
#pragma once

#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::launcher {

// "Version " + the 8-character version + " (Patch No " + patch + ")" when
// the 4-character patch number is not blank.
std::string VersionLine(const std::string& version, const std::string& patch);
// "(build mmm d yyyy)" from the program file's date; empty when unknown.
std::string BuildLine();
// The version line the splash showed, trimmed (empty before it loaded).
const std::string& RememberedVersion();

// The about box, opened below the main window from its Help menu.
class AboutForm : public forms::Form {
 public:
  AboutForm();
  forms::Image* imgTitle = nullptr;  // the title picture at the top
  forms::Label* lblVersion = nullptr;
  forms::Label* lblBuild = nullptr;

 protected:
  void Form_Load() override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;
};

class SplashForm : public forms::Form {
 public:
  SplashForm();
  forms::Image* Image1 = nullptr;
  forms::Label* lblVersion = nullptr;
  forms::Label* lblBuild = nullptr;
  forms::Timer* Timer1 = nullptr;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

 private:
  void Timer1_Timer();
  bool activated_ = false;
};

}  // namespace brev::launcher
