#include "record_folder.h"

#include <unistd.h>

#include <filesystem>

#include "recordio/recordio_config.h"

namespace brev::recordio::testing {

void RecordFolder::SetUp() {
  char pattern[] = "/tmp/recordio-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  SetLayoutSource(FixtureLayout);
  ASSERT_EQ(io_connect(1, &handle_), IO_OK);
  ASSERT_EQ(io_setDirectory(handle_, folder_.c_str(), "TST"), IO_OK);
}

void RecordFolder::TearDown() {
  io_disconnect(1, handle_);
  io_appTerminate();
  std::filesystem::remove_all(folder_);
}

FileControlBlock RecordFolder::Open(const char* code) {
  FileControlBlock block{};
  std::memset(block.file_code, ' ', 4);
  std::memcpy(block.file_code, code, std::strlen(code));
  Blank(block);
  block.connection = handle_;
  EXPECT_EQ(io_create(&block, ""), IO_OK);
  return block;
}

void RecordFolder::Put(FileControlBlock& block, int offset, std::string_view text) {
  std::memcpy(block.record + offset, text.data(), text.size());
}

std::string RecordFolder::Get(const FileControlBlock& block, int offset, int length) {
  return std::string(block.record + offset, static_cast<size_t>(length));
}

}  // namespace brev::recordio::testing
