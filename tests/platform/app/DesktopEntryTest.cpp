/*
 * Builds the desktop entry text from a DesktopEntry with four actions, then checks its layout, its
 * Exec quoting, its installation to a file and its localized titles. Where desktop-file-validate
 * is installed, the test also runs it over both the desktop entry and the autostart entry. The
 * sample executable path holds a space, so every Exec line it produces goes through the quoting
 * rules.
 */
#include "platform/app/DesktopEntry.hpp"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "platform/app/Autostart.hpp"

namespace {

// Uses the key as both title key and localized title, so a lookup's result and the fallback both
// show in the output.
app::ShortcutItem action(const std::string& type, const std::string& key) {
    app::ShortcutItem item;
    item.type = type;
    item.titleKey = key;
    item.localizedTitle = key;
    return item;
}

app::DesktopEntry sampleEntry() {
    app::DesktopEntry entry;
    entry.nameKey = "Memo";
    entry.commentKey = "Memo";
    entry.executable = "/opt/tallow mark/tallowmark";
    entry.icon = "tallowmark";
    entry.actions = {action("location", "Location"), action("remind", "Reminder"),
                     action("todo", "Todo"), action("record", "Record")};
    return entry;
}

// The Actions line keeps the entry's order and ends with a semicolon. Each action section carries
// its English name, its zh_CN name and an Exec line of the quoted executable plus "--action" and
// the action's type.
TEST(DesktopEntry, ListsTheActionsInOrderWithLocalizedTitlesAndTheirCommand) {
    std::string text = app::desktopEntryText(sampleEntry());
    EXPECT_NE(text.find("Actions=location;remind;todo;record;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Desktop Action record]\nName=Record\nName[zh_CN]=录音\n"
                        "Exec=\"/opt/tallow mark/tallowmark\" --action record\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Desktop Action remind]\nName=Reminder\nName[zh_CN]=提醒\n"),
              std::string::npos);
    EXPECT_LT(text.find("[Desktop Action location]"), text.find("[Desktop Action remind]"));
    EXPECT_LT(text.find("[Desktop Action todo]"), text.find("[Desktop Action record]"));
}

TEST(DesktopEntry, QuotesExecArgumentsAsTheFormatAsks) {
    struct Case {
        std::string argument, quoted;
    };
    // A plain path stays bare. A space forces double quotes, and inside them a dollar sign and a
    // quote take a backslash. A percent sign is doubled without quoting, and an empty argument
    // becomes a pair of quotes.
    const Case cases[] = {
        {"/usr/bin/tallowmark", "/usr/bin/tallowmark"},
        {"/home/a b/tallowmark", "\"/home/a b/tallowmark\""},
        {"/x/$HOME", "\"/x/\\$HOME\""},
        {"/x/100%", "/x/100%%"},
        {"/x/\"q\"", "\"/x/\\\"q\\\"\""},
        {"", "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::quoteExecArgument(c.argument), c.quoted) << c.argument;
}

TEST(DesktopEntry, InstallWritesAFileTheDesktopCanRead) {
    QTemporaryDir dir;
    // The applications folder does not exist yet, so installing must create it.
    auto path = std::filesystem::path(dir.path().toStdString()) / "applications" / "t.desktop";
    std::string error;
    ASSERT_TRUE(app::installDesktopEntry(sampleEntry(), path, &error)) << error;
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    // The installed file matches the generated text byte for byte.
    EXPECT_EQ(content.str(), app::desktopEntryText(sampleEntry()));
}

// What desktop-file-validate reports for `text`: empty when the entry validates without errors.
std::string validationErrors(const std::string& text) {
    QTemporaryDir dir;
    QString path = dir.filePath("tallowmark.desktop");
    std::ofstream(path.toStdString()) << text;
    QProcess validator;
    validator.start("desktop-file-validate", {path});
    validator.waitForFinished();
    std::string report = validator.readAllStandardOutput().toStdString() +
                         validator.readAllStandardError().toStdString();
    // Warnings pass; the check fails on an abnormal exit, a nonzero exit code or any line
    // reporting an error.
    bool failed = validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0 ||
                  report.find("error:") != std::string::npos;
    return failed ? report + " (exit " + std::to_string(validator.exitCode()) + ")" : "";
}

TEST(DesktopEntry, BothEntriesPassTheDesktopValidator) {
    // The validator is an outside program, so its absence skips the test rather than failing it.
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    app::DesktopEntry entry = sampleEntry();
    // Gives the entry a real name and comment in place of the sample's short keys.
    entry.nameKey = "Tallowmark";
    entry.commentKey = "A memo written like a message";
    EXPECT_EQ(validationErrors(app::desktopEntryText(entry)), "");
    EXPECT_EQ(validationErrors(app::autostartEntryText("/opt/tallow mark/tallowmark")), "");
}

TEST(DesktopEntry, NamesOneMainCategory) {
    std::string text = app::desktopEntryText(sampleEntry());
    EXPECT_NE(text.find("\nCategories=Utility;\n"), std::string::npos) << text;
}

TEST(DesktopEntry, MissingKeyIsUsedAsItsOwnText) {
    // A missing key falls back to the key itself, while a known key is translated for zh-Hans.
    EXPECT_EQ(app::localizedIn("en", "no such key"), "no such key");
    EXPECT_EQ(app::localizedIn("zh-Hans", "Todo"), "待办");
}

}  // namespace
