// Writes small PDF files for tests: pages of text lines in a standard font
// (1252 bytes), information fields and an optional XMP packet.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace brev::vendral::testing {

struct Fixture_Pdf {
  std::vector<std::vector<std::string>> pages;  // lines of each page
  std::vector<std::pair<std::string, std::string>> info;
  std::string xmp;  // the packet, written as the catalog's metadata stream
};

// Parentheses and backslashes would end or alter a PDF literal string, so they get a backslash in
// front: a(b becomes (a\(b). Other bytes pass unchanged.
inline std::string Pdf_String(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + ")";
}

inline std::string Pdf_Bytes(const Fixture_Pdf& pdf) {
  std::vector<std::string> objects;  // object n is objects[n - 1]
  // Objects 1 to 4 are the catalog, page tree, font and information dictionary; each page then
  // takes two numbers, the page and its content. With two pages the pages are 5 and 7, and the
  // metadata would be 9. References are written before their targets exist, so the order of the
  // pushes below must keep to this numbering.
  const int first_page = 5;
  const int page_count = static_cast<int>(pdf.pages.size());
  const int metadata = first_page + 2 * page_count;
  std::string kids;
  for (int i = 0; i < page_count; ++i) kids += std::to_string(first_page + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R" +
                    (pdf.xmp.empty() ? std::string() : " /Metadata " + std::to_string(metadata) + " 0 R") + " >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string info = "<<";
  for (const auto& [name, value] : pdf.info) info += " /" + name + " " + Pdf_String(value);
  objects.push_back(info + " >>");
  for (const auto& lines : pdf.pages) {
    std::string content = "BT /F1 12 Tf 72 720 Td";
    // Td moves relative to the start of the current line, so each line begins at x 72, 16 points
    // below the one before.
    for (const std::string& line : lines) content += " " + Pdf_String(line) + " Tj 0 -16 Td";
    content += " ET";
    // The number this page gets when pushed; its content stream, pushed right after it, has the
    // next one.
    const int self = static_cast<int>(objects.size()) + 1;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(self + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  if (!pdf.xmp.empty())
    objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(pdf.xmp.size()) +
                      " >>\nstream\n" + pdf.xmp + "\nendstream");
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // Entry 0 heads the list of free objects. Entries must be exactly 20 bytes, hence offsets padded
  // to ten digits: object 1, right after the 9-byte header, gives 0000000009.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string digits = std::to_string(offset);
    out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

inline void Write_Fixture_Pdf(const std::string& path, const Fixture_Pdf& pdf) {
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // caller opens it.
  std::ofstream(path, std::ios::binary) << Pdf_Bytes(pdf);
}

}  // namespace brev::vendral::testing
