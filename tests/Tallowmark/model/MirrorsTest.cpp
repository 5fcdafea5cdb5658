#include <gtest/gtest.h>

#include "Tallowmark/model/MemoItem_Class.hpp"
#include "Tallowmark/model/TodoItem_Class.hpp"

using foundation::Date;
using foundation::Uuid;
using tallowmark::MemoItem;
using tallowmark::MemoItem_Class;
using tallowmark::TodoItem;
using tallowmark::TodoItem_Class;

namespace {

// Every field gets a value other than its default, so a field that is not copied fails its check.
MemoItem fullMemo() {
    MemoItem m;
    m.type = "8";
    m.text = "Dentist";
    m.image = {"a.jpg"};
    m.fileName = "note";
    m.createDate = Date{1000.25};
    m.backgroundColor = "#5856D6";
    m.isFavourite = true;
    m.tag = {"Tag_Book"};
    m.folderID = "F";
    m.latitude = "1.5";
    m.longitude = "-2.5";
    m.address = "2024/05/20 09:30  Never";
    m.todoList = {TodoItem{Uuid::make(), "t", true, "row"}};
    m.editCheck = true;
    m.remindDate = Date{2000.5};
    m.remindRepeate = 4;
    m.dateStr = "1715003110";
    return m;
}

TEST(MemoItem_Class, CopiesEveryFieldButTheIdentity) {
    MemoItem m = fullMemo();
    MemoItem_Class a(m), b(m);
    EXPECT_NE(a.id, m.id);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.type, m.type);
    EXPECT_EQ(a.text(), m.text);
    EXPECT_EQ(a.image(), m.image);
    EXPECT_EQ(a.fileName, m.fileName);
    EXPECT_EQ(a.createDate, m.createDate);
    EXPECT_EQ(a.backgroundColor, m.backgroundColor);
    EXPECT_EQ(a.isFavourite, m.isFavourite);
    EXPECT_EQ(a.tag, m.tag);
    EXPECT_EQ(a.folderID, m.folderID);
    EXPECT_EQ(a.latitude, m.latitude);
    EXPECT_EQ(a.longitude, m.longitude);
    EXPECT_EQ(a.address, m.address);
    EXPECT_EQ(a.todoList(), m.todoList);
    EXPECT_EQ(a.editCheck, m.editCheck);
    EXPECT_EQ(a.remindDate, m.remindDate);
    EXPECT_EQ(a.remindRepeate, m.remindRepeate);
    EXPECT_EQ(a.dateStr, m.dateStr);
    // A mirror built with no item starts with an empty dateStr.
    EXPECT_EQ(MemoItem_Class().dateStr, "");
}

TEST(MemoItem_Class, PublishedFieldsNotifyBeforeTheChangeOthersDoNot) {
    MemoItem_Class mirror(fullMemo());
    std::vector<std::string> textsSeen;
    // Observers read text() inside the callback, which shows whether the notice comes before or
    // after the change.
    auto subscription = mirror.subscribe([&] { textsSeen.push_back(mirror.text()); });
    mirror.address = "quiet";
    mirror.fileName = "quiet";
    EXPECT_TRUE(textsSeen.empty());
    mirror.setText("Doctor");
    mirror.setImage({});
    mirror.setTodoList({});
    // The first notice sees "Dentist", before setText ran. setImage and setTodoList each notify
    // once more.
    EXPECT_EQ(textsSeen, (std::vector<std::string>{"Dentist", "Doctor", "Doctor"}));
    subscription.reset();
    mirror.setText("unobserved");
    // Resetting the subscription stops further notices.
    EXPECT_EQ(textsSeen.size(), 3u);
}

TEST(TodoItem_Class, CopiesTheRowWithAFreshIdentityAndNotifiesOncePerChange) {
    TodoItem row{Uuid::make(), "title", true, "text"};
    TodoItem_Class mirror(row);
    EXPECT_NE(mirror.id, row.id);
    EXPECT_EQ(mirror.title(), "title");
    EXPECT_TRUE(mirror.isCheck());
    EXPECT_EQ(mirror.text(), "text");
    int notified = 0;
    std::string seenBefore;
    // seenBefore captures the text when the notice fires, so "text" proves the notice comes before
    // the setter stores "changed".
    auto subscription = mirror.subscribe([&] {
        ++notified;
        seenBefore = mirror.text();
    });
    mirror.setText("changed");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(seenBefore, "text");
    mirror.setIsCheck(false);
    mirror.setTitle("");
    // setIsCheck and setTitle add one notice each, making three.
    EXPECT_EQ(notified, 3);
}

}  // namespace
