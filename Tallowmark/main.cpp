// Entry point: one running program per user; a later start hands its request over and exits.
//   tallowmark                      open the conversation
//   tallowmark --action <type>      a quick action of the desktop entry
//   tallowmark --install-desktop-entry   install the desktop entry (with its quick actions)
//                                        and the autostart entry that delivers reminders
//   tallowmark --windowless         deliver pending reminders without opening the window
//                                   (at login); ends at once when none is pending
//   tallowmark --measure-pdf <file> the previewer's helper: opens and measures one PDF under
//                                   a deadline, away from the window

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QScopeGuard>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string_view>

#include "Tallowmark/app/MemoFolder.hpp"
#include "Tallowmark/app/ReminderDelivery.hpp"
#include "Tallowmark/app/ReminderStart.hpp"
#include "Tallowmark/app/RowPreparation.hpp"
#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/app/TallowmarkApp.hpp"
#include "Tallowmark/app/UnsavedMemos.hpp"
#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/app/WindowlessRunning.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoRowsAhead.hpp"
#include "platform/app/Application.hpp"
#include "platform/app/Autostart.hpp"
#include "platform/app/DesktopEntry.hpp"
#include "platform/app/HostNotices.hpp"
#include "platform/app/SingleInstance.hpp"
#include "platform/app/TerminationSignals.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Memory.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/preview/PdfProbe.hpp"
#include "platform/ui/drawing/FontConfiguration.hpp"
#include "platform/ui/host/FirstFrameWatch.hpp"
#include "platform/ui/host/Window.hpp"

