/*
 * Gives each conversation test a fresh data folder, English text, and a reminder centre that
 * stores into that folder, installed as the one that memo deletion withdraws reminders from. A
 * test stores memos, then calls show() to build the screen in a test host. It then reads what the
 * list shows, or gives memos picture folders and daily reminders to check afterwards. SetUp and
 * TearDown build and dismantle these in opposite order, so nothing outlives what it points to.
 */
#pragma once
// The conversation screen in a test host over a data folder of the test's own, with a
// notification centre of the test's own (no bus) for the reminders that deletion withdraws.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/MemoDeletion.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace apptest {

class ConversationFixture : public testsupport::FreshData {
  protected:
    // Built in SetUp and destroyed in TearDown, only after MemoDeletion has been told to stop
    // using it.
    std::unique_ptr<notify::NotificationCenter> reminders;
    std::unique_ptr<ui::TestHost> host;
    // Points into `host`, so it is null until show() and is left dangling once `host` is reset.
    tallowmark::Main* screen = nullptr;

    void SetUp() override {
        // Runs first, because the reminder store below is placed under the `dataHome` that
        // FreshData provides.
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        notify::NotificationCenter::Options options;
        options.storeFile = dataHome / "reminders.sqlite3";
        options.connection = QDBusConnection(QStringLiteral("no-bus"));
        options.watchSystemClock = false;
        options.playSound = [](const std::string&) {};
        reminders = std::make_unique<notify::NotificationCenter>(options);
        reminders->start();
        // Installed only after start(), so deletions during a test never reach a centre that is
        // not running.
        tallowmark::MemoDeletion::useReminderCenter(reminders.get());
        // The shared helper outlives each test, so its edit selection is emptied here rather than
        // carried over.
        tallowmark::AudioHelper::shared().setEditSelectArray({});
    }
    void TearDown() override {
        // The screen goes first, then MemoDeletion lets go of the centre, and only then is the
        // centre destroyed.
        host.reset();
        tallowmark::MemoDeletion::useReminderCenter(nullptr);
        reminders.reset();
        FreshData::TearDown();
    }

    static tallowmark::MemoItem memo(const std::string& type, const std::string& text,
                                     int minutesAgo = 0) {
        // The time counts back in seconds from the fixed start time, so minutesAgo 3 gives
        // kStartWallTime - 180.
        return testsupport::memoOf(type, text, kStartWallTime - 60.0 * minutesAgo);
    }
    void store(const std::vector<tallowmark::MemoItem>& memos) {
        foundation::Preferences::standard().setData(tallowmark::Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
    }
    tallowmark::Main& show() {
        host = std::make_unique<ui::TestHost>();
        // The screen belongs to the host, and any earlier host and its screen are replaced.
        screen = &host->show<tallowmark::Main>();
        host->pump();
        return *screen;
    }
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        // Reads the list's itemsTemp in its own order, and needs show() first.
        for (const auto& m : screen->memoList().itemsTemp)
            texts.push_back(m.text);
        return texts;
    }
    std::filesystem::path imagesFolder() const { return dataHome / "tallowmark/Documents/Images"; }
    // A media folder holding one picture, as a photo memo has.
    std::filesystem::path giveFolder(const tallowmark::MemoItem& m) const {
        auto folder = imagesFolder() / m.id.uuidString();
        std::filesystem::create_directories(folder);
        // The file holds only the word "picture", enough for the folder to exist with one .jpg in
        // it.
        std::ofstream(folder / (m.id.uuidString() + ".jpg")) << "picture";
        return folder;
    }
    void scheduleReminder(const tallowmark::MemoItem& m) {
        // The request's identifier is the memo's uuid, which is the same key reminderPending looks
        // up.
        notify::Request request{m.id.uuidString(), {m.text, "", "dd3.wav"}, {}};
        request.trigger.components.hour = 9;
        request.trigger.repeats = true;
        // Starts non-empty, so the assertion also fails if the completion never runs at all.
        std::string error = "not answered";
        reminders->add(request, [&error](const std::string& e) { error = e; });
        // The flush and pump deliver the completion before the check, and the pump needs show() to
        // have run.
        reminders->flush();
        host->pump();
        ASSERT_EQ(error, "");
    }
    bool reminderPending(const tallowmark::MemoItem& m) const {
        return reminders->nextDeliveryDate(m.id.uuidString()).has_value();
    }
};

// Records the "TRASH_ITEM" notices posted while it lives.
class TrashRecorder {
  public:
    TrashRecorder() {
        // The subscription lasts as long as `observers_`, so recording stops when the recorder is
        // destroyed; notices without a "memo" item are skipped.
        observers_.observe("TRASH_ITEM", [this](const foundation::Notification& n) {
            if (const auto* m = n.info<tallowmark::MemoItem>("memo"))
                texts.push_back(m->text);
        });
    }
    std::vector<std::string> texts;

  private:
    foundation::Observers observers_;
};

}  // namespace apptest
