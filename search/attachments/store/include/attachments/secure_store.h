// The secure component store: on a records back end of type 4 the component
// files of attachment versions live on an FTP server named in the database's
// DB record of the standard database; the image folder only stages them.
//
// The store speaks FTP with explicit TLS; the server's certificate and name
// are checked against the CA file BREVWIN.INI names ([SecureComponentStore]
// CaFile; the system's store when blank). Plain FTP is used only when
// [SecureComponentStore] AllowPlainFtp=1, and then traced.
//
// Stored names follow the store's naming rule (digits, one backslash, digits,
// a dot, one to nine letters or digits); no other name reaches a local or a
// remote path.
#pragma once

#include <cstdint>
#include <string>

#include "wininet/wininet.h"

namespace brev::attachments {

// Read from the DB record of the current database, once at start-up.
struct SecureStoreSettings {
  std::string Server;    // up to 200 characters
  std::string Port;      // up to 6
  std::string Folder;    // up to 250
  std::string UserName;  // up to 50
  std::string Password;  // up to 50
};

// Reads the settings: -1 when the DB record was read and names a server, else
// 0. Shows "Can't open DB file" / "Error reading Database file" when the
// record cannot be reached. Leaves file 26 closed and the record layer on the
// current database.
int16_t LoadSecureComponentSettings();
// The settings last read.
const SecureStoreSettings& SecureComponentSettings();
// Their folder with a backslash at its end; empty when Folder is blank.
const std::string& RemoteFolder();

// Whether the program uses the store: set by the search program's start-up
// on the back end of type 4 from LoadSecureComponentSettings (-1 found, 0 not).
void SetSecureComponentsLoaded(int16_t loaded);
// True while the settings were loaded at start-up (the program's one flag).
bool SecureComponentsEnabled();

// Transfers one stored component by option: -1 get (with the version's date
// and time as the file's times), 0 put (the local copy removed after it), 1
// delete the local copy, 2 delete the stored file; any other option is shown
// as "Invalid SecureComponent Option". False when the transfer failed, the
// name was refused or the option is unknown.
bool SecureComponentTransfer(const std::string& file_name, int16_t option);

// The date and time of the version that holds a stored component, by the
// component's stored name (one bound value), over the version and component
// tables of the records database's prefix, in SQL Server's dialect or
// Oracle's.
std::string VersionTimesQuery(bool sql_server, const std::string& prefix);

// The session and connection of one transfer; 0 (null) after the failure has
// been shown.
HINTERNET OpenFtpSession();
HINTERNET ConnectFtpServer(HINTERNET session);

// The port of a port text: its value when it is digits from 1 to 65,535,
// else 0 (the service's default port).
INTERNET_PORT FtpPortNumber(const std::string& port);

}  // namespace brev::attachments