namespace {

// About what the main thread's heap holds at the first frame of 10,000 memos (6 MB at 10,000,
// 2 MB for an empty store), with room for more.
constexpr std::size_t kStartHeapBytes = 16 << 20;

// What the end of a session leaves for saving before the program ends: a logout's SIGKILL follows
// its SIGTERM after some seconds more (systemd waits 90 s, a desktop session often 5 to 10 s).
constexpr std::chrono::milliseconds kEndingGrace{3000};

bool installEntry() {
    QString iconFolder = QString::fromStdString(
        (app::desktopEntryPath().parent_path().parent_path() / "icons/hicolor/scalable/apps")
            .string());
    QDir().mkpath(iconFolder);
    QString iconPath = iconFolder + "/tallowmark.svg";
    QFile::remove(iconPath);
    if (!QFile::copy(":/app/tallowmark.svg", iconPath)) {
        foundation::logError("installing the icon at " + iconPath.toStdString(), "copy failed");
    } else {
        // Copies out of the built-in resources are read-only.
        QFile::setPermissions(
            iconPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    app::DesktopEntry entry{.nameKey = "Tallowmark",
                            .commentKey = "A memo written like a message",
                            .executable = QCoreApplication::applicationFilePath().toStdString(),
                            .icon = iconPath.toStdString(),
                            .actions = tallowmark::TallowmarkApp::shortcutItems()};
    std::string error;
    auto path = app::desktopEntryPath();
    if (!app::installDesktopEntry(entry, path, &error)) {
        std::cerr << "tallowmark: cannot write " << path << ": " << error << "\n";
        return false;
    }
    std::cout << "Installed " << path.string() << "\n";
    auto autostart = app::autostartEntryPath();
    if (!app::installAutostartEntry(QCoreApplication::applicationFilePath().toStdString(),
                                    autostart, &error)) {
        std::cerr << "tallowmark: cannot write " << autostart << ": " << error << "\n";
        return false;
    }
    std::cout << "Installed " << autostart.string() << "\n";
    return true;
}

// Whether these arguments open the window (none, or a quick action): only such a start reads the
// memos ahead; any other goes through the parser first, which may end the program at once.
bool opensTheWindow(int argc, char** argv) {
    if (argc == 1)
        return true;
    std::string_view first = argv[1];
    return (argc == 2 && first.starts_with("--action=")) || (argc == 3 && first == "--action");
}

// The quick actions of the desktop entry, as --action takes them.
std::string knownActions() {
    std::string names;
    for (const app::ShortcutItem& item : tallowmark::TallowmarkApp::shortcutItems())
        names += (names.empty() ? "" : ", ") + item.type;
    return names;
}

bool isKnownAction(const std::string& action) {
    auto items = tallowmark::TallowmarkApp::shortcutItems();
    return std::any_of(items.begin(), items.end(),
                       [&](const app::ShortcutItem& item) { return item.type == action; });
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: a write past `ulimit -f` is then a failed save, reported and
    // retried, instead of the end of the process.
    app::TerminationSignals::ignoreFileSizeLimit();
    preview::runPdfHelperIfAsked(argc, argv);
    foundation::keepFreedMemoryForReuse();
    // The window's build makes thousands of small blocks: in large pages, a fault for each 2 MB
    // of them instead of one for each 4 KB.
    foundation::reserveHeapInLargePages(kStartHeapBytes);
    // Decided before anything opens the store: one program per data folder writes it. A start
    // that opens the window takes the store first thing and reads the memos while Qt starts.
    std::optional<app::SingleInstance> instance(std::in_place);
    std::optional<tallowmark::MemoRowsAhead> memosAhead;
    if (opensTheWindow(argc, argv) && instance->lockStoreEarly()) {
        tallowmark::UnsavedMemos::adopt();
        memosAhead.emplace(tallowmark::Memo::kStorageKey);
    }
    // Read while Qt starts and the store opens: the window's first text needs it.
    ui::FontConfigurationAhead fontConfiguration;
    QApplication application(argc, argv);
    // Its local server goes before the application object does.
    auto instanceClosed = qScopeGuard([&instance] { instance.reset(); });
    fontConfiguration.applicationReady();
    // Its thread fills Qt's font database: it ends before the application object does.
    auto fontsRead = qScopeGuard([&fontConfiguration] { fontConfiguration.finish(); });
    QApplication::setApplicationName("tallowmark");
    QApplication::setDesktopFileName("tallowmark");

    QCommandLineParser parser;
    QCommandLineOption actionOption("action", "Run a quick action.", "type");
    QCommandLineOption installOption("install-desktop-entry", "Install the desktop entry.");
    QCommandLineOption windowlessOption(app::kWindowlessOption,
                                        "Deliver pending reminders without a window.");
    parser.addOptions({actionOption, installOption, windowlessOption});
    QCommandLineOption helpOption = parser.addHelpOption();
    // Answered here rather than by the parser's own exit, which would end the process with the
    // font reader's thread still running.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::cerr << "tallowmark: " << parser.errorText().toStdString() << "\n";
        return 1;
    }
    if (parser.isSet(helpOption) || parser.isSet("help-all")) {
        std::cout << parser.helpText().toStdString();
        return 0;
    }

    if (parser.isSet(installOption))
        return installEntry() ? 0 : 1;

    std::string action = parser.value(actionOption).toStdString();
    if (parser.isSet(actionOption) && !isKnownAction(action)) {
        std::cerr << "tallowmark: unknown action \"" << foundation::escapedForTerminal(action)
                  << "\"; the actions are: " << knownActions() << "\n";
        return 1;
    }

    const bool windowless = parser.isSet(windowlessOption);
    const std::string request = windowless       ? "windowless"
                                : action.empty() ? "open"
                                                 : "action " + action;
    switch (instance->start(request)) {
        case app::SingleInstance::Start::handedOver:
            return 0;
        case app::SingleInstance::Start::unreachable:
            std::cerr << "tallowmark: another Tallowmark is running on the memos in "
                      << instance->lockPath().parent_path().string()
                      << " but did not answer. Nothing was opened here, so the memos stay as that "
                         "program keeps them; close or end it, then start Tallowmark again.\n";
            return 1;
        case app::SingleInstance::Start::primary:
            break;
    }
    // Saves still run while the program winds down: the store stays locked until the very end.
    instance->keepStoreLockUntilExit();
    tallowmark::UnsavedMemos::adopt();  // when the store was not taken early

    // What the window's first frame does not need waits for that frame; without a window it
    // waits for nothing (below).
    foundation::StartGate::hold();
    tallowmark::TallowmarkApp program;
    app::Application& shared = app::Application::shared();
    shared.setDelegate(&program.appDelegate());
    program.appDelegate().willFinishLaunching();
    app::SceneConnectionOptions options;
    if (!action.empty())
        options.shortcutItem = app::launchShortcutItem(action);
    shared.connectScene(options);
    tallowmark::TallowmarkApp::watchActivation();

    // Reminders: delivered while the program runs, with or without its window. A start that
    // opens the window opens their store once its first frame opens the start gate; their timers
    // fire on the main loop, so the window sees the first delivery either way.
    std::unique_ptr<tallowmark::WindowlessRunning> running;
    tallowmark::ReminderDelivery delivery(program.appDelegate(), [&running] {
        if (running)
            running->delivered();
    });
    tallowmark::ReminderStart reminders(delivery, []() -> notify::NotificationCenter& {
        return notify::NotificationCenter::current();
    });
    // A login start with nothing to deliver ends here, before the window builds the memo store
    // and the synchroniser.
    if (windowless && !reminders.open().hasPendingRequests())
        return 0;

    tallowmark::connectScreens();
    // The window's build waits for the memos read ahead: while they are still being read, what
    // their rows need is made in the time it would spend waiting.
    if (memosAhead && memosAhead->reading())
        tallowmark::prepareToShowRows(*memosAhead);
    ui::Window window(std::make_unique<tallowmark::WindowGroup>());
    window.setWindowTitle("Tallowmark");
    ui::watchFirstFrame(window);
    // The window manager's icon is drawn from its picture at several sizes: not for the first
    // frame.
    foundation::StartGate::whenOpen(
        [] { QApplication::setWindowIcon(QIcon(":/app/tallowmark.svg")); });
    app::HostNotices hostNotices(window);
    shared.setActivateWindow([&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    instance->onRequest([&shared](const std::string& request) {
        if (request != "windowless")  // already running: nothing more to do at login
            shared.handleRequest(request);
    });
    auto runWithReminders = [&running, &window](notify::NotificationCenter& center) {
        running = std::make_unique<tallowmark::WindowlessRunning>(window, center,
                                                                  [] { QCoreApplication::quit(); });
    };
    // The window keeps the keyboard itself until the user picks a field: no field starts
    // editing just because it comes first (its focus policy takes no clicks: see ui::Window).
    window.setFocus();
    if (!windowless) {
        reminders.openOnceStarted(runWithReminders);
        window.show();
    } else {
        runWithReminders(reminders.open());
        foundation::StartGate::open();  // no frame to wait for: reminders hear the wake at once
    }
    // A logout gives a few seconds before it kills: what can be stored in them is, what cannot
    // is kept for the next start, and the program ends. It leaves the event loop without closing
    // the window, which stays open while saves fail to ask the user first.
    bool ending = false;
    app::TerminationSignals endings([&ending] {
        ending = true;
        if (!foundation::Preferences::flushAll(kEndingGrace))
            tallowmark::UnsavedMemos::keep();
        QCoreApplication::exit(0);
    });
    int status = application.exec();
    // Memo saves are written on a background thread; finish them before the process ends, then
    // the folder removals of the deletions they stored.
    if (!ending)
        foundation::Preferences::flushAll();
    tallowmark::MemoFolder::waitForRemovals();
    return status;
}
