/*
 * Pins how Windows paths and viewer URLs turn into each other, and how link requests are split at
 * a separator. The first test makes a URL from each path and feeds it back, so both directions
 * must agree. The second goes from URL to path only, with a small set of names in place of the
 * file system. The last covers field look-up and caseless comparison.
 */
#include "viewerlink/viewer_link.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace brev::viewerlink {
namespace {

TEST(ViewerUrlTest, PathsTravelAsViewerUrlsAndComeBack) {
  struct Case {
    std::string path;
    std::string url;
  };
  for (const Case& c : {
           Case{"C:\\Docs\\a b.pdf", "pdf://localhost/C:/Docs/a%20b.pdf?from_tarq"},
           Case{"\\\\server\\share\\x.pdf", "pdf://localhost///server/share/x.pdf?from_tarq"},
           Case{"D:\\50%|\xe9t\xe9.PDF", "pdf://localhost/D:/50%25%7C%E9t%E9.PDF?from_tarq"},
       }) {
    EXPECT_EQ(Path_To_Viewer_URL(c.path), c.url);
    // Starts at the opposite of the expected value, so the check below fails if the call leaves it
    // untouched.
    bool user = true;
    EXPECT_EQ(Viewer_URL_To_Path(c.url, {}, &user), c.path) << c.url;
    EXPECT_FALSE(user) << c.url;
  }
}

TEST(ViewerUrlTest, UrlsTurnBackIntoWindowsPaths) {
  // The one network path that exists: /C/Docs/net.pdf therefore becomes a network path, while
  // /C/Docs/x.pdf, which is not in the set, is read as drive C.
  const std::set<std::string> existing = {"\\\\C\\Docs\\net.pdf"};
  auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
  struct Case {
    std::string url;
    std::string path;
    bool user;
  };
  for (const Case& c : {
           // The from_tarq mark, in either case, gives user false; so does a name without the URL
           // prefix. A cut-off escape such as %4 stays as it is, and %zz becomes a space.
           Case{"pdf://localhost/C:/Other.pdf", "C:\\Other.pdf", true},
           Case{"PDF://LOCALHOST/C:/DOCS/A%20B.PDF?FROM_TARQ", "C:\\DOCS\\A B.PDF", false},
           Case{"pdf://localhost////srv/sh/x.pdf", "\\\\srv\\sh\\x.pdf", true},
           Case{"pdf://localhost/srv/sh/x.pdf", "\\\\srv\\sh\\x.pdf", true},
           Case{"pdf://localhost//C:/x.pdf", "C:\\x.pdf", true},
           Case{"pdf://localhost/C/Docs/x.pdf", "C:\\Docs\\x.pdf", true},
           Case{"pdf://localhost/C/Docs/net.pdf", "\\\\C\\Docs\\net.pdf", true},
           Case{"pdf://localhost/", "", true},
           Case{"pdf://localhost/?from_tarq", "", false},
           Case{"pdf://localhost/x", "x", true},
           Case{"report.pdf", "report.pdf", false},
           Case{"pdf://localhost/C:/a%4", "C:\\a%4", true},
           Case{"pdf://localhost/C:/a%zzb", "C:\\a b", true},
           Case{"pdf://localhost/C:/a%41", "C:\\aA", true},
       }) {
    bool user = !c.user;
    EXPECT_EQ(Viewer_URL_To_Path(c.url, exists, &user), c.path) << c.url;
    EXPECT_EQ(user, c.user) << c.url;
  }
}

TEST(TextFieldTest, SplitsAtEverySeparator) {
  const std::string request = "SHOWHITS|C:\\a.pdf|3|15";
  EXPECT_EQ(Text_Field(0, '|', request), "SHOWHITS");
  EXPECT_EQ(Text_Field(2, '|', request), "3");
  EXPECT_EQ(Text_Field(3, '|', request), "15");
  // A number past the last field or below zero gives the same empty text as an empty field, so the
  // result alone cannot tell them apart.
  EXPECT_EQ(Text_Field(4, '|', request), "");
  EXPECT_EQ(Text_Field(-1, '|', request), "");
  EXPECT_EQ(Text_Field(1, '|', "a||b"), "");
  EXPECT_EQ(Text_Field(2, '|', "a||b"), "b");
  EXPECT_EQ(Text_Field(1, '|', "SUCCESS|"), "");
  EXPECT_TRUE(EqualsIgnoreCase("success", kReplySuccess));
  EXPECT_FALSE(EqualsIgnoreCase("SUCCES", kReplySuccess));
  EXPECT_FALSE(EqualsIgnoreCase("\xe9", "\xc9"));  // only a-z fold
}

}  // namespace
}  // namespace brev::viewerlink
