// The text rules of the metadata page: date rewriting and field lookup.
#pragma once

#include <string>

namespace brev::pdfmodule {

// Rewrites XMP dates (2004-05-06T10:20:30+10:00) and PDF dates (fourteen
// digits, optionally a zone such as +10'00') as "month/day/year h:m:s" when
// `month_first`, else "day/month/year h:m:s"; a matched zone is dropped.
std::string Rewrite_Dates(const std::string& text, bool month_first);

// True when the process's locale at load time is English (United States).
bool Locale_Puts_Month_First();

// The value after the first "<field>: " (letters A-Z compared without case,
// also inside a longer name) up to the next `paragraph`; empty when absent.
std::string Find_Meta_Value(const std::string& text, const std::string& field, char paragraph);

}  // namespace brev::pdfmodule
