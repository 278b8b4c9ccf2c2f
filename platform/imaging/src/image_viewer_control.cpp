/*
 * Opens a picture file in the control after checking, in order, that it exists, can be read and is
 * a supported kind, and raises Status or ErrorText to tell the outcome.
 */
#include "imaging/image_viewer_control.h"

#include <unistd.h>

#include <filesystem>

#include "imaging/image_files.h"

namespace brev::imaging {

void ImageViewerControl::ShowFile(const std::string& file) {
  namespace fs = std::filesystem;
  SetFileName("");
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) {
    Status.Raise(kViewerFileNotFound);
    return;
  }
  if (!fs::is_regular_file(status) || access(file.c_str(), R_OK) != 0) {
    Status.Raise(kViewerCannotView);
    return;
  }
  if (!IsPictureFile(file)) {
    Status.Raise(kViewerUnsupported);
    return;
  }
  SetFileName(file);
  // Damage is known only once SetFileName has tried the file, so this check comes last.
  if (ErrCode() != kImageOk) {
    ErrorText.Raise("The picture in " + fs::path(file).filename().string() + " is damaged and cannot be shown.");
    return;
  }
  Status.Raise(kViewerShown);
}

}  // namespace brev::imaging
