// FTP sources: the servers TARQ.FTP names, whose files are documents named
// "ftp://" + site name + path. A document is fetched into a work file before
// it is read; the scan walks each server's folders under its own rules.
// One connection per engine instance is kept and reused while host, user,
// password and proxy stay the same.
#pragma once

#include "engine/readers/frame/scan_members.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brev::engine {

struct FTP_Source {
  std::string site_name, domain, user, password, root;
  std::uint16_t port = 21;
  std::vector<std::string> rules;
};

bool Load_WinInet_For_FTP();
void Load_FTP_Rules(const std::string& rules_file);
void Free_FTP_Sources();
const std::vector<FTP_Source>& FTP_Sources();
bool Connect_FTP_Source(const std::string& host, const std::string& user, const std::string& password,
                        std::uint16_t port);
void Disconnect_FTP();
// Registered by Load_WinInet_For_FTP to run when the process ends.
void Close_FTP_At_Exit();
// The connection handle Connect_FTP_Source keeps (null when not connected).
void* FTP_Connection_Handle();
int FTP_Source_Of_Name(const std::string& name);
bool Download_FTP_Document(std::string& name, std::size_t maximum, int source, std::int32_t time_stamp);
std::string Get_FTP_Last_Response();
// The reader frame's fetch of an "FTP://" name whose site a source names;
// other names are left alone (for the web fetch). False when the fetch fails.
struct ReaderState;
bool Fetch_FTP_Document(ReaderState& r, std::string& name);
void Scan_FTP_Sources(Scan_Members& members);

// Called once at engine start-up. Lets database close free the FTP sources.
void Install_FTP_Source();

}  // namespace brev::engine
