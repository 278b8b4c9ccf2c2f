#include "socket_address.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/temp_dir.h"

namespace brev::winmsg {
namespace {

namespace fs = std::filesystem;
using ipcstore::UniqueFd;

// A session folder deep in a long temporary folder: its socket's path, longer
// than an address holds, is bound at its own name and reached as a short one
// is; a path whose folder is gone is reached neither way.
TEST(SocketAddress, APathOfAnyLengthIsBoundAtItsOwnNameAndReached) {
  const testsupport::TempDir dir;
  for (const std::size_t length : {std::size_t{1}, std::size_t{140}}) {
    const fs::path folder = dir / std::string(length, 'f');
    fs::create_directory(folder);
    const std::string path = (folder / "w.1.sock").string();
    const SocketAddress bound_at(path);
    ASSERT_TRUE(bound_at.usable()) << path;
    const UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(bind(listener.get(), bound_at.get(), bound_at.size()), 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(listen(listener.get(), 1), 0);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISSOCK(st.st_mode)) << path;
    const SocketAddress reached(path);
    const UniqueFd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(connect(client.get(), reached.get(), reached.size()), 0) << path << ": " << std::strerror(errno);
  }
  EXPECT_FALSE(SocketAddress((dir / std::string(140, 'g') / "w.1.sock").string()).usable());
}

}  // namespace
}  // namespace brev::winmsg
