// The SQL bridge: lists and reads the records of SQL data sources for the
// engine, over the system's own SQL access layer.
//
// TARQ.SQL in the index folder names the sources, one block each; lines
// starting with "*" and lines of no known keyword are skipped:
//
//   SOURCE LETTERS                  a data source of BREVWIN.INI ([SQL LETTERS])
//   USER clerk                      the login, when the source needs one
//   LIST SELECT id, changed FROM letters
//                                   one row per document: its key and a stamp
//   RECORD SELECT subject, body FROM letters WHERE id = ?
//                                   the document's text; the key is bound to "?"
//
// No password is kept here: the data source's own settings reach the server.
// A document is named by its source, ":" and its key. A stamp that is a
// decimal number is the time stamp itself; any other text counts by its
// checksum, so that a changed value is seen as a change.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "engine/readers/sources/sql_bridge_calls.h"
#include "paths/paths.h"

namespace {

struct Source {
  std::string name, user, list, record;
};

struct Bridge {
  std::string index_folder;
  std::vector<Source> sources;
  std::size_t current = 0;  // the data source being scanned
  std::unique_ptr<brev::ado::Connection> connection;
  std::string connected_source;
  brev::ado::Recordset listing;
  std::string text;  // the open record
  std::string last_error;
};

std::map<std::int32_t, std::unique_ptr<Bridge>> bridges;
std::int32_t next_handle = 2;

Bridge* Find(std::int32_t handle) {
  const auto it = bridges.find(handle);
  return it == bridges.end() ? nullptr : it->second.get();
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<Source> Read_Rules(const std::string& index_folder) {
  std::vector<Source> sources;
  std::ifstream in(brev::paths::ToPosix(index_folder + "TARQ.SQL"), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '*') continue;
    const std::size_t blank = line.find_first_of(" \t");
    const std::string keyword = Upper(line.substr(0, blank));
    const std::string rest = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
    if (keyword == "SOURCE" && !rest.empty()) {
      sources.push_back(Source{rest, {}, {}, {}});
    } else if (sources.empty() || rest.empty()) {
      continue;
    } else if (keyword == "USER") {
      sources.back().user = rest;
    } else if (keyword == "LIST") {
      sources.back().list = rest;
    } else if (keyword == "RECORD") {
      sources.back().record = rest;
    }
  }
  return sources;
}

void Put_Text(const std::string& text, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

const Source* Source_Named(const Bridge& bridge, const std::string& name) {
  for (const Source& source : bridge.sources)
    if (Upper(source.name) == Upper(name)) return &source;
  return nullptr;
}

bool Connect(Bridge& bridge, const Source& source) {
  if (bridge.connection && bridge.connected_source == source.name) return true;
  bridge.connection = std::make_unique<brev::ado::Connection>();
  bridge.connection->Open(source.name, source.user);
  bridge.connected_source = source.name;
  return true;
}

std::int32_t Stamp_Of(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("0123456789-") == std::string::npos) {
    try {
      return static_cast<std::int32_t>(std::stoll(text));
    } catch (const std::exception&) {
    }
  }
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    sum += static_cast<std::int32_t>(static_cast<std::uint8_t>(text[i])) << (4 * (i % 6));
  return sum;
}

}  // namespace

// Only the bridge's calls leave the library.
#define BRIDGE_EXPORT __attribute__((visibility("default")))

