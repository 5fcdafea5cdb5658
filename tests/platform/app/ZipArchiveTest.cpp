/*
 * Tests app::uniqueEntryNames and app::writeZipArchive from the outside. Name tables cover
 * duplicate names and names that other systems treat specially. Real archives are then read back
 * by independent tools (Python's zipfile, bsdtar and an unzip test) to check names, sizes, local
 * timestamps, modes, deflation, ZIP64, cancellation by progress and failure reporting. The fixture
 * builds every input with known content, time and mode inside the scratch folder, so each expected
 * value is fixed in advance.
 */
#include "platform/app/ZipArchive.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "support/FullDisk.hpp"
#include "support/ScratchFolder.hpp"
#include "support/ZipInspection.hpp"

namespace {

namespace fs = std::filesystem;
using app::ZipOutcome;
using testsupport::ZipEntryFacts;

class ZipArchiveTest : public testsupport::ScratchFolder {
  protected:
    // The mode is set only after the content is written, so a read-only mode such as 0400 cannot
    // block the write. Both access and modification times are set to `mtime`. The absolute path is
    // returned for use as an archive input.
    fs::path make(const fs::path& relative, const std::string& content, std::time_t mtime,
                  fs::perms perms = fs::perms(0644)) {
        fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        fs::permissions(path, perms);
        utimbuf times{mtime, mtime};
        utime(path.c_str(), &times);
        return path;
    }
    // Expected stamps use local time because ZIP's DOS date fields carry no zone, and readers show
    // them as local.
    static std::string localStamp(std::time_t when) {
        std::tm local{};
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }
};

// Numbering starts at 2 and skips names already taken. In the second case "a 2.jpg" is a real
// file, so the third a.jpg becomes "a 3.jpg". Comparison ignores case and Unicode normalization:
// "a 2.JPG" collides with "a 2.jpg" and becomes "a 2 2.JPG", NFC and NFD "café" collide, and
// "straße" meets "STRASSE". The number goes before the last extension only ("a.tar 2.gz"), while a
// leading-dot name such as ".hidden" counts as having none.
TEST(UniqueEntryNames, SecondAndLaterEqualNamesAreNumberedBeforeTheExtension) {
    struct Case {
        std::vector<fs::path> files;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {{"/x/a.jpg", "/y/a.jpg", "/z/a.jpg"}, {"a.jpg", "a 2.jpg", "a 3.jpg"}},
        {{"/x/a.jpg", "/y/a 2.jpg", "/z/a.jpg"}, {"a.jpg", "a 2.jpg", "a 3.jpg"}},
        {{"/x/notes", "/y/notes"}, {"notes", "notes 2"}},
        {{"/x/.hidden", "/y/.hidden"}, {".hidden", ".hidden 2"}},
        {{"/x/a.tar.gz", "/y/a.tar.gz"}, {"a.tar.gz", "a.tar 2.gz"}},
        {{"/x/A.jpg", "/y/a.jpg", "/z/a 2.JPG"}, {"A.jpg", "a 2.jpg", "a 2 2.JPG"}},
        {{"/x/caf\u00e9.txt", "/y/cafe\u0301.txt"}, {"caf\u00e9.txt", "cafe\u0301 2.txt"}},
        {{"/x/stra\u00dfe", "/y/STRASSE"}, {"stra\u00dfe", "STRASSE 2"}},
    };
    // Printing the first path identifies which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(app::uniqueEntryNames(c.files), c.names) << c.files.front();
}

// Names a Linux file can carry that other systems act on, and what the archive holds instead.
struct HostileName {
    // The name as it is on disk.
    std::string file;
    // The name the archive must hold for that file.
    std::string entry;
};
// Worked cases: backslashes and colons become underscores. Reserved device names gain a leading
// underscore even with an extension ("aux.txt" gives "_aux.txt"), but "console" is not reserved.
// Each control or bidi code point becomes one underscore, so DEL plus U+0085 gives "bell__.txt".
// Trailing dots and spaces are dropped, and a name left empty becomes "file".
const std::vector<HostileName> kHostileNames = {
    {"..\\..\\..\\evil.bat", ".._.._.._evil.bat"},
    {"C:evil.txt", "C_evil.txt"},
    {"x.txt:stream", "x.txt_stream"},
    {"CON", "_CON"},
    {"aux.txt", "_aux.txt"},
    {"Com1.log", "_Com1.log"},
    {"console.txt", "console.txt"},
    {"esc\x1b[31mred.txt", "esc_[31mred.txt"},
    {"new\nline.txt", "new_line.txt"},
    {"bell\x7f\u0085.txt", "bell__.txt"},
    {"invoice\u202Etxt.exe", "invoice_txt.exe"},
    {"isolate\u2067x\u2069.txt", "isolate_x_.txt"},
    {"what? *all* of it.txt", "what_ _all_ of it.txt"},
    {"\"quoted\" <tag> a|b.txt", "_quoted_ _tag_ a_b.txt"},
    {"trailing. . ", "trailing"},
    {"...", "file"},
};

// Every file sits under /x, so only the file name matters. No two mapped names collide, so nothing
// gets numbered.
TEST(UniqueEntryNames, NamesOtherSystemsActOnAreMadePlain) {
    std::vector<fs::path> files;
    std::vector<std::string> expected;
    for (const auto& name : kHostileNames) {
        files.push_back(fs::path("/x") / name.file);
        expected.push_back(name.entry);
    }
    EXPECT_EQ(app::uniqueEntryNames(files), expected);
}

// Each file's content is its expected entry name. Two names that differ only in case are added,
// and the second must appear as "a 2.txt".
TEST_F(ZipArchiveTest, OtherToolsListTheMappedNames) {
    std::vector<fs::path> files;
    std::vector<std::string> expected;
    for (const auto& name : kHostileNames) {
        // The shared time keeps stamps out of the comparison; only names are checked here.
        files.push_back(make(fs::path("in") / name.file, name.entry, 1677906368));
        expected.push_back(name.entry);
    }
    for (const char* name : {"A.txt", "a.txt"}) {
        files.push_back(make(fs::path("in") / name, name, 1677906368));
    }
    expected.insert(expected.end(), {"A.txt", "a 2.txt"});
    const fs::path archive = folder / "out.zip";
    ASSERT_EQ(app::writeZipArchive(files, archive).status, ZipOutcome::Status::written);

    std::string error;
    std::vector<std::string> pythonNames;
    // Python must list the entries in input order with the mapped names, byte for byte.
    for (const auto& entry : testsupport::pythonZipEntries(archive, &error))
        pythonNames.push_back(entry.name);
    EXPECT_EQ(pythonNames, expected) << error;

    // The archive path is quoted for the shell before it is handed to the command line.
    auto listed = testsupport::runCommand("bsdtar -tf " + testsupport::shellQuoted(archive));
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    std::string bsdtarNames;
    for (const auto& name : expected)
        bsdtarNames += name + "\n";
    EXPECT_EQ(listed.output, bsdtarNames);
    // Reading "a 2.txt" returns "a.txt", which proves the numbered name went to the second of the
    // case-twin files.
    EXPECT_EQ(testsupport::pythonZipRead(archive, "a 2.txt"), "a.txt");
}

// Covers a 300000-byte entry, a duplicate name, a non-ASCII name with mode 0755, and an empty
// file, each with its own time.
TEST_F(ZipArchiveTest, OtherToolsReadNamesSizesTimesAndPermissions) {
    const std::time_t when = 1677906368;  // 2023-03-04 05:06:08 UTC, an even second
    std::string big(300000, '\0');
    // Bytes repeat with period 251, since 251 is prime and the multiplier is not a multiple of it.
    // That makes the data highly compressible but not uniform.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 251);
    std::vector<fs::path> files = {
        make("one/a.jpg", big, when),
        make("two/a.jpg", "second", when + 3600, fs::perms(0600)),
        make("Überblick 日本 ☑.txt", "ünïcödé", when + 7200, fs::perms(0755)),
        make("empty", "", when),
    };
    fs::path archive = folder / "out.zip";
    ZipOutcome outcome = app::writeZipArchive(files, archive);
    ASSERT_EQ(outcome.status, ZipOutcome::Status::written) << outcome.error;

    // unzip's own integrity test must accept the archive.
    auto tested = testsupport::unzipTest(archive);
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    std::string error;
    auto entries = testsupport::pythonZipEntries(archive, &error);
    std::vector<ZipEntryFacts> expected = {
        {"a.jpg", 300000, localStamp(when), true, 0644},
        {"a 2.jpg", 6, localStamp(when + 3600), true, 0600},
        {"Überblick 日本 ☑.txt", 11, localStamp(when + 7200), true, 0755},
        {"empty", 0, localStamp(when), true, 0644},
    };
    EXPECT_EQ(entries, expected) << error;
    EXPECT_EQ(testsupport::pythonZipRead(archive, "a.jpg"), big);
    EXPECT_EQ(testsupport::pythonZipRead(archive, "a 2.jpg"), "second");
    // Stored uncompressed the archive would exceed 300000 bytes, so staying under 40000 shows the
    // data was deflated.
    EXPECT_LT(fs::file_size(archive), 40000u) << "repetitive content is deflated";
}

// A missing file and a directory are both skipped and listed in input order as full path strings.
// The error names the missing file and the status is failed, yet the archive is still written with
// the two readable files in their order.
TEST_F(ZipArchiveTest, UnreadableFilesMakeNoEntryAndTheOutcomeFails) {
    const std::time_t when = 1677906368;
    fs::create_directories(folder / "a folder");
    std::vector<fs::path> files = {make("kept.txt", "kept", when), folder / "gone.jpg",
                                   folder / "a folder", make("also kept.txt", "also", when)};
    fs::path archive = folder / "out.zip";
    ZipOutcome outcome = app::writeZipArchive(files, archive);
    EXPECT_EQ(outcome.status, ZipOutcome::Status::failed);
    EXPECT_NE(outcome.error.find("gone.jpg"), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.skipped, (std::vector<std::string>{(folder / "gone.jpg").string(),
                                                         (folder / "a folder").string()}));
    auto entries = testsupport::pythonZipEntries(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "kept.txt");
    EXPECT_EQ(entries[1].name, "also kept.txt");
}

// Files too large to deflate ahead in memory are deflated as they are written, between the
// smaller ones deflated ahead.
TEST_F(ZipArchiveTest, LargeFilesAreDeflatedAsTheyAreWritten) {
    fs::path large = make("large.bin", "head", 1677906368);
    // 40u << 20 is 41943040 bytes, above the size that is deflated ahead in memory.
    fs::resize_file(large, 40u << 20);  // sparse: reads as zeros after the head
    std::vector<fs::path> files = {make("before.txt", "before", 1677906368), large,
                                   make("after.txt", "after", 1677906368)};
    fs::path archive = folder / "out.zip";
    std::vector<std::uint64_t> seen;
    ZipOutcome outcome =
        app::writeZipArchive(files, archive, [&](std::uint64_t done, std::uint64_t) {
            seen.push_back(done);
            return true;
        });
    ASSERT_EQ(outcome.status, ZipOutcome::Status::written) << outcome.error;
    EXPECT_EQ(testsupport::unzipTest(archive).exitCode, 0);
    auto entries = testsupport::pythonZipEntries(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].size, 40 << 20);
    EXPECT_EQ(testsupport::pythonZipRead(archive, "after.txt"), "after");
    // More than 100 calls can only come from progress reported inside the large file, not once per
    // file.
    EXPECT_GT(seen.size(), 100u) << "progress within the large file";
    // 41943040 bytes for the large file (its "head" is inside that size), plus 6 for "before" and
    // 5 for "after".
    EXPECT_EQ(outcome.bytesRead, (40u << 20) + 11);
}

