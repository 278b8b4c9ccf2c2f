#include "launcher/passwords.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/password_store.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "launcher/launcher_files.h"
#include "paths/paths.h"

namespace brev::launcher {

namespace {

std::function<std::string()>& FolderSource() {
  static std::function<std::string()> source = [] {
    std::string directory = kStandardDirectory;
    CheckDovranePath(directory);
    return paths::ToPosix(directory);
  };
  return source;
}

const core::FieldDescriptor& PasswordField() {
  static const core::FieldDescriptor field = core::FieldAt(kUid, 60, 10);
  return field;
}

std::string UserIdOfRecord() { return core::FieldText(core::UID_user_id); }

// The old field's raw characters, right-trimmed (the filler included).
std::string LegacyField() {
  std::string text;
  core::GetField(PasswordField(), text);
  return text;
}

bool HoldsLegacyPassword(const std::string& field) {
  return !core::IsBlank(field) && field.find('\x01') == std::string::npos;
}

// The store, or none where there is none yet (an older installation, whose
// passwords the user records still hold). A store that cannot be reached
// throws on: it is no answer on the password.
std::optional<core::PasswordStore> OpenStore(bool create) {
  try {
    return core::PasswordStore::Open(FolderSource()(), create);
  } catch (const recordio::PasswordStoreUnreachable&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void SetPasswordFolderSource(std::function<std::string()> source) { FolderSource() = std::move(source); }

bool VerifyUserPassword(const std::string& typed) {
  const std::string user = UserIdOfRecord();
  if (auto store = OpenStore(false); store && store->Length(user)) return store->Verify(user, typed);
  const std::string field = LegacyField();
  if (!HoldsLegacyPassword(field)) {
    // No password at all: only an empty one matches.
    return field.find('\x01') == std::string::npos && core::PasswordStore::Normalise(typed).empty();
  }
  if (core::PasswordStore::Normalise(field) != core::PasswordStore::Normalise(typed)) return false;
  // First sign-on since the store came: move the password into it. A store
  // that refuses the move leaves the password where it is, for the next
  // sign-on to move: the user typed it rightly.
  bool moved = false;
  try {
    moved = StoreUserPassword(typed);
  } catch (const recordio::PasswordStoreUnreachable&) {
  }
  if (moved) {
    core::SetField(core::UID_user_id, user);
    core::db_io_read(kUid, 0, 2);
    if (core::db_io_erc == 0) {
      core::SetField(PasswordField(), std::string(kPasswordFieldFiller));
      core::db_io_rewrite(kUid);
    }
  }
  return true;
}

int UserPasswordLength() {
  const std::string user = UserIdOfRecord();
  if (auto store = OpenStore(false))
    if (auto length = store->Length(user)) return *length;
  const std::string field = LegacyField();
  return HoldsLegacyPassword(field) ? static_cast<int>(core::PasswordStore::Normalise(field).size()) : 0;
}

std::string UnreachableStoreMessage(const recordio::PasswordStoreUnreachable& unreachable) {
  if (!unreachable.Detail().empty()) core::TraceMsg("Password store: " + unreachable.Detail());
  return core::AsSentence(unreachable.what()) + " Erc = " + std::to_string(core::kUnreachable);
}

bool StoreUserPassword(const std::string& password) {
  try {
    auto store = OpenStore(true);
    if (!store) return false;
    store->Set(UserIdOfRecord(), password);
  } catch (const recordio::PasswordStoreUnreachable&) {
    throw;  // the store's refusal, with its reason, is the caller's to tell
  } catch (const std::exception&) {
    return false;
  }
  core::SetField(PasswordField(), std::string(kPasswordFieldFiller));
  return true;
}

}  // namespace brev::launcher
