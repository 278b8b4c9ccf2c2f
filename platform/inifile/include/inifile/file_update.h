// Whole-file reads and crash-safe rewrites of small settings files.
//
// A rewrite goes to a temporary file in the same folder, which then replaces
// the file by rename, so a reader sees either the old or the new text. Writers
// hold an exclusive flock on "<file>.lock" from the read to the rename, so two
// processes that change the same file one after the other never lose each
// other's changes.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace brev::inifile {

// The file's bytes; nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Reads the file (empty text when it does not exist yet), lets `change` edit
// the text and rewrites the file when `change` returns true. Returns false
// when the file could not be locked, read or written (errno tells why), and
// also when `change` returned false.
bool UpdateFileLocked(const std::string& path, const std::function<bool(std::string& text)>& change);

}  // namespace brev::inifile
