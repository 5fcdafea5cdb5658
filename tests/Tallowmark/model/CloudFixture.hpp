/*
 * Tests build memos with memo(), put their media in place with writeMedia(), save them with
 * store(), then call runPass(), which runs one CloudManager pass and waits for it. useMachine()
 * settles any pending cloud work before it switches, so each machine's pass finishes before the
 * next machine looks at the folders. mediaOf() gives the relative paths where a memo's media
 * should sit under a documents folder. read(), stored() and snapshot() let checks compare both
 * machines and the container after the passes.
 */
#pragma once
// A shared cloud folder and any number of "machines", each its own data folder. Switching machine
// points XDG_DATA_HOME at its folder and reopens the preferences store, as a second computer
// syncing the same folder would see it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/CloudPump.hpp"

namespace testsupport {

class CloudMachines : public CloudScratchFolder {
  protected:
    // Restored in TearDown so later tests see the data home they started with.
    std::string originalDataHome;
    std::filesystem::path container;
    // Counts FromiCloudOK notices; tests reset it before a pass to see whether the load notice was
    // posted.
    int loadedNotices = 0;
    foundation::Observers observers;

    void SetUp() override {
        CloudScratchFolder::SetUp();
        originalDataHome = std::getenv("XDG_DATA_HOME");
        container = scratch / "cloud";
        std::filesystem::create_directories(container);
        // Set once here and left alone by useMachine, so every machine and every manager in a test
        // shares this container.
        setenv("TALLOWMARK_CLOUD_DIR", container.c_str(), 1);
        observers.observe(tallowmark::NotificationName::FromiCloudOK,
                          [this](const foundation::Notification&) { ++loadedNotices; });
        // Each test starts as machine A.
        useMachine("A");
    }
    void TearDown() override {
        // Settling comes first so no pending cloud work runs after the write limit is lifted and
        // the environment is put back.
        settleCloud();
        cloud::failWritesAfterForTests(std::nullopt);
        unsetenv("TALLOWMARK_CLOUD_DIR");
        setenv("XDG_DATA_HOME", originalDataHome.c_str(), 1);
        // Drops the store opened for the last machine so the next test reopens it under the
        // restored data home.
        foundation::Preferences::resetStandardForTests();
        CloudScratchFolder::TearDown();
    }

    void useMachine(const std::string& name) {
        // Pending work must finish under the old machine's data home before the environment
        // changes under it.
        settleCloud();
        auto home = scratch / ("machine-" + name);
        std::filesystem::create_directories(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        // Without a reopen, the standard store would still hold the previous machine's
        // preferences.
        foundation::Preferences::resetStandardForTests();
    }

    // Asked on each call rather than kept in the fixture, so it follows the machine currently in
    // use.
    std::filesystem::path documents() const { return tallowmark::AudioHelper::shared().rootPath(); }
    std::filesystem::path cloudDocuments() const { return container / "Documents"; }

    static void store(const std::vector<tallowmark::MemoItem>& memos) {
        foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
    }
    static std::optional<std::string> storedBytes() {
        return foundation::Preferences::standard().data(tallowmark::Memo::kStorageKey);
    }
    // A missing entry gives an empty list; bytes that fail to decode fail the test and also give
    // an empty list.
    static std::vector<tallowmark::MemoItem> stored() {
        auto bytes = storedBytes();
        if (!bytes)
            return {};
        auto memos = tallowmark::decodeMemoItems(*bytes);
        EXPECT_TRUE(memos) << "the stored collection must stay readable";
        return memos.value_or(std::vector<tallowmark::MemoItem>{});
    }
    static std::vector<std::string> texts(const std::vector<tallowmark::MemoItem>& memos) {
        std::vector<std::string> result;
        for (const auto& memo : memos)
            result.push_back(memo.text);
        return result;
    }

    static void put(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        // Parent folders are created first; an existing file is overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::optional<std::string> read(const std::filesystem::path& path) {
        return cloud::readRegularFile(path);
    }

    // Every file below `folder` with its contents; links recorded by their target.
    static std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        // A folder that never appeared yields an empty map, so it still compares equal to an
        // earlier empty snapshot.
        if (!std::filesystem::exists(folder))
            return files;
        for (auto it = std::filesystem::recursive_directory_iterator(folder);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            auto relative = it->path().lexically_relative(folder).string();
            // Links are tested first and not followed, so a link pointing outside records its
            // target instead of that content.
            if (it->is_symlink())
                files[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
            else if (it->is_regular_file())
                files[relative] = read(it->path()).value_or("<unreadable>");
        }
        return files;
    }

    // A memo as the composer makes it, `minutesAgo` before a fixed time.
    static tallowmark::MemoItem memo(const std::string& type, const std::string& text,
                                     double minutesAgo) {
        tallowmark::MemoItem item;
        item.type = type;
        item.text = text;
        item.image = {""};
        item.tag = {""};
        item.backgroundColor = "";
        // A fixed base keeps dates reproducible; minutesAgo 2 gives a time 120 seconds before the
        // base.
        item.createDate = foundation::Date::fromUnix(1714996800.0 - minutesAgo * 60);
        auto id = item.id.uuidString();
        // Types 2 and 6 name an image after the id, 4 keeps a .mov plus a .jpg thumbnail, 5 a
        // .pdf, and 3 a path in another folder whose last part is text plus .mp3; any other type
        // just stores the text.
        if (type == "2" || type == "6") {
            item.fileName = id + ".jpg";
            item.image = {item.fileName};
        } else if (type == "4") {
            item.fileName = id + ".mov";
            item.image = {id + ".jpg"};
        } else if (type == "5") {
            item.fileName = id + ".pdf";
        } else if (type == "3") {
            item.fileName = "/elsewhere/AudioFiles/" + text + ".mp3";
        } else {
            item.fileName = text;
        }
        return item;
    }

    // The memo's media below the documents folder, as the cloud keeps them.
    static std::vector<std::string> mediaOf(const tallowmark::MemoItem& item) {
        auto id = item.id.uuidString();
        // Rebuilt from the text, which matches the last part memo() gave fileName: text "voice"
        // gives AudioFiles/voice.mp3.
        if (item.type == "3")
            return {"AudioFiles/" + item.text + ".mp3"};
        if (item.type == "5")
            return {"Files/" + item.fileName};
        // The video and its thumbnail both sit in the memo's own Images/<id> folder.
        if (item.type == "4")
            return {"Images/" + id + "/" + item.fileName, "Images/" + id + "/" + item.image[0]};
        if (item.type == "2" || item.type == "6")
            return {"Images/" + id + "/" + item.fileName};
        // Types without media, such as 1, expect no files.
        return {};
    }

    // Writes the memo's media into this machine's documents folder; the bytes name the file.
    void writeMedia(const tallowmark::MemoItem& item) {
        for (const auto& relative : mediaOf(item))
            put(documents() / relative, "bytes of " + relative);
    }

    // One pass as the conversation screen runs it, settled.
    void runPass(const std::vector<tallowmark::MemoItem>& loactItems) {
        // A new manager for each pass means only what is on disk and in preferences carries over
        // between passes.
        tallowmark::CloudManager manager;
        manager.loactItems = loactItems;
        manager.prepareContainer();
        manager.startQuery();
        // Waits for the pass's cloud work so checks can run right after it returns.
        settleCloud();
    }
    // Uploads and merges the collection stored on the current machine.
    void runPass() { runPass(stored()); }
};

}  // namespace testsupport
