// Memos added, edited into and out of the search shown, and deleted while a search is active:
// the list shows exactly the rows that typing the search anew shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Tallowmark/app/Main.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::Main;
using tallowmark::Memo;
using tallowmark::MemoItem;

const ui::Query kComposerEditor = ui::byId("composer.editor");
const ui::Query kComposerSend = ui::byId("composer.send");
const ui::Query kSearchField = ui::byId("search.field");

// Each test starts from four stored memos, 600 s apart going back from the start time: "Buy bread"
// (-600), "Fix the bike" (-1200), "bread crumbs for the ducks" (-1800) and "Call mom" (-2400). The
// list shows them newest first.
class MainSearchChangesTest : public testsupport::ManualTime {
  protected:
    std::unique_ptr<ui::TestHost> host;
    Main* screen = nullptr;

    void SetUp() override {
        ManualTime::SetUp();
        // The time zone and language are fixed before the screen is built, so that times and texts
        // do not depend on the machine running the tests.
        setenv("TZ", "UTC", 1);
        foundation::setLanguageForTests("en");
        std::vector<MemoItem> memos;
        const char* const texts[] = {"Buy bread", "Fix the bike", "bread crumbs for the ducks",
                                     "Call mom"};
        for (int i = 0; i < 4; ++i)
            memos.push_back(testsupport::memoOf("1", texts[i], kStartWallTime - 600 * (i + 1)));
        // The memos must be in the store under the key the screen reads before `show` runs, since
        // the screen loads them when it is built.
        foundation::Preferences::standard().setData(Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
        host = std::make_unique<ui::TestHost>();
        screen = &host->show<Main>();
        host->host().makeForeground();
        host->pump();
    }
    void TearDown() override {
        host.reset();
        ManualTime::TearDown();
    }

    // The texts of the rows on screen, top to bottom.
    std::vector<std::string> shownRows() const {
        // Goes by frames, not list order. A memo counts only if its row has a frame, so rows the
        // search hides drop out. Sorting by the frame's top gives the order on screen.
        std::vector<std::pair<double, std::string>> rows;
        for (const MemoItem& memo : screen->memoList().items()) {
            if (auto frame = host->frame(ui::byId("row." + memo.id.uuidString())))
                rows.emplace_back(frame->top(), memo.text);
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> texts;
        for (auto& [top, text] : rows)
            texts.push_back(std::move(text));
        return texts;
    }
    // Return commits the search, so the filtered list replaces the search panel that stands in its
    // place while the field is being edited.
    void searchFor(const std::string& text) {
        ASSERT_TRUE(host->type(kSearchField, text));
        ASSERT_TRUE(host->pressReturn(kSearchField));
        host->pump();
    }
    void send(const std::string& text) {
        ASSERT_TRUE(host->type(kComposerEditor, text));
        ASSERT_TRUE(host->tap(kComposerSend));
        host->pump();
        host->finishAnimations();  // the list brings a new memo into view
        host->pump();
    }
    // The row's index among those on screen picks the matching `Left_Delete` picture with `nth`,
    // so the buttons must be indexed in the same top-to-bottom order. A 100-point drag to the left
    // from x = 300 swipes the row open, and the alert's OK confirms the delete.
    void deleteRow(const std::string& text) {
        const std::vector<std::string> rows = shownRows();
        const int row = int(std::find(rows.begin(), rows.end(), text) - rows.begin());
        auto frame = host->frame(ui::byText(text));
        ASSERT_TRUE(frame);
        QPointF from(300, frame->center().y());
        host->dragAt(from, from + QPointF(-100, 0));
        host->finishAnimations();
        host->pump();
        ASSERT_TRUE(host->tap(ui::byPicture("Left_Delete").nth(row)));
        host->pump();
        ASSERT_TRUE(host->tapAlertButton("OK"));
        host->pump();
    }
};

TEST_F(MainSearchChangesTest, RowsFollowAddsEditsAndDeletesAsASearchTypedAnew) {
    // A memo being edited when the search starts, so that its edit can bring it into the search.
    ASSERT_TRUE(host->tap(ui::byText("Call mom")));
    host->pump();
    searchFor("bread");
    // "Call mom" is hidden by the search, yet it stays loaded in the composer from the tap before
    // the search began.
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"Buy bread", "bread crumbs for the ducks"}));

    ASSERT_EQ(host->textOf(kComposerEditor), "Call mom");
    // The typed text is added after the loaded "Call mom". The edited memo keeps its old time, so
    // it joins the search at the bottom, below the older match.
    send(" about bread");
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Buy bread", "bread crumbs for the ducks",
                                                     "Call mom about bread"}))
        << "an edit into the search";
    // New memos are the newest and go to the top. "Plain note" lacks "bread", so it stays hidden
    // even though it was added.
    send("Fresh bread rolls");
    send("Plain note");
    EXPECT_EQ(shownRows(),
              (std::vector<std::string>{"Fresh bread rolls", "Buy bread",
                                        "bread crumbs for the ducks", "Call mom about bread"}))
        << "memos added, one outside the search";

    ASSERT_TRUE(host->tap(ui::byText("Buy bread")));
    host->pump();
    ASSERT_EQ(host->textOf(kComposerEditor), "Buy bread");
    for (int i = 0; i < 5; ++i)  // "bread" erased as the user does, the edit kept
        ASSERT_TRUE(host->pressKey(kComposerEditor, Qt::Key_Backspace));
    // "Buy " plus "milk" gives "Buy milk", which no longer matches. The row leaves the search but
    // the memo is still stored.
    send("milk");
    EXPECT_EQ(shownRows(),
              (std::vector<std::string>{"Fresh bread rolls", "bread crumbs for the ducks",
                                        "Call mom about bread"}))
        << "an edit out of the search";
    deleteRow("bread crumbs for the ducks");
    const std::vector<std::string> kept = shownRows();
    EXPECT_EQ(kept, (std::vector<std::string>{"Fresh bread rolls", "Call mom about bread"}))
        << "a memo deleted";
    // The count is 4 stored + 2 sent − 1 deleted = 5. The edits replaced their memos rather than
    // adding new ones.
    EXPECT_EQ(screen->memoList().items().size(), 5u);

    ASSERT_TRUE(host->focus(kSearchField));
    ASSERT_TRUE(host->tapCancel(kSearchField));
    host->pump();
    EXPECT_EQ(shownRows().size(), 5u);
    searchFor("bread");
    // The rows kept after all the changes must equal what typing the same search again produces.
    EXPECT_EQ(shownRows(), kept);
}

}  // namespace
