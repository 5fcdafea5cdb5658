// The file importer: shown as a cover while bound; choosing or cancelling sets the binding back.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

TEST(FileImporter, ChoosingFilesReportsTheirPathsAndCloses) {
    TestHost host;
    State<bool> open{false};
    std::vector<std::string> picked;
    int cancelled = 0;
    host.show([&] {
        return withFileImporter(Button("Attach", [&] { open = true; }), open.binding(),
                                {.nameFilters = {"Pictures (*.png *.jpg)"},
                                 .allowsMultiple = true,
                                 .onPicked = [&](const std::vector<std::string>& p) { picked = p; },
                                 .onCancel = [&] { ++cancelled; }});
    });
    EXPECT_FALSE(host.chooseFiles({"/tmp/a.png"})) << "nothing is open yet";
    host.tap(byText("Attach"));
    ASSERT_TRUE(host.exists(byId("fileImporter")));
    EXPECT_EQ(host.frame(byId("fileImporter"))->height(), 844 - 47 - 34);
    ASSERT_TRUE(host.chooseFiles({"/tmp/a.png", "/tmp/b.jpg"}));
    EXPECT_EQ(picked, (std::vector<std::string>{"/tmp/a.png", "/tmp/b.jpg"}));
    EXPECT_FALSE(*open);
    EXPECT_FALSE(host.exists(byId("fileImporter")));
    host.tap(byText("Attach"));
    ASSERT_TRUE(host.chooseFiles({}));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(*open);
}

}  // namespace
