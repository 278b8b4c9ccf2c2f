// FTP transfers, deletes, new folders and listings on a logged-in
// connection. Each call reuses the connection's control channel; a fetched
// file appears under its name only when it arrived whole.
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "curl_transfer.h"
#include "internet_objects.h"
#include "paths/paths.h"
#include "wininet/wininet_settings.h"

using namespace brev::wininet;

namespace {

// The connection's handle, made ready for one more call.
CURL* Ready(FtpConnection& connection, ReplyCapture& replies) {
  curl_easy_reset(connection.curl);  // keeps the open control connection
  ApplyEndpoint(connection.curl, connection.endpoint, &replies);
  return connection.curl;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* file) {
  return std::fread(data, size, count, static_cast<FILE*>(file)) * size;
}

std::string LocalPath(const char* windows_path) {
  return windows_path ? brev::paths::ToPosix(windows_path) : std::string();
}

FILETIME FileTimeOf(time_t unix_time) {
  const uint64_t ticks = (static_cast<uint64_t>(unix_time) + 11644473600ULL) * 10000000ULL;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

// One line of an MLSD listing ("type=file;size=12;modify=20240102030405; name")
// as find data; false for the listed folder itself and its parent.
bool ParseListingLine(const std::string& line, WIN32_FIND_DATAA& data) {
  const size_t gap = line.find("; ");
  if (gap == std::string::npos) return false;
  const std::string name = line.substr(gap + 2);
  if (name.empty() || name.size() >= sizeof(data.cFileName)) return false;
  std::memset(&data, 0, sizeof(data));
  data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  std::istringstream facts(line.substr(0, gap + 1));
  std::string fact;
  while (std::getline(facts, fact, ';')) {
    const size_t equals = fact.find('=');
    if (equals == std::string::npos) continue;
    std::string key = fact.substr(0, equals);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = fact.substr(equals + 1);
    if (key == "type") {
      if (value == "cdir" || value == "pdir") return false;
      if (value == "dir") data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else if (key == "size") {
      const uint64_t size = std::strtoull(value.c_str(), nullptr, 10);
      data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
      data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    } else if (key == "modify" && value.size() >= 14 &&
               std::all_of(value.begin(), value.begin() + 14, [](char c) { return c >= '0' && c <= '9'; })) {
      // Digits only: the line comes from the server, and a throw here would
      // cross libcurl's frames.
      const auto number = [&value](size_t at, size_t length) { return std::atoi(value.substr(at, length).c_str()); };
      std::tm parts{};
      parts.tm_year = number(0, 4) - 1900;
      parts.tm_mon = number(4, 2) - 1;
      parts.tm_mday = number(6, 2);
      parts.tm_hour = number(8, 2);
      parts.tm_min = number(10, 2);
      parts.tm_sec = number(12, 2);
      data.ftLastWriteTime = FileTimeOf(timegm(&parts));  // MLSD times are UTC
      data.ftCreationTime = data.ftLastWriteTime;
      data.ftLastAccessTime = data.ftLastWriteTime;
    }
  }
  std::memcpy(data.cFileName, name.data(), name.size());
  return true;
}

// "*.*" matches every name, as on Windows; other patterns as the shell's.
bool NameMatches(const std::string& pattern, const char* name) {
  if (pattern.empty() || pattern == "*.*" || pattern == "*") return true;
  return fnmatch(pattern.c_str(), name, 0) == 0;
}

// A folder listing read line by line as it arrives, each line kept only as
// long as it may name a file and each entry only when it matches: a server
// cannot make the listing take more memory than the limits allow.
class ListingReader {
 public:
  ListingReader(std::string pattern, const Limits& limits) : pattern_(std::move(pattern)), limits_(limits) {}

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* reader = static_cast<ListingReader*>(user);
    const std::string_view piece(data, size * count);
    return reader->Take(piece) ? piece.size() : 0;
  }

  // The last line, when the listing did not end with a line break.
  void Finish() {
    if (!line_.empty() && !skipping_) Line();
    line_.clear();
  }

  bool TooMany() const { return too_many_; }
  std::vector<WIN32_FIND_DATAA>& Entries() { return entries_; }

 private:
  bool Take(std::string_view piece) {
    while (!piece.empty()) {
      const size_t end = piece.find('\n');
      const std::string_view part = piece.substr(0, end);
      if (!skipping_) {
        if (line_.size() + part.size() > limits_.listing_line_bytes) {
          skipping_ = true;  // too long to name a file: passed over to its end
          line_.clear();
        } else {
          line_.append(part);
        }
      }
      if (end == std::string_view::npos) break;
      if (!skipping_ && !Line()) return false;
      skipping_ = false;
      line_.clear();
      piece.remove_prefix(end + 1);
    }
    return true;
  }

  bool Line() {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    WIN32_FIND_DATAA data;
    if (!ParseListingLine(line_, data) || !NameMatches(pattern_, data.cFileName)) return true;
    if (entries_.size() >= limits_.listing_entries) {
      too_many_ = true;
      return false;
    }
    entries_.push_back(data);
    return true;
  }

  const std::string pattern_;
  const Limits limits_;
  std::string line_;
  bool skipping_ = false;
  bool too_many_ = false;
  std::vector<WIN32_FIND_DATAA> entries_;
};

// Runs "VERB name" on the last part of a remote path, in the folder before
// it, entered as a transfer would enter it: the control connection may stand
// in any folder after earlier calls.
BOOL CommandOnEntry(HINTERNET handle, const char* remote_path, const char* verb) {
  auto connection = Find<FtpConnection>(handle, {Kind::kFtpConnection});
  if (!connection) return FALSE;
  if (!remote_path || !*remote_path) return Fail(ERROR_INVALID_PARAMETER);
  std::string path(remote_path);
  if (path.find_first_of("\r\n") != std::string::npos) return Fail(ERROR_INVALID_PARAMETER);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // a folder may be named with its slash
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard busy(connection->busy);
  ReplyCapture replies;
  CURL* curl = Ready(*connection, replies);
  const std::string url = FtpUrl(connection->endpoint, folder);
  const std::string command = std::string(verb) + " " + name;
  curl_slist* commands = curl_slist_append(nullptr, command.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
  const BOOL done = Perform(curl, replies);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
  curl_slist_free_all(commands);
  return done;
}

}  // namespace

extern "C" BOOL FtpGetFileA(HINTERNET handle, const char* remote_file, const char* local_file, BOOL fail_if_exists,
                            DWORD, DWORD flags, DWORD_PTR) {
  auto connection = Find<FtpConnection>(handle, {Kind::kFtpConnection});
  if (!connection) return FALSE;
  if (!remote_file || !*remote_file) return Fail(ERROR_INVALID_PARAMETER);
  const std::string target = LocalPath(local_file);
  if (target.empty()) return Fail(ERROR_INVALID_PARAMETER);
  std::error_code ignored;
  if (fail_if_exists && std::filesystem::exists(target, ignored)) return Fail(ERROR_FILE_EXISTS);

  // The file arrives under a private name beside the target and takes the
  // target's name only when it is whole: a failure leaves any old file as it was.
  std::string staging = target + ".partXXXXXX";
  const int descriptor = mkstemp(staging.data());
  if (descriptor < 0) return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    close(descriptor);
    unlink(staging.c_str());
    return Fail(ERROR_ACCESS_DENIED);
  }
  std::lock_guard busy(connection->busy);
  ReplyCapture replies;
  CURL* curl = Ready(*connection, replies);
  const std::string url = FtpUrl(connection->endpoint, remote_file);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, (flags & 3) == FTP_TRANSFER_TYPE_ASCII ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  BOOL done = Perform(curl, replies);
  if (std::fclose(file) != 0 && done) done = Fail(ERROR_ACCESS_DENIED);
  if (done && std::rename(staging.c_str(), target.c_str()) != 0) done = Fail(ERROR_ACCESS_DENIED);
  if (!done) unlink(staging.c_str());
  return done;
}

extern "C" BOOL FtpPutFileA(HINTERNET handle, const char* local_file, const char* remote_file, DWORD flags,
                            DWORD_PTR) {
  auto connection = Find<FtpConnection>(handle, {Kind::kFtpConnection});
  if (!connection) return FALSE;
  if (!remote_file || !*remote_file) return Fail(ERROR_INVALID_PARAMETER);
  const std::string source = LocalPath(local_file);
  FILE* file = source.empty() ? nullptr : std::fopen(source.c_str(), "rb");
  if (!file) return Fail(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
  std::lock_guard busy(connection->busy);
  ReplyCapture replies;
  CURL* curl = Ready(*connection, replies);
  const std::string url = FtpUrl(connection->endpoint, remote_file);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, (flags & 3) == FTP_TRANSFER_TYPE_ASCII ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, file);
  const BOOL done = Perform(curl, replies);
  std::fclose(file);
  return done;
}

extern "C" BOOL FtpDeleteFileA(HINTERNET handle, const char* remote_file) {
  return CommandOnEntry(handle, remote_file, "DELE");
}

extern "C" BOOL FtpCreateDirectoryA(HINTERNET handle, const char* remote_directory) {
  return CommandOnEntry(handle, remote_directory, "MKD");
}

extern "C" HINTERNET FtpFindFirstFileA(HINTERNET handle, const char* search_file, WIN32_FIND_DATAA* find_data, DWORD,
                                       DWORD_PTR) {
  auto connection = Find<FtpConnection>(handle, {Kind::kFtpConnection});
  if (!connection) return nullptr;
  if (!find_data) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string search = search_file ? search_file : "";
  for (char& c : search) {
    if (c == '\\') c = '/';
  }
  const size_t slash = search.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : search.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? search : search.substr(slash + 1);

  ListingReader listing(pattern, CurrentLimits());
  {
    std::lock_guard busy(connection->busy);
    ReplyCapture replies;
    CURL* curl = Ready(*connection, replies);
    const std::string url = FtpUrl(connection->endpoint, folder);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ListingReader::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    const BOOL listed = Perform(curl, replies);
    if (listing.TooMany()) {
      Fail(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (!listed) return nullptr;
  }
  listing.Finish();
  auto result = std::make_shared<FindResult>();
  result->entries = std::move(listing.Entries());
  if (result->entries.empty()) {
    Fail(ERROR_NO_MORE_FILES);
    return nullptr;
  }
  *find_data = result->entries[0];
  result->next = 1;
  SetLastError(ERROR_SUCCESS);
  return AddObject(std::move(result), reinterpret_cast<uintptr_t>(handle));
}

extern "C" BOOL InternetFindNextFileA(HINTERNET find, void* find_data) {
  auto result = Find<FindResult>(find, {Kind::kFind});
  if (!result) return FALSE;
  if (!find_data) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard busy(result->busy);
  if (result->next >= result->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  std::memcpy(find_data, &result->entries[result->next++], sizeof(WIN32_FIND_DATAA));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
