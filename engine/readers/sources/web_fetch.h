// Web documents: "HTTP:", "HTTPS:" and "SHTTP:" names, and "FTP://" names
// of no FTP source, fetched into a work file through the WinInet calls with
// the index's TARQPDR.CFG settings. A page without a modification date is
// dated by its content checksum, so that a changed page is seen as changed.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine {

// Running checksum of a page, piece by piece.
struct Page_Checksum {
  std::int32_t sum = 0;
  std::int32_t counter = 0;
};

struct Web_Fetch_Settings {
  std::string user, password, proxy, post_data, post_url, agent = "Ombrel Web Fetch";
  bool always_checksum = false, ignore_region = false, cookies = false;
  std::string ignore_start, ignore_end;
};

Web_Fetch_Settings Read_Web_Fetch_Settings(const std::string& settings_file);
void Add_To_Page_Checksum(Page_Checksum& checksum, const std::string& piece, const Web_Fetch_Settings& settings);

// On success the name is the work file's name and the time stamp the page's.
bool Fetch_Web_Document(std::string& name, std::int32_t& time_stamp);
void Unload_HTTP_Fetch_Module();

// Called once at engine start-up. Lets document open fetch remote names; multiplex code 118, a web document fetched.
void Install_Web_Fetch();

}  // namespace brev::engine
