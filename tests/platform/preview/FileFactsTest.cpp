/*
 * Checks the preview file facts. sizeText writes small sizes in bytes with a thousands separator
 * and larger ones in 1024-based units with one decimal. factsOf picks a file's kind from its
 * contents and name, and still reports name, size, MIME type and a kind name for files of kind
 * other.
 */
#include "platform/preview/FileFacts.hpp"

#include "PreviewFixtures.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using preview::FileKind;

TEST(SizeText, ReadsAsBytesThenUnitsOf1024) {
    // 1024 * 1024 - 1 stays in KB as "1024.0 KB": the unit is chosen before rounding to one
    // decimal.
    struct Case {
        std::uintmax_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"},          {1, "1 byte"},         {1023, "1,023 bytes"},
                 {1024, "1.0 KB"},        {1536, "1.5 KB"},      {1024 * 1024 - 1, "1024.0 KB"},
                 {1024 * 1024, "1.0 MB"}, {5ull << 30, "5.0 GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(preview::sizeText(c.bytes), c.text) << c.bytes;
}

class FileFactsTest : public testsupport::ScratchFolder {};

TEST_F(FileFactsTest, TheKindComesFromTheContentsAndTheName) {
    previewtest::makePicture(folder / "picture.png", 8, 8);
    previewtest::makePdf(folder / "pages.pdf", 2);
    previewtest::writeBytes(folder / "notes.txt", "hello\n");
    // Raw binary bytes and a ZIP signature both have to come out as other.
    previewtest::writeBytes(folder / "data.bin", std::string("\x00\x01\x02\x03\xff", 5));
    previewtest::writeBytes(folder / "archive.zip",
                            std::string("PK\x03\x04", 4) + std::string(40, '\0'));
    struct Case {
        const char* name;
        FileKind kind;
    } cases[] = {{"picture.png", FileKind::picture},
                 {"pages.pdf", FileKind::pdf},
                 {"notes.txt", FileKind::text},
                 {"data.bin", FileKind::other},
                 {"archive.zip", FileKind::other}};
    for (const auto& c : cases)
        EXPECT_EQ(preview::factsOf(folder / c.name).kind, c.kind) << c.name;
}

TEST_F(FileFactsTest, OtherFilesHaveNameSizeAndKind) {
    auto path = folder / "archive.zip";
    // 4 signature bytes plus 2044 zeros make exactly the 2048 bytes checked in facts.size.
    previewtest::writeBytes(path, std::string("PK\x03\x04", 4) + std::string(2044, '\0'));
    auto facts = preview::factsOf(path);
    EXPECT_EQ(facts.name, "archive.zip");
    EXPECT_EQ(facts.size, 2048u);
    EXPECT_EQ(facts.mimeType, "application/zip");
    EXPECT_FALSE(facts.kindName.empty());
}

}  // namespace
