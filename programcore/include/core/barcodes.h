// Scanned barcodes arrive in the number boxes as typed text ending in "[%]".
// A completed scan is replaced by the number of the record it names, or
// refused with a message and the box emptied; text without the marker is
// ordinary typing and left alone.
#pragma once

#include <cstdint>

namespace brev::forms {
class Control;
}

namespace brev::core {

// Each answers true for a completed scan that was accepted.
bool ValidateFileBarcode(forms::Control& file_box, forms::Control& part_box);
bool ValidateDocumentBarcode(forms::Control& registration_box);
bool ValidateBoxBarcode(forms::Control& box_number_box);
bool ValidateSpaceBarcode(forms::Control& space_number_box);
int16_t BcAOVal(forms::Control& officer_box);
// Cuts the box's text at the marker; always true.
bool StripBarcodeMarker(forms::Control& box);

}  // namespace brev::core
