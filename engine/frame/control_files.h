// Control files: the files the engine takes instructions from (TARQ.SET,
// TARQ.CFG, TARQ.NET, TARQ.SWP, the sources' rule files ...), and the one
// rule for what they may name. HACKING.md lists every such file and keyword.
//
// A file that only the runner or root may write, in a folder only they may
// write (file_trust.h), is the runner's own: what it names is obeyed as
// written. A link at its name is followed only where it is the runner's own
// (in a folder only they may write); in a folder others may write it is
// refused, named, and the file not found (though not Missing: TARQ.CFG's
// reader stops rather than read no rules). Any other file is data,
// and an error's quote of it stays out of the audit file (audit.h). A
// keyword of it that names a file or folder is obeyed only as one name
// inside the file's own folder: a bare name (no separator, drive, "." or
// ".."), with no link at it, reached from the folder held open since the
// file was read; a placeholder of it is not filled from the runner's
// environment; and a file whose every line is handed to a module that opens
// or runs what it names is not handed on at all.
// What is refused is named on one host message line (once per instance), and
// the caller goes on as if the keyword were not there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/frame/audit.h"

namespace brev::engine {

// One name inside a folder, in the engine's form: not empty; no "\", "/" or
// ":"; not "." or ".."; no control character.
bool Is_Bare_Name(std::string_view name);

// A folder held open (O_PATH) for the names read from a file in it.
class Held_Folder {
 public:
  explicit Held_Folder(int fd) : fd_(fd) {}
  ~Held_Folder();
  Held_Folder(const Held_Folder&) = delete;
  Held_Folder& operator=(const Held_Folder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A name of a keyword kept to the folder of the file that gave it: reached
// later through the folder held, never through the folder's path again.
struct Name_In_Folder {
  std::shared_ptr<const Held_Folder> folder;
  std::string engine_path;  // the folder's engine path and the name, for messages and lookups without case
  // The host's spelling of the name in the folder (its case as found there).
  std::string Host_Name() const;
};

class Control_File {
 public:
  // Reads the file at the engine path (relative ones against the current
  // folder), following no link others may have put there (file_trust.h); a
  // name that is not a plain file (a folder, a pipe) is not found.
  static Control_File Read(const std::string& engine_path);
  // The same for the file at the POSIX path, named by the engine path.
  static Control_File Read_Host(const std::string& host_path, const std::string& engine_path);

  bool Found() const { return folder_ != nullptr; }
  // A link at the name was refused, and named (the file is not found).
  bool Link_Refused() const { return link_refused_; }
  // Nothing stands at the name: not found, and not for a link refused or
  // for something there that could not be read as a plain file.
  bool Missing() const { return missing_; }
  // Only the runner or root may write the file and its folder.
  bool Trusted() const { return Found() && standing_.empty(); }
  const std::string& Text() const { return text_; }
  const std::string& Engine_Path() const { return engine_path_; }
  // The engine path of the file's folder, ending in "\" ("" for the current folder).
  const std::string& Folder() const { return folder_path_; }
  const std::shared_ptr<const Held_Folder>& Held() const { return folder_; }

  // Where a keyword's value that names a file or folder leads: the value
  // itself from a trusted file; from another, the engine path of the bare
  // name in the file's folder, or nothing (refused, and named).
  std::optional<std::string> Place(std::string_view keyword, std::string_view value) const;
  // The same for a file the caller opens later by descriptor: the name in
  // the folder held, or nothing (refused, and named). From a trusted file
  // the name is the value with no folder held.
  std::optional<Name_In_Folder> Place_In_Folder(std::string_view keyword, std::string_view value) const;
  // Names a keyword of this file refused, and why.
  void Refuse(std::string_view keyword, std::string_view why) const;

 private:
  std::string engine_path_, folder_path_, text_;
  std::shared_ptr<const Held_Folder> folder_;
  // Why the file is not the runner's own ("" when it is).
  std::string standing_;
  bool link_refused_ = false;
  bool missing_ = false;
  // Held while the text of a file others may write is in use (audit.h).
  std::shared_ptr<const Audit_Details_Withheld> withheld_;
};

// Whether the file at the engine path may be handed to a module that opens or
// runs what it names beyond the engine's sight (the sources' rule files):
// true when it is missing or trusted; else false, its `keyword` refused and
// named (a link refused at its name is named as that).
bool Module_May_Obey(const std::string& engine_path, std::string_view keyword);

}  // namespace brev::engine
