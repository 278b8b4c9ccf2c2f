// A second session for the lock tests: reads one command per line on stdin,
// runs it through the record library and answers the status on stdout.
//   dir FOLDER | open CODE | key NUMBER PART | read LOCK | rewrite | unlock |
//   close | keep CODE | testandset USER | signedon USER | root STORE | damexcl FOLDER FILE |
//   add NUMBER PART | bump | begin | commit | rollback | readloop MS | txloop | exit
// "bump" adds one to the six-digit count at offset 48 of the buffer.
// "readloop MS" answers 0, reads records R0000-R0199 (key 0) for MS
// milliseconds and then answers the number of reads that found their record.
// "txloop" answers 0 and then, forever, one transaction after another that
// bumps PAIR-A and PAIR-B and commits, answering the count after each commit.
// "exit" (or the end of input) ends the process without closing anything.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "fixture_layouts.h"
#include "recordio/recordio.h"
#include "recordio/recordio_config.h"

using namespace brev::recordio;

namespace {

void SetKey(FileControlBlock& block, const std::string& number, const std::string& part) {
  std::memset(block.record, ' ', sizeof block.record);
  std::memcpy(block.record, number.data(), std::min<size_t>(number.size(), 10));
  std::memcpy(block.record + 10, part.data(), std::min<size_t>(part.size(), 4));
}

void Bump(FileControlBlock& block) {
  const std::string count(block.record + 48, 6);
  const std::string next = std::to_string(1000000 + (std::atoi(count.c_str()) + 1) % 1000000).substr(1);
  std::memcpy(block.record + 48, next.data(), 6);
}

// One locked read, bump and rewrite of a record by key.
short BumpRecord(FileControlBlock& block, const char* number) {
  SetKey(block, number, "0001");
  if (short status = io_read(&block, 0, 1)) return status;
  Bump(block);
  short status = io_rewrite(&block);
  io_unlock(&block);
  return status;
}

}  // namespace

int main() {
  SetLayoutSource(testing::FixtureLayout);
  short handle = 0;
  FileControlBlock block{};
  std::memset(block.record, ' ', sizeof block.record);
  FileControlBlock picking_list{};
  std::memcpy(picking_list.file_code, "PL  ", 4);
  DamControlBlock dam{};
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command, a, b;
    in >> command >> a >> b;
    short status = -1;
    if (command == "dir") {
      io_connect(1, &handle);
      status = io_setDirectory(handle, a.c_str(), "tst");
      block.connection = picking_list.connection = dam.handle = handle;
    } else if (command == "open") {
      std::memset(block.file_code, ' ', 4);
      std::memcpy(block.file_code, a.data(), std::min<size_t>(a.size(), 4));
      status = io_open(&block, "");
    } else if (command == "key") {
      std::memset(block.record, ' ', sizeof block.record);
      std::memcpy(block.record, a.data(), a.size());
      std::memcpy(block.record + 10, b.data(), b.size());
      status = 0;
    } else if (command == "keep" || command == "exclusive") {
      std::memset(block.file_code, ' ', 4);
      std::memcpy(block.file_code, a.data(), std::min<size_t>(a.size(), 4));
      status = command == "keep" ? io_open_keep(&block, "") : io_open_exclusive(&block, "");
    } else if (command == "read") {
      status = io_read(&block, 0, static_cast<short>(std::stoi(a)));
    } else if (command == "rewrite") {
      status = io_rewrite(&block);
    } else if (command == "unlock") {
      status = io_unlock(&block);
    } else if (command == "close") {
      status = io_close(&block);
    } else if (command == "testandset") {
      status = io_TestAndSet(&picking_list, a.c_str());
    } else if (command == "signedon") {
      status = io_IsSignedOn(handle, a.c_str());
    } else if (command == "root") {
      SetSettingReader([a](std::string_view, std::string_view key, std::string_view fallback) {
        return key == "FileStoreRoot" ? a : std::string(fallback);
      });
      status = 0;
    } else if (command == "damexcl") {
      status = io_dam_open_excl(&dam, a.c_str(), b.c_str());
    } else if (command == "add") {
      SetKey(block, a, b);
      status = io_add(&block);
    } else if (command == "bump") {
      Bump(block);
      status = 0;
    } else if (command == "begin") {
      status = io_transtart(handle, 0);
    } else if (command == "commit") {
      status = io_tranend(handle, 1);
    } else if (command == "rollback") {
      status = io_tranend(handle, 2);
    } else if (command == "readloop") {
      std::cout << 0 << std::endl;
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(a));
      int found = 0;
      for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "R%04d", i % 200);
        SetKey(block, number, "0001");
        if (io_read(&block, 0, 0) == 0) ++found;
      }
      status = static_cast<short>(std::min(found, 32767));
    } else if (command == "txloop") {
      std::cout << 0 << std::endl;
      for (int committed = 1;; ++committed) {
        io_transtart(handle, 0);
        if (BumpRecord(block, "PAIR-A") || BumpRecord(block, "PAIR-B")) {
          io_tranend(handle, 2);
          --committed;
          continue;
        }
        if (io_tranend(handle, 1) == 0) std::cout << committed << std::endl;
        else --committed;
      }
    } else if (command == "exit") {
      _exit(0);
    }
    std::cout << status << std::endl;
  }
  _exit(0);
}
