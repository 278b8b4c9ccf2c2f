// A help file compiled by chmcmd from generated pages, for the help-page
// tests: html/a.htm links to the other pages and to img/logo.gif;
// html/empty.htm is empty; #hid/h.htm lies in a storage of the file's own
// kind, which is never listed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace brev::engine::testing {

// Writes the pages into `folder` and compiles them into folder/X.CHM; false
// when the compiler fails.
inline bool Compile_Help_File(const std::string& folder) {
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  };
  write("html/a.htm",
        "<html><head><title>A</title></head><body><p>Alpha harbour words <a href=\"b.HTML\" class=\"k\">to b</a> "
        "<img src=\"../img/logo.gif\" alt=\"the logo\"> <a href=\"http://example.org/x.htm\">out</a></p>"
        "</body></html>");
  write("html/b.HTML", "<html><body>Beta upper case</body></html>");
  write("html/c.html", "<html><body>Gamma lower case</body></html>");
  write("html/empty.htm", "");
  write("img/logo.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
  write("#hid/h.htm", "<html>hidden</html>");
  write("x.hhp",
        "[OPTIONS]\nCompiled file=X.CHM\nDefault topic=html/a.htm\nTitle=Test\n\n[FILES]\n"
        "html/a.htm\nhtml/b.HTML\nhtml/c.html\nhtml/empty.htm\nimg/logo.gif\n#hid/h.htm\n");
  const std::string command = "cd '" + folder + "' && chmcmd x.hhp > chmcmd.log 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace brev::engine::testing
