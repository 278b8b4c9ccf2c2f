// The search program on a copy of the sample whose record back end is the
// secure component store (type 4): BREVWIN.INI names it, the SQL data source
// of the general database and the CA file; a local FTP server with explicit
// TLS serves the store. Helpers write the DB record's FTP fields and the
// version and component rows that a stored component belongs to. `Base`
// starts the program: the store's records alone (StoreProgramFixture,
// StoreFixture) or the whole program with its windows (AppFixture).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "attachments/secure_store.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "layouts/record_file.h"
#include "paths/paths.h"
#include "store_program_fixture.h"
#include "testsupport/files.h"
#include "testsupport/local_test_server.h"

namespace brev::attachments::testing {

namespace fs = std::filesystem;
using testsupport::LocalTestServer;
using testsupport::TestCertificate;

inline constexpr const char* kStoreUser = "store";
inline constexpr const char* kStorePassword = "Pw-of-the-store";

template <typename Base>
class SecureStoreFixture : public Base {
 protected:
  SecureStoreFixture()
      : store_root_(this->dir_.path() / "ftproot"),
        certificate_(TestCertificate::Make(this->dir_.path())) {
    fs::create_directories(store_root_ / "store" / "00000001");
    std::ofstream(this->dir_.path() / "data" / "install.ini") << "[Installation]\nFallbackPassword=test-only\n";
    fs::permissions(this->dir_.path() / "data" / "install.ini", fs::perms::owner_read | fs::perms::owner_write);
    WriteIni("");
    Base::Set("DB_ENGINE", "S");
  }
  ~SecureStoreFixture() override { SetSecureComponentsLoaded(0); }

  void WriteIni(const std::string& store_extra) {
    std::ofstream(this->program_dir_ / "BREVWIN.INI")
        << "[DATABASE]\nDbType=4\n"
        << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n"
        << "[SecureComponentStore]\nCaFile=" << paths::ToWindows(certificate_.cert.string()) << "\n"
        << store_extra;
  }

  LocalTestServer& StartServer(bool tls = true) {
    LocalTestServer::Options options;
    options.root = store_root_;
    options.user = kStoreUser;
    options.password = kStorePassword;
    if (tls) {
      options.cert = certificate_.cert;
      options.key = certificate_.key;
    }
    server_ = std::make_unique<LocalTestServer>(options);
    return *server_;
  }

  // Writes the FTP fields of the current database's DB record.
  static void SetStoreFields(const std::string& server, const std::string& port, const std::string& folder,
                             const std::string& user = kStoreUser, const std::string& password = kStorePassword) {
    std::string standard = "data";
    core::CheckDovranePath(standard);
    core::db_io_setDirectory(core::MainConnection, standard, "std");
    core::db_io_open(kDb, "");
    core::ClearRecordBuffer(kDb);
    core::SetField(core::DB_name, core::Trim(core::DatabaseName));
    core::db_io_read(kDb, 0, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    core::SetField(core::DB_ftp_server, server);
    core::SetField(core::DB_ftp_port, port);
    core::SetField(core::DB_ftp_remote_path, folder);
    core::SetField(core::DB_ftp_user, user);
    core::SetField(core::DB_ftp_password, password);
    core::db_io_rewrite(kDb);
    ASSERT_EQ(core::db_io_erc, 0);
    core::db_io_close(kDb);
    core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  }

  static void OpenOrMake(RecordFile file) {
    core::db_io_close(file);
    core::db_io_open(file, "");
    if (core::db_io_erc != 0) core::db_io_create(file, "");
    ASSERT_EQ(core::db_io_erc, 0);
  }

  // A version of document 9001 with one component stored under the name.
  static void AddStoredComponent(int16_t attachment, int16_t version, const std::string& stored_name, core::Date date,
                                 const std::string& time) {
    OpenOrMake(kVers);
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, 9001);
    core::SetField(core::VERS_att_no, attachment);
    core::SetField(core::VERS_no, version);
    core::SetField(core::VERS_date, date);
    core::SetField(core::VERS_time, time);
    core::db_io_add(kVers);
    ASSERT_EQ(core::db_io_erc, 0);
    OpenOrMake(kComp);
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, 9001);
    core::SetField(core::COMP_att_no, attachment);
    core::SetField(core::COMP_ver_no, version);
    core::SetField(core::COMP_no, 1);
    core::SetField(core::COMP_filename, stored_name);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }

  // The POSIX path of the local copy of a stored name.
  static fs::path LocalCopy(const std::string& stored_name) {
    return paths::ToPosix(core::ComponentStoreDir + stored_name);
  }

  std::vector<std::string> Prompts() { return this->h_.Ui().Prompts(); }

  fs::path store_root_;
  TestCertificate certificate_;
  std::unique_ptr<LocalTestServer> server_;
};

// The store's own tests: its records opened as start-up opens them.
using StoreFixture = SecureStoreFixture<StoreProgramFixture>;

}  // namespace brev::attachments::testing
