/*
 * Checks that Folder writes its whole list to preferences under Folder::kStorageKey after each
 * change. It also checks that update replaces a matching item in place and notifies subscribers,
 * and that a Visit gives a new id at every read. storedFolders reads the preferences back
 * independently of the Folder object, so the tests compare what was written with what is held in
 * memory.
 */
#include "Tallowmark/model/Folder.hpp"

#include <gtest/gtest.h>

#include "Tallowmark/model/Visit.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/FreshData.hpp"

using foundation::Preferences;
using tallowmark::Folder;
using tallowmark::FolderItem;

namespace {

class FolderTest : public testsupport::FreshData {
  protected:
    static FolderItem named(std::string name) {
        FolderItem f;
        f.name = std::move(name);
        return f;
    }
    // A missing key and undecodable bytes both come back as an empty list, so these tests cannot
    // tell the two apart.
    static std::vector<FolderItem> storedFolders() {
        return tallowmark::decodeFolderItems(
                   Preferences::standard().data(Folder::kStorageKey).value_or(""))
            .value_or(std::vector<FolderItem>{});
    }
};

TEST_F(FolderTest, EveryChangeIsStoredUnderFolders) {
    Folder folders;
    folders.setItems({named("a"), named("b")});
    EXPECT_EQ(storedFolders(), folders.items());
    folders.removeItem(0);
    EXPECT_EQ(storedFolders().size(), 1u);
}

TEST_F(FolderTest, UpdateReplacesInPlaceAndStoresTwice) {
    Folder folders;
    folders.setItems({named("a"), named("b"), named("c")});
    int saves = 0;
    auto subscription = folders.subscribe([&] { ++saves; });
    auto renamed = folders.items()[1];
    renamed.name = "B";
    EXPECT_TRUE(folders.update(folders.items()[1], renamed));
    // saves counts subscriber calls, and one successful update produces two of them.
    EXPECT_EQ(saves, 2);
    ASSERT_EQ(folders.items().size(), 3u);
    EXPECT_EQ(folders.items()[1].name, "B");
    EXPECT_EQ(storedFolders(), folders.items());
    // An old item that is not in the list still makes update return true. Nothing is notified and
    // the list stays as it was.
    EXPECT_TRUE(folders.update(named("missing"), named("x")));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(folders.items()[2].name, "c");
}

TEST(Visit, IdentityDiffersAtEveryRead) {
    tallowmark::Visit visit;
    EXPECT_NE(visit.id(), visit.id());
}

}  // namespace
