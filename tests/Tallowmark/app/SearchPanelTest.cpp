// Searching by kind and tag through the search panel.

#include <gtest/gtest.h>

#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

using tallowmark::MemoItem;

// Stores five memos of kinds 1, 6, 7, 3 and 1, two of them tagged Tag_Book, shows the
// conversation, and opens the search panel by focusing the search field. Tests then tap kind
// buttons, tag choices, the kind picture or Cancel, and compare the screen's search state and
// shownTexts() with the memos that should match. Opening the panel must leave the store alone: no
// change notices and unchanged stored bytes.
class SearchPanelTest : public apptest::ConversationFixture {
  protected:
    void SetUp() override {
        ConversationFixture::SetUp();
        // Ages of one to five minutes fix the stored order; book and voice share Tag_Book.
        MemoItem book = memo("1", "read this", 1);
        book.tag = {"Tag_Book"};
        MemoItem place = memo("6", "harbour", 2);
        MemoItem todo = memo("7", "Todo", 3);
        MemoItem voice = memo("3", "read aloud", 4);
        voice.tag = {"Tag_Book"};
        store({book, place, todo, voice, memo("1", "plain", 5)});
        show();
    }
    void openPanel() {
        // Focusing the field is what opens the panel; the asserts stop the test if it does not
        // open.
        ASSERT_TRUE(host->focus(ui::byId("search.field")));
        host->pump();
        ASSERT_TRUE(screen->isSearching());
        ASSERT_TRUE(host->exists(ui::byId("search.panel")));
    }
};

TEST_F(SearchPanelTest, OpeningThePanelWritesNothingAndHidesListAndComposer) {
    // Flushed first so `before` holds the bytes as written, and any write made by the panel would
    // differ.
    foundation::Preferences::standard().flush();
    auto before = foundation::Preferences::standard().data(tallowmark::Memo::kStorageKey);
    int changes = 0;
    auto counting = screen->memoList().changes().subscribe(
        [&](const foundation::CollectionChange&) { ++changes; });
    openPanel();
    EXPECT_FALSE(host->exists(ui::byId("memo.list")));
    EXPECT_FALSE(host->exists(ui::byId("composer")));
    ASSERT_TRUE(host->tap(ui::byId("search.tag")));
    EXPECT_TRUE(host->exists(ui::byId("searchtag.Tag_Yoga")));
    ASSERT_TRUE(host->tap(ui::byId("searchtag.close")));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(foundation::Preferences::standard().data(tallowmark::Memo::kStorageKey), before);
    EXPECT_EQ(screen->memoList().items().size(), 5u);
}

TEST_F(SearchPanelTest, KindButtonsFilterTheScreensStore) {
    struct Case {
        const char* code;
        const char* picture;
        std::vector<std::string> shown;
    };
    // No memo of kind 8 or 5 is stored, so those show nothing, while both kind-1 memos show for
    // code 1. Each kind tap keeps the panel open and sets searchType and the token picture.
    const Case cases[] = {
        {"1", "Search_Text", {"read this", "plain"}},
        {"3", "Search_Reccording", {"read aloud"}},
        {"7", "Search_Todo", {"Todo"}},
        {"8", "Search_Remaind", {}},
        {"5", "Search_File", {}},
        {"6", "Search_Location", {"harbour"}},
    };
    openPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(host->tap(ui::byId(std::string("search.kind.") + c.code)));
        EXPECT_TRUE(screen->isSearching()) << "the panel stays after a kind";
        EXPECT_EQ(screen->searchType(), c.code);
        EXPECT_EQ(screen->searchTokenImage(), c.picture);
        EXPECT_TRUE(host->exists(ui::byPicture(c.picture)));
        EXPECT_EQ(shownTexts(), c.shown);
    }
    // Kind and text together keep what matches both.
    ASSERT_TRUE(host->tap(ui::byId("search.kind.1")));
    // With kind 1 chosen, "read" keeps "read this" but not "read aloud", which is kind 3; Return
    // closes the panel.
    ASSERT_TRUE(host->type(ui::byId("search.field"), "read"));
    ASSERT_TRUE(host->pressReturn(ui::byId("search.field")));
    EXPECT_FALSE(screen->isSearching());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"read this"});
    // The kind picture clears the search.
    ASSERT_TRUE(host->tap(ui::byId("search.token")));
    // Clearing empties searchType and shows all five memos again.
    EXPECT_EQ(screen->searchType(), "");
    EXPECT_EQ(shownTexts().size(), 5u);
}

TEST_F(SearchPanelTest, ATagClosesThePanelAndKeepsTheMemosWithThatTag) {
    openPanel();
    ASSERT_TRUE(host->tap(ui::byId("search.tag")));
    // A tag choice closes the panel and sets searchType to the tag's name.
    ASSERT_TRUE(host->tap(ui::byId("searchtag.Tag_Book")));
    host->pump();
    EXPECT_FALSE(screen->isSearching());
    EXPECT_FALSE(host->exists(ui::byId("searchtag.Tag_Book")));
    EXPECT_EQ(screen->searchType(), "Tag_Book");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"read this", "read aloud"}));
    EXPECT_TRUE(host->exists(ui::byPicture("Tag_Book")));
    // Text does not narrow a tag search; Tag_Blank matches no memo.
    screen->memoList().search("plain", "Tag_Book");
    // Still two: if the text narrowed a tag search, "plain" would match no Tag_Book memo.
    EXPECT_EQ(shownTexts().size(), 2u);
    openPanel();
    ASSERT_TRUE(host->tap(ui::byId("search.tag")));
    ASSERT_TRUE(host->tap(ui::byId("searchtag.Tag_Blank")));
    host->pump();
    EXPECT_TRUE(shownTexts().empty());
    EXPECT_TRUE(host->exists(ui::byId("search.field"))) << "an empty result keeps the field";
    // Cancel shows the whole collection again.
    openPanel();
    ASSERT_TRUE(host->tapCancel(ui::byId("search.field")));
    host->pump();
    EXPECT_EQ(screen->searchType(), "");
    EXPECT_EQ(shownTexts().size(), 5u);
}

}  // namespace
