/*
 * Exercises the process-wide session, the block store and the text helpers through the public
 * header. Registrations outlast a test, so each factory registered here is also unregistered
 * before it goes out of scope; the session would otherwise keep a pointer to a dead stack object.
 */
#include "urlmoniker/urlmoniker.h"

#include <gtest/gtest.h>

#include <regex>

namespace brev::urlmoniker {
namespace {

// Lives on the stack: Release only counts down and never deletes. The count starts at 1 for the
// test's own reference, so the session's references show as anything above that.
class CountingFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT CreateInstance(IUnknown*, const IID&, void**) override { return E_NOINTERFACE; }
  HRESULT LockServer(bool) override { return S_OK; }
  ULONG references = 1;
};

TEST(UrlMonikerSessionTest, SchemesFindTheirLatestFactoryWithoutCase) {
  IInternetSession* session = nullptr;
  ASSERT_EQ(CoInternetGetSession(0, &session, 0), S_OK);
  CountingFactory first, second;
  EXPECT_EQ(session->RegisterNameSpace(&first, NewGuid(), u"pdf", 0, nullptr, 0), S_OK);
  EXPECT_EQ(session->RegisterNameSpace(&second, NewGuid(), u"PDF", 0, nullptr, 0), S_OK);
  EXPECT_EQ(first.references, 2u);

  IClassFactory* found = FindNameSpace(u"Pdf://localhost/C:/a.pdf");
  EXPECT_EQ(found, &second);
  // One reference of the test, one of the registration and one that the look-up handed out.
  EXPECT_EQ(second.references, 3u);
  found->Release();
  EXPECT_EQ(FindNameSpace(u"http://localhost/"), nullptr);
  // The whole scheme must match, not just its beginning.
  EXPECT_EQ(FindNameSpace(u"pdfx:a"), nullptr);

  EXPECT_EQ(session->UnregisterNameSpace(&second, u"pdf"), S_OK);
  EXPECT_EQ(second.references, 1u);
  EXPECT_EQ(session->UnregisterNameSpace(&second, u"pdf"), S_FALSE);
  // With the later registration gone, the earlier one answers again.
  found = FindNameSpace(u"pdf:x");
  EXPECT_EQ(found, &first);
  found->Release();
  EXPECT_EQ(session->UnregisterNameSpace(&first, u"PDF"), S_OK);
  EXPECT_EQ(first.references, 1u);
  EXPECT_EQ(FindNameSpace(u"pdf:x"), nullptr);
  EXPECT_EQ(session->RegisterNameSpace(nullptr, NewGuid(), u"pdf", 0, nullptr, 0), E_INVALIDARG);
}

TEST(UrlMonikerSessionTest, GuidsTextsAndMemoryBlocks) {
  GUID a = NewGuid(), b = NewGuid();
  EXPECT_NE(a, b);
  // The fixed 4 is the version digit, and [89AB] is what the two variant bits allow.
  EXPECT_TRUE(std::regex_match(GuidText(a), std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                                       "[0-9A-F]{12}\\}")));
  // Byte 0xE9 widens to U+00E9 and comes back as the same byte, while U+20AC below lies above 0xFF
  // and turns into "?".
  EXPECT_EQ(Narrow(Widen("C:\\a\xe9.pdf")), "C:\\a\xe9.pdf");
  EXPECT_EQ(Narrow(u"x\u20ACy"), "x?y");

  HGLOBAL posted = GlobalStore("a=1&b=2");
  ASSERT_NE(GlobalData(posted), nullptr);
  EXPECT_EQ(*GlobalData(posted), "a=1&b=2");
  GlobalFree(posted);
  EXPECT_EQ(GlobalData(posted), nullptr);
  EXPECT_EQ(GlobalData(0), nullptr);
}

}  // namespace
}  // namespace brev::urlmoniker
