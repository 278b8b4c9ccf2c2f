// The database a record detail window belongs to. The record layer has one
// connection selection and one folder and prefix for the whole program, so
// a window keeps its own and selects them again whenever it becomes active.
//
// Fixed at load: the connection (NextFormConnection, replaced by the handle
// setDirInfo gives), the database name (by that connection), and the folder,
// prefix and image folder: those setDirInfo gives, else the session list's
// row of that name, else the session's own.
#pragma once

#include <cstdint>
#include <string>

namespace brev::details {

class DetailContext {
 public:
  // Load: takes NextFormConnection and selects it on the record layer.
  void AdoptAtLoad();
  // setDirInfo: the opener's handle, folder and prefix.
  void GiveDirInfo(int16_t handle, const std::string& folder, const std::string& prefix);

  int16_t Connection() const { return connection_; }
  // The name kept at load (10 characters as the session list keeps it, or
  // empty when no database has the connection).
  const std::string& DatabaseName() const { return name_; }
  std::string Folder() const;
  std::string Prefix() const;
  std::string ImageFolder() const;
  // The window's database is the session's: only then is its record handed
  // to the launcher (a global search window reaches other databases on the
  // session's connection).
  bool IsSessionDatabase() const;

  // Activation: selects the connection, then the folder and prefix given by
  // setDirInfo when neither is blank, else the session's.
  void Select() const;
  // The folder and prefix rule alone (setCurrentDir).
  void SelectFolder() const;

 private:
  int16_t connection_ = 0;
  std::string name_;
  std::string given_folder_, given_prefix_;
};

}  // namespace brev::details
