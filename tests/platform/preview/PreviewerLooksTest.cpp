// The previewer's screens at the narrowest, the phone's and the widest window, in light and in
// dark: no label of one word breaks over lines or is cut short, no hosted label or button of
// the panes is narrower than its text, and every text reads at 4.5 : 1 or more.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "PreviewFixtures.hpp"
#include "platform/preview/Previewer.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/testing/LabelSweep.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace previewtest;

// Shows one file in the previewer with a fixed title and callbacks that do nothing, so only the
// way the screen looks is under test.
class LooksPresenter : public ui::View {
  public:
    explicit LooksPresenter(fs::path path) : path_(std::move(path)) {}
    ui::Element body() override {
        return preview::present(preview::PreviewRequest{
            .path = path_, .title = "My memo", .onDone = [] {}, .onSaved = [] {}});
    }

  private:
    fs::path path_;
};

// One screen of the sweep: its name for the trace, how to make its file in the scratch folder, and
// whether the pen is switched on before the check.
struct PreviewScreen {
    const char* name;
    std::function<fs::path(const fs::path& folder)> file;
    bool penOn = false;
};

const PreviewScreen kPreviewScreens[] = {
    {"picture", [](const fs::path& f) { return makePicture(f / "a.png", 64, 48); }},
    {"picture with the pen", [](const fs::path& f) { return makePicture(f / "a.png", 64, 48); },
     true},
    {"video", [](const fs::path& f) { return makeVideo(f / "clip.mp4", 2); }},
    {"pdf", [](const fs::path& f) { return makePdf(f / "doc.pdf", 2); }},
    {"text",
     [](const fs::path& f) {
         writeBytes(f / "notes.txt", "Shopping list\nMilk\nBread\n");
         return f / "notes.txt";
     }},
    {"other file",
     [](const fs::path& f) {
         // These bytes are neither text nor a picture, video or PDF.
         writeBytes(f / "archive.bin", std::string(2048, '\x01'));
         return f / "archive.bin";
     }},
};

class PreviewerLooks : public testsupport::ScratchFolder {
  protected:
    // Puts the appearance back to light, because the sweep and the pen test end on dark and would
    // otherwise leave it that way for the next test.
    void TearDown() override {
        ui::setAppearance(ui::Appearance::light);
        ScratchFolder::TearDown();
    }
    // Makes each screen's file once, then shows every screen in light and in dark at 320, 390 and
    // 600 points wide. That is 2 × 3 × 6 = 36 hosts, each passed to `check`; a host fails with
    // every finding listed.
    void sweep(const std::function<std::vector<ui::LabelFinding>(const ui::TestHost&)>& check) {
        std::vector<std::pair<const PreviewScreen*, fs::path>> files;
        for (const PreviewScreen& screen : kPreviewScreens)
            files.push_back({&screen, screen.file(folder)});
        for (ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
            ui::setAppearance(appearance);
            for (double width : {320.0, 390.0, 600.0}) {
                for (const auto& [screen, path] : files) {
                    SCOPED_TRACE(std::string(screen->name) +
                                 (appearance == ui::Appearance::dark ? ", dark, " : ", light, ") +
                                 std::to_string(int(width)) + " points wide");
                    ui::TestHost host(QSizeF(width, ui::windowHeight));
                    host.show<LooksPresenter>(path);
                    host.pump();
                    if (screen->penOn) {
                        // A failed tap ends the whole sweep, not just this screen, because ASSERT
                        // returns from sweep.
                        ASSERT_TRUE(host.tap(ui::byId("preview.pen")));
                    }
                    auto findings = check(host);
                    std::ostringstream out;
                    for (const auto& f : findings)
                        out << "\n  \"" << f.text << "\": " << f.problem;
                    EXPECT_TRUE(findings.empty()) << out.str();
                }
            }
        }
    }
};

TEST_F(PreviewerLooks, NoLabelOfOneWordWrapsAndNoneIsCutShort) {
    sweep([](const ui::TestHost& host) { return ui::wrappedOrCutLabels(host); });
}

TEST_F(PreviewerLooks, EveryTextStandsOutFromWhatItIsDrawnOn) {
    sweep([](const ui::TestHost& host) { return ui::lowContrastTexts(host); });
}

// Each of the pen's colour dots shows on the bar, the black one on the dark bar too.
TEST_F(PreviewerLooks, EveryPenColourShowsOnTheBar) {
    fs::path picture = makePicture(folder / "a.png", 64, 48);
    for (ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppearance(appearance);
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        ui::TestHost host(QSizeF(390, ui::windowHeight));
        host.show<LooksPresenter>(picture);
        host.pump();
        ASSERT_TRUE(host.tap(ui::byId("preview.pen")));
        int dots = 0;
        // The loop goes on while a dot with the next index exists, so dots counts the ids
        // preview.colour.0, preview.colour.1 and so on, up to the first gap.
        for (int i = 0; auto dot = host.frame(ui::byId("preview.colour." + std::to_string(i)));
             ++i) {
            ++dots;
            // A dot is not text, so it needs 3 : 1 here rather than the 4.5 : 1 asked of texts.
            EXPECT_GE(ui::drawnContrast(host, *dot), 3.0) << "colour " << i;
        }
        // At least two dots are required, so a bar with no dots or only one cannot pass.
        EXPECT_GE(dots, 2);
    }
}

}  // namespace
