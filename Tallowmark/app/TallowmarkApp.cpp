/*
 * Builds the four quick actions from a fixed table and installs them on the shared application,
 * and logs a line each time the program becomes active. `WindowGroup` reinstalls the actions on
 * every appearance, and the titles are localized at each install.
 */
#include "Tallowmark/app/TallowmarkApp.hpp"

#include <QGuiApplication>

#include "platform/app/Application.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"

namespace tallowmark {

std::vector<app::ShortcutItem> TallowmarkApp::shortcutItems() {
    struct Row {
        const char* type;
        const char* titleKey;
        const char* icon;
    };
    // The table's order is the order of the quick actions; each row gives the action's type, its
    // title key and its icon.
    static const Row kRows[] = {
        {"location", "Location", "More_Location"},
        {"remind", "Reminder", "More_Remind"},
        {"todo", "Todo", "More_Todo"},
        {"record", "Record", "More_Rec"},
    };
    std::vector<app::ShortcutItem> items;
    for (const Row& row : kRows) {
        app::ShortcutItem item;
        item.type = row.type;
        item.localizedTitle = foundation::localized(row.titleKey);
        item.localizedSubtitle = "";
        item.iconName = row.icon;
        // The action's type is also carried in its user info under "name", and the unlocalized key
        // is kept beside the localized title.
        item.userInfo["name"] = std::string(row.type);
        item.titleKey = row.titleKey;
        items.push_back(std::move(item));
    }
    return items;
}

void TallowmarkApp::installShortcutItems() {
    app::Application::shared().setShortcutItems(shortcutItems());
}

void TallowmarkApp::watchActivation() {
    // `qApp` is both sender and context object, so the connection lasts as long as the application
    // object.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             foundation::logInfo(foundation::localized("Tallowmark is active"));
                     });
}

}  // namespace tallowmark
