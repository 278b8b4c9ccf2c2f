// The component store's files as the version control tests look at them:
// the image folder, its counter "ids" and the file of a stored name.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace brev::attachments::testing {

class ComponentStoreFiles {
 protected:
  void WriteIds(const std::string& text) { std::ofstream(ids_, std::ios::binary | std::ios::trunc) << text; }
  std::string ReadIds() {
    std::ifstream in(ids_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The store file of a stored name, POSIX form.
  std::string StoreFile(const std::string& stored_name) {
    std::string name = stored_name;
    for (char& c : name)
      if (c == '\\') c = '/';
    return image_folder_ + "/" + name;
  }

  std::string image_folder_, ids_;
};

}  // namespace brev::attachments::testing
