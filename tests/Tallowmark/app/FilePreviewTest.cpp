// A file memo opened from the conversation, in the program's own previewer: it is headed and
// described by the name the user gave the file, never by the stored one (the memo's identifier).

#include <filesystem>
#include <fstream>

#include "ConversationFixture.hpp"
#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/composer/AddMemo.hpp"

namespace {

namespace fs = std::filesystem;

class FilePreviewTest : public apptest::ConversationFixture {
  protected:
    void SetUp() override {
        ConversationFixture::SetUp();
        tallowmark::connectScreens();
    }
    void TearDown() override {
        tallowmark::AddMemo::editors() = {};
        tallowmark::Main::rowEditor() = {};
        tallowmark::setPreviewMaker(nullptr);
        ConversationFixture::TearDown();
    }

    // A file memo named `given` whose file is stored under the memo's identifier.
    tallowmark::MemoItem fileMemo(const std::string& given, const std::string& extension) {
        auto m = memo("5", given);
        m.fileName = m.id.uuidString() + extension;
        const fs::path folder = tallowmark::AudioHelper::shared().filePath();
        fs::create_directories(folder);
        std::ofstream(folder / m.fileName, std::ios::binary)
            << std::string("PK\x03\x04", 4) << std::string(2044, '\0');
        return m;
    }

    // Whether `text` shows in the previewer's bar, beside its Done button.
    bool inTheBar(const std::string& text) const {
        auto done = host->frame(ui::byId("preview.done"));
        if (!done)
            return false;
        for (ui::Node* node : host->findAll(ui::byText(text)))
            if (std::abs(node->frame().center().y() - done->center().y()) < 1)
                return true;
        return false;
    }
};

TEST_F(FilePreviewTest, AFileIsHeadedAndNamedByTheNameTheUserGaveIt) {
    struct Case {
        const char* given;
        const char* named;  // the name among the file's facts
    } cases[] = {{"Budget 2026.zip", "Budget 2026.zip"}, {"Holiday plans", "Holiday plans.zip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto m = fileMemo(c.given, ".zip");
        store({m});
        show();
        ASSERT_TRUE(host->tap(ui::byId("file")));
        host->pump();
        ASSERT_TRUE(host->exists(ui::byId("preview.done"))) << "the previewer opens";
        EXPECT_TRUE(inTheBar(c.given)) << "the previewer's title";
        EXPECT_EQ(host->textOf(ui::byId("preview.name")), c.named);
        EXPECT_FALSE(host->exists(ui::byTextContaining(m.id.uuidString())));
        ASSERT_TRUE(host->tap(ui::byId("preview.done")));
        EXPECT_FALSE(host->exists(ui::byId("preview.done")));
    }
}

}  // namespace
