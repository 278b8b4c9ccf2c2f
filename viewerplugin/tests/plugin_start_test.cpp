// A start whose link server fails: the plug-in stays loaded and tells the
// viewer it started, but makes no event, registers for no notification and
// adds no about item.
#include "ipcstore/session.h"
#include "viewer_fixture.h"

namespace brev::fennick {
namespace {

using namespace testing;

TEST(PluginStart, FailedLinkServerLeavesThePluginQuietlyHalfStarted) {
  Start_Viewer([](const std::string& folder) {
    // Something that is no mapping holds the transfer area's name.
    std::filesystem::create_directory(ipcstore::SessionFolder() + "/m." +
                                      std::string(viewerlink::kLinkMappingName));
    const std::filesystem::path plug_ins = std::filesystem::path(folder) / "plug_ins";
    std::filesystem::create_directories(plug_ins);
    std::filesystem::copy_file(FENNICK_API, plug_ins / "fennick.api");
    EXPECT_EQ(pdfviewer::Load_Plugins(plug_ins.string()), 1);
  });
  EXPECT_EQ(winmsg::NamedEvent::Open(viewerlink::kLinkEventName), nullptr);
  EXPECT_TRUE(pdfviewer::Registered_Notifications().empty());
  EXPECT_TRUE(pdfviewer::Menu_Item_Names("AboutExtensions").empty());
  // The window answers every request with nothing.
  EXPECT_EQ(Exchange("SHOWHITS|x").count, 0);
  EXPECT_NE(Open_Fixture("half.pdf", Three_Pages()), 0);
  pdfviewer::Unload_Plugins();
}

}  // namespace
}  // namespace brev::fennick
