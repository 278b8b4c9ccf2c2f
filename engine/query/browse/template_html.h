// Documents of the template-rendered sources (SQL rows, XML files, Notes
// documents) shown as HTML: the open document's paragraphs become the named
// fields of an HTML (or XML) template of the index folder, with the hits
// marked by the source's TARQ.RSC texts or the engine's hit anchors.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine {

// Data source, key and template name of a document name of format 45, 62
// or 63; false when the name lacks its separator.
struct Template_Source {
  std::string data_source;
  std::string key;
  std::string source;
};
bool Split_Template_Source(const std::string& name, std::uint8_t format, Template_Source& out);

// The first template of source in the index folder, or empty. Clears the
// one-shot result-template option.
std::string Find_HTML_Template(const std::string& source);

// Renders the open document through its template into a new work file;
// true with name set to the file (cut to max_length) when one was written.
bool Render_Template_HTML(std::string& name, std::size_t max_length, std::uint8_t format);

// Text with &, <, > and " as HTML entities.
std::string Escape_HTML(std::string_view text);

}  // namespace brev::engine
