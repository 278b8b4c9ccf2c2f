// A second session for the lock tests: reads one command per line on stdin,
// runs it through the record library and answers the status on stdout.
//   dir FOLDER | open CODE | key NUMBER PART | read LOCK | rewrite | unlock |
//   close | keep CODE | testandset USER | signedon USER | root STORE | damexcl FOLDER FILE |
//   exit
// "exit" (or the end of input) ends the process without closing anything.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "fixture_layouts.h"
#include "recordio/recordio.h"
#include "recordio/recordio_config.h"

using namespace brev::recordio;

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
    } else if (command == "keep") {
      std::memset(block.file_code, ' ', 4);
      std::memcpy(block.file_code, a.data(), std::min<size_t>(a.size(), 4));
      status = io_open_keep(&block, "");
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
    } else if (command == "exit") {
      _exit(0);
    }
    std::cout << status << std::endl;
  }
  _exit(0);
}
