// The imaging viewer control of the forms: an image control that shows a
// picture file and reports how that went through its two events. Status
// gives kViewerShown, or why nothing is shown; ErrorText gives the reason
// when the file is a picture of a known format that cannot be read.
#pragma once

#include <string>

#include "forms/event.h"
#include "imaging/image_control.h"

namespace brev::imaging {

inline constexpr int kViewerShown = 0;
inline constexpr int kViewerCannotView = 3;       // the file cannot be opened (a folder, no access)
inline constexpr int kViewerUnsupported = 4;      // the file is no picture format the control reads
inline constexpr int kViewerFileNotFound = 259;   // there is no such file

class ImageViewerControl : public ImageControl {
 public:
  using ImageControl::ImageControl;

  // Shows the file (a POSIX path), then raises Status, or ErrorText for a
  // damaged picture. Whatever was shown before is cleared first.
  void ShowFile(const std::string& file);

  forms::Event<std::string> ErrorText;
  forms::Event<int> Status;
};

}  // namespace brev::imaging