extern "C" {

BRIDGE_EXPORT std::int32_t SQL_EnsureSQLBridgeAvailable(const char* /*engine_folder*/, const char* index_folder) {
  auto bridge = std::make_unique<Bridge>();
  bridge->index_folder = index_folder != nullptr ? index_folder : "";
  bridge->sources = Read_Rules(bridge->index_folder);
  const std::int32_t handle = next_handle++;
  bridges[handle] = std::move(bridge);
  return handle;
}

BRIDGE_EXPORT std::uint8_t SQL_OpenSQLRecord(std::int32_t handle, const char* key, const char*, const char*, std::int32_t* size,
                               std::int32_t* offset, std::int32_t* tertiary) {
  Bridge* bridge = Find(handle);
  if (bridge == nullptr || key == nullptr) return 0;
  const std::string name = key;
  const std::size_t colon = name.find(':');
  const Source* source = colon == std::string::npos ? nullptr : Source_Named(*bridge, name.substr(0, colon));
  if (source == nullptr || source->record.empty()) {
    bridge->last_error = "No SQL data source for " + name;
    return 0;
  }
  try {
    Connect(*bridge, *source);
    brev::ado::Recordset record;
    record.Open(source->record, *bridge->connection, {name.substr(colon + 1)});
    if (record.Eof()) {
      bridge->last_error = "No SQL record " + name;
      return 0;
    }
    bridge->text.clear();
    for (int field = 0; field < record.FieldCount(); ++field) {
      if (field > 0) bridge->text += "\r\n";
      bridge->text += record.Field(field).value_or("");
    }
  } catch (const brev::ado::Error& error) {
    bridge->last_error = error.what();
    return 0;
  }
  *size = static_cast<std::int32_t>(bridge->text.size());
  *offset = 0;
  *tertiary = 0;
  return 1;
}

BRIDGE_EXPORT void SQL_GetCharSQL(std::int32_t handle, std::int32_t* offset, std::uint8_t* character) {
  const Bridge* bridge = Find(handle);
  if (bridge == nullptr || *offset < 0 || static_cast<std::size_t>(*offset) >= bridge->text.size()) {
    *character = 0x1A;
    return;
  }
  *character = static_cast<std::uint8_t>(bridge->text[static_cast<std::size_t>((*offset)++)]);
}

BRIDGE_EXPORT void SQL_CloseRecord(std::int32_t handle) {
  if (Bridge* bridge = Find(handle)) bridge->text.clear();
}

BRIDGE_EXPORT std::uint8_t SQL_GetFirstDataSource(std::int32_t handle, const char*) {
  Bridge* bridge = Find(handle);
  if (bridge == nullptr) return 0;
  bridge->current = 0;
  if (bridge->sources.empty()) {
    bridge->last_error = "TARQ.SQL names no data source";
    return 0;
  }
  return 1;
}

BRIDGE_EXPORT std::uint8_t SQL_ScanFirstNext(std::int32_t handle, std::uint8_t first, char* key, std::int32_t size,
                               std::int32_t* time_stamp) {
  Bridge* bridge = Find(handle);
  if (bridge == nullptr || bridge->current >= bridge->sources.size()) return 0;
  const Source& source = bridge->sources[bridge->current];
  try {
    if (first != 0) {
      if (source.list.empty()) return 0;
      Connect(*bridge, source);
      bridge->listing.Open(source.list, *bridge->connection);
    } else if (!bridge->listing.Eof()) {
      bridge->listing.MoveNext();
    }
    if (bridge->listing.Eof()) return 0;
    const std::string record_key = bridge->listing.Field(0).value_or("");
    const std::string name = source.name + ":" + record_key;
    if (record_key.empty() || name.size() > static_cast<std::size_t>(size - 1)) {
      bridge->last_error = "SQL key too long or empty in " + source.name;
      return 0;
    }
    Put_Text(name, key, size);
    *time_stamp = bridge->listing.FieldCount() > 1 ? Stamp_Of(bridge->listing.Field(1).value_or("")) : 0;
    return 1;
  } catch (const brev::ado::Error& error) {
    bridge->last_error = error.what();
    return 0;
  }
}

BRIDGE_EXPORT std::uint8_t SQL_DoneOneDoNext(std::int32_t handle, char* name, std::int32_t size) {
  Bridge* bridge = Find(handle);
  if (bridge == nullptr || bridge->current >= bridge->sources.size()) return 0;
  Put_Text(bridge->sources[bridge->current].name, name, size);
  bridge->listing.Close();
  return ++bridge->current < bridge->sources.size() ? 1 : 0;
}

BRIDGE_EXPORT std::uint8_t SQL_GetLastError(std::int32_t handle, char* buffer, std::int32_t size) {
  Bridge* bridge = Find(handle);
  if (bridge == nullptr || bridge->last_error.empty()) return 0;
  Put_Text(bridge->last_error, buffer, size);
  bridge->last_error.clear();
  return 1;
}

BRIDGE_EXPORT void SQL_ShutDown(std::int32_t handle) { bridges.erase(handle); }
}
