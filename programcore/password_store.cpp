/*
 * Stores one libsodium hash per user in a password table and checks passwords against it. Open
 * starts the library before it builds a store, and Set and Verify both pass the password through
 * Normalise, so the two must keep using the same rules. User ids lose their trailing blanks before
 * they reach the table.
 */
#include "core/password_store.h"

#include <sodium.h>

#include <stdexcept>

#include "codepage/codepage.h"

namespace brev::core {
namespace {

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void EnsureSodium() {
  // The static runs sodium_init once; it returns 1 if the library was already started, so only a
  // negative result is a failure.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("password store: libsodium cannot start");
}

}  // namespace

// " Secret " and "SECRET" both become "SECRET"; changing this would stop stored hashes from
// matching.
std::string PasswordStore::Normalise(std::string_view password) {
  while (!password.empty() && password.front() == ' ') password.remove_prefix(1);
  return codepage::ToUpper1252(TrimRight(password));
}

PasswordStore PasswordStore::Open(const std::string& database_folder, bool create) {
  EnsureSodium();
  return PasswordStore(recordio::OpenPasswordTable(database_folder, create));
}

PasswordStore::PasswordStore(std::unique_ptr<recordio::PasswordTable> table) : table_(std::move(table)) {}
PasswordStore::PasswordStore(PasswordStore&& other) noexcept = default;
PasswordStore& PasswordStore::operator=(PasswordStore&& other) noexcept = default;
PasswordStore::~PasswordStore() = default;

void PasswordStore::Set(std::string_view user_id, std::string_view password) {
  const std::string plain = Normalise(password);
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password store: out of memory while hashing");
  // The length kept is that of the normalised password, in bytes.
  table_->Put(TrimRight(user_id), hash, static_cast<int>(plain.size()));
}

bool PasswordStore::Verify(std::string_view user_id, std::string_view password) const {
  const auto hash = table_->Hash(TrimRight(user_id));
  if (!hash) return false;
  const std::string plain = Normalise(password);
  // The stored string carries its own salt and cost settings.
  return crypto_pwhash_str_verify(hash->c_str(), plain.data(), plain.size()) == 0;
}

std::optional<int> PasswordStore::Length(std::string_view user_id) const { return table_->Length(TrimRight(user_id)); }

bool PasswordStore::Remove(std::string_view user_id) { return table_->Remove(TrimRight(user_id)); }

}  // namespace brev::core
