// The file importer: shown as a cover while bound; choosing or cancelling sets the binding back.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// The importer is opened twice from the same button, once to pick two paths and once to cancel, so
// the second half also checks that a closed importer can be shown again.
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
    // chooseFiles returns false while no importer is shown, so the importer stays absent until the
    // binding turns true.
    EXPECT_FALSE(host.chooseFiles({"/tmp/a.png"})) << "nothing is open yet";
    host.tap(byText("Attach"));
    ASSERT_TRUE(host.exists(byId("fileImporter")));
    // The cover's height is pinned to a fixed figure, 844 - 47 - 34 = 763 points.
    EXPECT_EQ(host.frame(byId("fileImporter"))->height(), 844 - 47 - 34);
    ASSERT_TRUE(host.chooseFiles({"/tmp/a.png", "/tmp/b.jpg"}));
    EXPECT_EQ(picked, (std::vector<std::string>{"/tmp/a.png", "/tmp/b.jpg"}));
    // Picking writes false back through the binding, so the State the caller owns reads closed
    // without onCancel running.
    EXPECT_FALSE(*open);
    EXPECT_FALSE(host.exists(byId("fileImporter")));
    host.tap(byText("Attach"));
    // An empty list of paths counts as a cancel: onCancel runs once and the binding again resets
    // to false.
    ASSERT_TRUE(host.chooseFiles({}));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(*open);
}

// The type chooser names each filter without its patterns, so that a filter's name shows whole
// even in the narrowest window.
TEST(FileImporter, AFiltersNameShowsWholeInTheNarrowestWindow) {
    TestHost host(QSizeF(320, 844));
    State<bool> open{true};
    host.show([&] {
        return withFileImporter(Spacer(), open.binding(),
                                {.nameFilters = {"Pictures and videos (*.png *.jpg *.jpeg *.heic "
                                                 "*.mp4 *.mov *.m4v *.webm *.mkv)"}});
    });
    host.pump();
    QComboBox* types = nullptr;
    for (QComboBox* box : host.host().surface()->findChildren<QComboBox*>())
        if (box->currentText().startsWith("Pictures"))
            types = box;
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), "Pictures and videos");
    QStyleOptionComboBox option;
    option.initFrom(types);
    QRect field = types->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                 QStyle::SC_ComboBoxEditField, types);
    EXPECT_GE(field.width(), types->fontMetrics().horizontalAdvance(types->currentText()))
        << "the filter's name is cut";
}

}  // namespace
