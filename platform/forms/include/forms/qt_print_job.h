// A print job on Qt's print support: lines of text down the page in the
// current font, a new page when one is full.
#pragma once

#include <memory>
#include <string>

#include "forms/ui_services.h"

namespace brev::forms {

// On the default printer, or into a PDF file when `pdf_file` is given.
std::unique_ptr<PrintJob> StartQtPrintJob(const std::string& document_name, const std::string& pdf_file = {});

}  // namespace brev::forms