// A file of more than 4 GiB needs the ZIP64 sizes; another reader takes the archive with that
// entry's full size and the entry after it intact. The file is sparse: it takes no disk.
TEST_F(ZipArchiveTest, AFileOverFourGibibytesIsWrittenAsZip64) {
    // 4294967296 + 1048576 = 4296015872, past the 32-bit maximum of 4294967295, so the 32-bit size
    // fields cannot hold it.
    constexpr std::uint64_t kHuge = (std::uint64_t(4) << 30) + (1u << 20);
    fs::path huge = make("huge.bin", "", 1677906368);
    fs::resize_file(huge, kHuge);
    std::vector<fs::path> files = {make("first.txt", "first", 1677906368), huge,
                                   make("last.txt", "last", 1677906368)};
    fs::path archive = folder / "big.zip";
    ZipOutcome outcome = app::writeZipArchive(files, archive);
    ASSERT_EQ(outcome.status, ZipOutcome::Status::written) << outcome.error;
    // Zeros deflate to a tiny fraction, so the archive must stay under 1% of the file's size.
    EXPECT_LT(fs::file_size(archive), kHuge / 100);

    // Prints each entry's name and size, then the text of last.txt, showing that the entry after
    // the huge one is still found and read.
    const char* script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist(): print('%s %d' % (i.filename, i.file_size))\n"
        "print(z.read('last.txt').decode())\n";
    auto listed =
        testsupport::runCommand(testsupport::python() + " -c " + testsupport::shellQuoted(script) +
                                " " + testsupport::shellQuoted(archive.string()));
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_EQ(listed.output,
              "first.txt 5\nhuge.bin " + std::to_string(kHuge) + "\nlast.txt 4\nlast\n");
}

