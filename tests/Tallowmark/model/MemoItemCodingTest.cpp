/*
 * Tests the JSON coding of memos and of tag, to-do and folder records. It covers reading a
 * collection written on the phone, bit-exact round trips, key names, strictly required and typed
 * keys, skipping of unknown keys, repair of invalid UTF-8 and the defaults of a fresh MemoItem. It
 * also covers decoding a collection split into parts. sampleMemo fills every field with values
 * that stress escaping and number writing. The phone fixture serves as a known-good input for both
 * reading and rewriting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Tallowmark/model/FolderItem.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TagItem.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Paths.hpp"

using foundation::Clock;
using foundation::Date;
using foundation::Uuid;
using tallowmark::MemoItem;
using tallowmark::TodoItem;

namespace {

// A missing fixture fails the test and yields an empty string, which decodeMemoItems then refuses.
std::string fixture(const std::string& name) {
    auto bytes = foundation::paths::readFile(std::string(TALLOWMARK_TEST_DATA) +
                                             "/Tallowmark/model/fixtures/" + name);
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or("");
}

// The dates carry many significant digits, including a negative one with a tiny fraction, so any
// loss in writing shows up. address mixes a slash, quotes, a backslash and CJK text, all of which
// the writer must escape or pass through. image holds one empty string, not an empty list.
MemoItem sampleMemo() {
    MemoItem m;
    m.type = "7";
    m.text = "Todo";
    m.image = {""};
    m.createDate = Date{737654321.12345603};
    m.backgroundColor = "#5856D6";
    m.tag = {"Tag_Yoga"};
    m.folderID = Uuid::make().uuidString();
    m.latitude = "-33.8688";
    m.longitude = "151.2093";
    m.address = "a/b \"q\" \\ 中文";
    m.todoList = {TodoItem{Uuid::make(), "", true, "first"},
                  TodoItem{Uuid::make(), "", false, "2nd"}};
    m.editCheck = true;
    m.isFavourite = true;
    m.remindDate = Date{-12345.000000001};
    m.remindRepeate = 5;
    return m;
}

// Replaces the first occurrence of `from` in `text`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(MemoItemCoding, ReadsThePhoneEncodersOutputOfEveryKind) {
    auto items = tallowmark::decodeMemoItems(fixture("phone-collection.json"));
    ASSERT_TRUE(items);
    // The fixture holds eight memos in order, one of each type from "1" to "8". That is why fixed
    // indexes pick out the text, audio, location, to-do and reminder memos.
    ASSERT_EQ(items->size(), 8u);
    std::vector<std::string> kinds;
    for (const auto& m : *items)
        kinds.push_back(m.type);
    EXPECT_EQ(kinds, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));

    const MemoItem& text = (*items)[0];
    EXPECT_EQ(text.id.uuidString(), "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");  // read lower-case
    EXPECT_EQ(text.text, "Buy milk & eggs \"today\"\n– 买牛奶 😀 path a/b");
    EXPECT_EQ(text.createDate.sinceReferenceDate, 737654321.12345603);
    EXPECT_EQ(text.tag, std::vector<std::string>{"Tag_Book"});
    EXPECT_EQ((*items)[1].text, "Cat on the sofa 😀");
    EXPECT_EQ(
        (*items)[2].fileName,
        "/var/mobile/Containers/Data/Application/X/Documents/AudioFiles/2024-05-17 12:00:00.mp3");
    EXPECT_EQ((*items)[5].text, "Café Zoë");
    EXPECT_EQ((*items)[5].latitude, "31.230416");
    const MemoItem& todo = (*items)[6];
    ASSERT_EQ(todo.todoList.size(), 2u);
    EXPECT_EQ(todo.todoList[0].text, "Pack\ttowel");
    EXPECT_TRUE(todo.todoList[0].isCheck);
    EXPECT_EQ(todo.todoList[1].id.uuidString(), "93A4B5C6-D7E8-49FA-8B0C-2D3E4F506172");
    const MemoItem& remind = (*items)[7];
    EXPECT_EQ(remind.fileName, "Bring the card \\ form");
    EXPECT_EQ(remind.remindRepeate, 3);
    EXPECT_EQ(remind.remindDate.sinceReferenceDate, 737885400.0);
}

// items[2] gets the double just below 737654321.1 toward zero, so the writer must emit enough
// digits to tell the two apart. The missing newline and ": " show that the output is compact. The
// decoder that works in parts relies on this.
TEST(MemoItemCoding, WritingAndReadingKeepsEveryFieldToTheLastBit) {
    std::vector<MemoItem> items{sampleMemo(), MemoItem{}, sampleMemo()};
    items[2].createDate = Date{std::nextafter(737654321.1, 0.0)};
    auto json = tallowmark::encodeMemoItems(items);
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_EQ(json.find(": "), std::string::npos);
    auto back = tallowmark::decodeMemoItems(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, items);
    // A collection read from the phone comes back equal after our own write.
    auto phone = tallowmark::decodeMemoItems(fixture("phone-collection.json"));
    ASSERT_TRUE(phone);
    EXPECT_EQ(tallowmark::decodeMemoItems(tallowmark::encodeMemoItems(*phone)), phone);
}

// find matches prefixes, so "\"remindDate\":-12345.0" also matches the longer -12345.000000001 and
// "737654321.123456" matches the full date. The to-do row's second field appears under the key
// "title".
TEST(MemoItemCoding, WritesKeysAsFieldNamesAndUpperCaseIdentifiers) {
    MemoItem m = sampleMemo();
    auto json = tallowmark::encodeMemoItem(m);
    for (const char* key : {"\"id\":\"",
                            "\"type\":\"7\"",
                            "\"text\":",
                            "\"image\":[\"\"]",
                            "\"fileName\":",
                            "\"createDate\":737654321.123456",
                            "\"backgroundColor\":\"#5856D6\"",
                            "\"isFavourite\":true",
                            "\"tag\":[\"Tag_Yoga\"]",
                            "\"folderID\":",
                            "\"latitude\":\"-33.8688\"",
                            "\"longitude\":",
                            "\"address\":",
                            "\"todoList\":[{\"id\":",
                            "\"title\":\"\"",
                            "\"isCheck\":true",
                            "\"editCheck\":true",
                            "\"remindDate\":-12345.0",
                            "\"remindRepeate\":5",
                            "\"dateStr\":\""}) {
        EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
    }
    EXPECT_NE(json.find(m.id.uuidString()), std::string::npos);
}

// replaced changes only the first occurrence, so in each case the second memo stays valid. This
// shows that one bad memo fails the whole collection. In the last case, the reader must look past
// an embedded zero byte instead of treating it as the end of the input.
TEST(MemoItemCoding, EveryKeyIsRequiredAndTypedAndUuidsAreStrict) {
    const std::string good = tallowmark::encodeMemoItems({sampleMemo(), sampleMemo()});
    ASSERT_TRUE(tallowmark::decodeMemoItems(good));
    struct Case {
        const char* what;
        std::string json;
    };
    const Case cases[] = {
        {"missing dateStr", replaced(good, ",\"dateStr\":", ",\"dateStrX\":")},
        {"null text", replaced(good, "\"text\":\"Todo\"", "\"text\":null")},
        {"date as text",
         replaced(good, "\"createDate\":737654321.123456", "\"createDate\":\"737654321.123456\"")},
        {"Boolean as number", replaced(good, "\"editCheck\":true", "\"editCheck\":1")},
        {"fractional repeat", replaced(good, "\"remindRepeate\":5", "\"remindRepeate\":5.5")},
        {"list as text", replaced(good, "\"tag\":[\"Tag_Yoga\"]", "\"tag\":\"Tag_Yoga\"")},
        {"bad memo UUID", replaced(good, "\"id\":\"", "\"id\":\"X")},
        {"bad row inside a to-do list", replaced(good, "\"isCheck\":true", "\"isCheck\":\"yes\"")},
        {"not an array", tallowmark::encodeMemoItem(sampleMemo())},
        {"truncated", good.substr(0, good.size() - 2)},
        {"empty", ""},
        {"bytes after a NUL", good + std::string("\0]", 2)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(tallowmark::decodeMemoItems(c.json)) << c.what;
}

// The unknown keys include a nested object holding null and must be skipped whole. 5.0 is accepted
// for an integer field because its value is whole.
TEST(MemoItemCoding, UnknownKeysAreSkippedAndWholeNumbersReadAsIntegers) {
    std::string json = tallowmark::encodeMemoItems({sampleMemo()});
    json = replaced(json, "{\"id\"", "{\"pinned\":true,\"extra\":{\"a\":[1,null]},\"id\"");
    json = replaced(json, "\"remindRepeate\":5", "\"remindRepeate\":5.0");
    auto items = tallowmark::decodeMemoItems(json);
    ASSERT_TRUE(items);
    EXPECT_EQ((*items)[0].remindRepeate, 5);
    EXPECT_EQ((*items)[0].text, "Todo");
}

// Each invalid byte becomes U+FFFD, written as EF BF BD. "\xff\xfe" turns into two replacements,
// and a lead byte cut off at the end of the text ("\xc3") turns into one.
TEST(MemoItemCoding, InvalidUtf8IsRepairedSoWritingNeverFails) {
    MemoItem m = sampleMemo();
    m.fileName = "rec\xff\xfe.mp3";
    m.todoList[0].text = "bad \xc3";
    auto back = tallowmark::decodeMemoItem(tallowmark::encodeMemoItem(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fileName, "rec\xEF\xBF\xBD\xEF\xBF\xBD.mp3");
    EXPECT_EQ(back->todoList[0].text, "bad \xEF\xBF\xBD");
    // Raw invalid bytes inside stored JSON are repaired on the way in as well.
    auto stored = tallowmark::decodeMemoItem(replaced(tallowmark::encodeMemoItem(sampleMemo()),
                                                      "\"text\":\"Todo\"", "\"text\":\"T\x80\""));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "T\xEF\xBF\xBD");
}

TEST(MemoItemDefaults, PlainInitializerAndDateStr) {
    // The manual clock fixes "now" only while the MemoItem is built, and the system clock is
    // restored right away. dateStr keeps whole seconds by dropping the fraction: 1715003110.9
    // gives "1715003110", not a rounded 1715003111.
    Clock::useManual(1715003110.9);  // nine tenths of a second after a whole second
    MemoItem m;
    Clock::useSystem();
    EXPECT_EQ(m.type, "0");
    EXPECT_EQ(m.backgroundColor, "#000000");
    EXPECT_EQ(m.latitude, "0");
    EXPECT_EQ(m.longitude, "0");
    EXPECT_TRUE(m.image.empty());
    EXPECT_TRUE(m.tag.empty());
    EXPECT_TRUE(m.todoList.empty());
    EXPECT_FALSE(m.isFavourite || m.editCheck);
    EXPECT_EQ(m.remindRepeate, 0);
    EXPECT_EQ(m.dateStr, "1715003110");
    EXPECT_DOUBLE_EQ(m.createDate.unixTime(), 1715003110.9);
    // Two default memos must get different ids.
    EXPECT_NE(MemoItem{}.id, MemoItem{}.id);
}

// A tag without its name is refused, so its keys are required just like a memo's. A default
// FolderItem writes backgroundImage as an empty string, and null for the Boolean isLocked is
// refused.
TEST(OtherRecordCoding, TagsTodosAndFoldersUseTheSameKeyedForm) {
    tallowmark::TagItem tag{Uuid::make(), "Tag_Book"};
    EXPECT_EQ(tallowmark::decodeTagItem(tallowmark::encodeTagItem(tag)), tag);
    EXPECT_FALSE(tallowmark::decodeTagItem("{\"id\":\"" + tag.id.uuidString() + "\"}"));

    TodoItem todo{Uuid::make(), "t", true, "row"};
    EXPECT_EQ(tallowmark::decodeTodoItem(tallowmark::encodeTodoItem(todo)), todo);

    tallowmark::FolderItem folder;
    folder.name = "Home";
    folder.isLocked = true;
    folder.updateDate = Date{1.5};
    auto json = tallowmark::encodeFolderItems({folder, tallowmark::FolderItem{}});
    EXPECT_NE(json.find("\"backgroundImage\":\"\""), std::string::npos);
    auto back = tallowmark::decodeFolderItems(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0), folder);
    EXPECT_FALSE(
        tallowmark::decodeFolderItems(replaced(json, "\"isLocked\":true", "\"isLocked\":null")));
}

}  // namespace

namespace {

// Cut into parts decoded side by side, a collection reads back whole and in order, whatever the
// texts and to-dos hold that resembles the start of a memo; a memo that does not decode in any
// part fails the whole, and text that is not compact is left to the reader of one piece.
TEST(MemoItemCoding, CollectionDecodedInPartsEqualsTheCollection) {
    // Every third memo's text contains what looks like the boundary between two memos, which would
    // mislead a splitter that searches for memo starts in the raw text. Every fourth memo has no
    // to-dos.
    std::vector<MemoItem> items;
    for (int i = 0; i < 40; ++i) {
        MemoItem m = sampleMemo();
        m.text = "memo " + std::to_string(i) +
                 (i % 3 ? "" : " },{\"id\":\"" + Uuid::make().uuidString() + "\",\"type\":");
        if (i % 4 == 0)
            m.todoList.clear();
        items.push_back(m);
    }
    const std::string bytes = tallowmark::encodeMemoItems(items);
    // With 40 memos, the part counts run from 2 up to 100, which is more parts than there are
    // memos.
    for (std::size_t parts : {2, 3, 7, 40, 100}) {
        // Each part count gets its own copy of bytes, so whatever the decoder does with its
        // argument does not carry over to the next count.
        std::string text = bytes;
        auto decoded = tallowmark::decodeMemoItemsInParts(text, parts);
        ASSERT_TRUE(decoded) << parts << " parts";
        EXPECT_EQ(*decoded, items) << parts << " parts";
    }

    std::string broken = bytes;
    // rfind picks the last memo, and 17 is the length of "\"remindRepeate\":5". Turning the 5 into
    // a string gives that one memo a wrong type, so both the part-wise and the whole decoder must
    // fail.
    auto last = broken.rfind("\"remindRepeate\":5");
    ASSERT_NE(last, std::string::npos);
    broken.replace(last, 17, "\"remindRepeate\":\"5\"");
    std::string brokenCopy = broken;
    EXPECT_FALSE(tallowmark::decodeMemoItemsInParts(broken, 4));
    EXPECT_FALSE(tallowmark::decodeMemoItemsInPlace(brokenCopy));

    // A leading space makes the text not compact. The part-wise decoder refuses it, while the
    // in-place reader of one piece still returns every memo.
    std::string spaced = " " + bytes;
    std::string spacedCopy = spaced;
    EXPECT_FALSE(tallowmark::decodeMemoItemsInParts(spacedCopy, 4));
    auto whole = tallowmark::decodeMemoItemsInPlace(spaced);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, items);
}

}  // namespace
