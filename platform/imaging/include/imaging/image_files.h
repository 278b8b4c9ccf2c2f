// Picture files: TIFF through libtiff (every page, resolution kept), other
// formats through Qt's image readers. Writers put one page at a time into a
// TIFF, either as the whole file or appended as its next page.
#pragma once

#include <QImage>

#include <string>

namespace brev::imaging {

struct Picture {
  QImage image;
  double x_dpi = 0;  // 0 = unknown
  double y_dpi = 0;
};

// Page `page` (from 0) of a picture file (a POSIX path); false when the file
// cannot be read as a picture or has no such page.
bool ReadPicture(const std::string& file, Picture& picture, int page = 0);
// Whether the file begins as a picture format this module reads (the
// picture itself may still be damaged).
bool IsPictureFile(const std::string& file);
// The number of pages (1 for formats without pages); 0 when unreadable.
int PageCount(const std::string& file);
// Writes the picture as a TIFF page: the whole file, or with `append` the
// file's next page (made when missing). False on any failure.
bool WriteTiffPage(const std::string& file, const Picture& picture, bool append);

}  // namespace brev::imaging