// The total is 3 × 200000 = 600000. The callback returns false once `done` reaches 100000, so the
// write must cancel before finishing.
TEST_F(ZipArchiveTest, StopsWhenProgressSaysSo) {
    std::string content(200000, 'x');
    std::vector<fs::path> files = {make("a.txt", content, 0), make("b.txt", content, 0),
                                   make("c.txt", content, 0)};
    std::vector<std::uint64_t> seen;
    ZipOutcome outcome = app::writeZipArchive(files, folder / "out.zip",
                                              [&](std::uint64_t done, std::uint64_t total) {
                                                  EXPECT_EQ(total, 600000u);
                                                  seen.push_back(done);
                                                  return done < 100000;
                                              });
    EXPECT_EQ(outcome.status, ZipOutcome::Status::cancelled);
    ASSERT_FALSE(seen.empty());
    // Progress must never go backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.back(), 600000u) << "stopped before the last file";
}

// Two ways to fail: a parent folder that does not exist, and a write that hits the condition
// FullDisk sets up.
TEST_F(ZipArchiveTest, FailsWhenTheArchiveCannotBeCreatedOrWritten) {
    auto input = make("a.txt", std::string(100000, 'y'), 0);
    ZipOutcome missingFolder = app::writeZipArchive({input}, folder / "no such folder" / "a.zip");
    EXPECT_EQ(missingFolder.status, ZipOutcome::Status::failed);
    EXPECT_FALSE(missingFolder.error.empty());

    // `full` is declared outside the block so the result outlives `disk`, which ends at the
    // closing brace before the checks run.
    ZipOutcome full;
    {
        testsupport::FullDisk disk;
        full = app::writeZipArchive({input}, folder / "full.zip");
    }
    EXPECT_EQ(full.status, ZipOutcome::Status::failed);
    // The message must contain the system's text for EFBIG, not only a generic failure.
    EXPECT_NE(full.error.find(std::strerror(EFBIG)), std::string::npos)
        << "the system's reason is kept: " << full.error;
}

}  // namespace
