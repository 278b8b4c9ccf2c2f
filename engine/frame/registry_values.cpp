/*
 * Reads and writes text values under one fixed, upper-cased engine key, in either the machine root
 * or the user root. Both readers share one routine that puts the default in the caller's buffer
 * first and replaces it only when the root passes a file access test and the value is found. The
 * writers go straight to the registry without that test.
 */
#include "engine/frame/registry_values.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/frame/code_pages.h"
#include "registry/registry.h"

namespace brev::engine {

namespace {

std::string Engine_Key(std::string_view key) {
  return Upper_Case_String("SOFTWARE\\Nerreth\\Tarq\\6.0\\" + std::string(key));
}

// Full access to a root: its file (or, before it exists, its folder) may be written.
bool Full_Access(registry::Root root) {
  const std::string file = registry::RootFile(root);
  if (::access(file.c_str(), F_OK) == 0) return ::access(file.c_str(), R_OK | W_OK) == 0;
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
  // A folder that does not exist yet counts as full access, so the read goes on and the default
  // stands if no value is found.
  return ::access(folder.c_str(), F_OK) != 0 || ::access(folder.c_str(), W_OK) == 0;
}

int32_t Place(char* buffer, int32_t buffer_size, std::string_view text) {
  if (buffer == nullptr || buffer_size <= 0) return 0;
  // One byte is kept for the NUL: ten characters put in a buffer of 8 leave seven and return 7.
  const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(buffer_size - 1)));
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

int32_t Get_Value(registry::Root root, std::string_view key, std::string_view name, std::string_view default_value,
                  int32_t buffer_size, char* buffer) {
  int32_t length = Place(buffer, buffer_size, default_value);
  if (!Full_Access(root)) return length;
  if (const auto value = registry::ReadValue(root, Engine_Key(key), name)) {
    // The stored text overwrites the default from the first byte, so the length returned is that
    // of the later text, even when it is shorter.
    length = Place(buffer, buffer_size, *value);
  }
  return length;
}

}  // namespace

void Set_Machine_Registry_Value(std::string_view key, std::string_view name, std::string_view text) {
  registry::WriteValue(registry::Root::Machine, Engine_Key(key), name, text);
}

void Set_User_Registry_Value(std::string_view key, std::string_view name, std::string_view text) {
  registry::WriteValue(registry::Root::User, Engine_Key(key), name, text);
}

int32_t Get_Machine_Registry_Value(std::string_view key, std::string_view name, std::string_view default_value,
                                   int32_t buffer_size, char* buffer) {
  return Get_Value(registry::Root::Machine, key, name, default_value, buffer_size, buffer);
}

int32_t Get_User_Registry_Value(std::string_view key, std::string_view name, std::string_view default_value,
                                int32_t buffer_size, char* buffer) {
  return Get_Value(registry::Root::User, key, name, default_value, buffer_size, buffer);
}

}  // namespace brev::engine
