#include "support/BrowserCatcher.hpp"

#include <QDesktopServices>

namespace testsupport {

BrowserCatcher::BrowserCatcher(std::initializer_list<const char*> schemes) {
    for (const char* scheme : schemes) {
        schemes_.push_back(QString::fromLatin1(scheme));
        QDesktopServices::setUrlHandler(schemes_.back(), this, "open");
    }
}

BrowserCatcher::~BrowserCatcher() {
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void BrowserCatcher::open(const QUrl& url) {
    opened.push_back(url.toString().toStdString());
}

}  // namespace testsupport
