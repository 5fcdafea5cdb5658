/*
 * Registers this object as Qt's URL handler for each given scheme and keeps every URL Qt hands it
 * in `opened`, while the application's opener program is set to empty; the destructor unregisters
 * the handlers and restores the opener.
 */
#include "support/BrowserCatcher.hpp"

#include <QDesktopServices>

#include "platform/app/Application.hpp"

namespace testsupport {

BrowserCatcher::BrowserCatcher(std::initializer_list<const char*> schemes) {
    // Qt's own way of opening, which its URL handlers (this catcher) answer.
    app::Application::setOpenerProgram("");
    for (const char* scheme : schemes) {
        schemes_.push_back(QString::fromLatin1(scheme));
        // Qt calls the slot named "open" with the URL; `schemes_` keeps each name so the
        // destructor unregisters exactly these.
        QDesktopServices::setUrlHandler(schemes_.back(), this, "open");
    }
}

BrowserCatcher::~BrowserCatcher() {
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
    app::Application::setOpenerProgram(std::nullopt);
}

void BrowserCatcher::open(const QUrl& url) {
    opened.push_back(url.toString().toStdString());
}

}  // namespace testsupport
