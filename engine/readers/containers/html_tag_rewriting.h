// A help page taken out of its help file is written to a work file with the
// links of five kinds of tag (a, img, body, link, frame) rebuilt: a link,
// image or background that names a stream of the same help file becomes
// the help-storage address "mk:@MSITStore:" + help file + "::/" + stream
// path. Every other byte of the page passes unchanged.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace brev::engine {

// The words of a tag: blank, '"', '<', '=' and '>' end a word and are
// dropped, as is the tag's last character; empty words are not kept.
std::vector<std::string> Split_Tag_Words(const std::string& tag);

// True when `tag` is a start tag of `element` (given in lower case).
bool Is_HTML_Tag(const std::string& tag, const std::string& element);

// The listed stream a link names (the whole path, or the file name of the
// link or of the path; case ignored); false when there is none.
bool Find_CHM_Page(const std::string& link, const std::vector<std::string>& pages, std::string& page);

// The tag rebuilt when it is one of the five elements; any other unchanged.
std::string Rewrite_HTML_Tag(const std::string& tag, const std::vector<std::string>& pages,
                             const std::string& help_file);

// Writes the page to `out` with its tags rewritten; the number of
// characters written.
std::int64_t Write_Rewritten_Page(const std::vector<std::uint8_t>& page, const std::vector<std::string>& pages,
                                  const std::string& help_file, std::ostream& out);

}  // namespace brev::engine
