/*
 * Carries out the share actions outside the sheet's view. The clipboard gets a file as URLs, text
 * and a copied-files entry. Saving writes text atomically on the calling thread. A file is copied
 * on a pool thread through a flushed temporary and a rename, and the result is posted back to the
 * main queue. "Show in folder" sends an asynchronous D-Bus call, and the reply is handled later on
 * a watcher. Tests can replace the bus the file manager is asked on.
 */
#include "platform/app/ShareActions.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/app/Application.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/ShownFileName.hpp"
#include "platform/foundation/Uuid.hpp"

namespace app {
namespace fs = std::filesystem;

namespace {

// Empty means the session bus. Tests fill it through `useFileManagerBusForTests`.
std::optional<QDBusConnection>& fileManagerBusOverride() {
    static std::optional<QDBusConnection> bus;
    return bus;
}

QDBusConnection fileManagerBus() {
    return fileManagerBusOverride().value_or(QDBusConnection::sessionBus());
}

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

// Copies `from` into a temporary file beside `to`, flushes it and renames it over `to`.
std::string copyFileWhole(const fs::path& from, const fs::path& to) {
    // The temporary is hidden and sits in the target's folder, so the rename stays within one file
    // system. For example, /x/a.pdf is copied to /x/.a.pdf.XXXXXXXX.part.
    fs::path temporary =
        to.parent_path() / ("." + to.filename().string() + "." +
                            foundation::Uuid::make().uuidString().substr(0, 8) + ".part");
    std::error_code error;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) {
        // The copy is reopened and fsynced, so its data reaches the disk before the rename makes
        // it visible under the target name.
        foundation::FileDescriptor fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.isOpen() || ::fsync(fd.get()) != 0)
            error = std::error_code(errno, std::generic_category());
    }
    if (!error)
        fs::rename(temporary, to, error);
    // Any failed step removes the temporary. An empty result means the copy is in place.
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return error.message();
    }
    return "";
}

}  // namespace

void copyToClipboard(const ShareItem& item) {
    auto* data = new QMimeData;
    QString value = QString::fromStdString(item.value);
    switch (item.kind) {
        case ShareItem::Kind::file: {
            QUrl url = fileUrl(item.value);
            data->setUrls({url});
            data->setText(value);
            // Besides URLs and text, file managers read this entry, which holds the operation word
            // and the encoded URL.
            data->setData("x-special/gnome-copied-files", ("copy\n" + url.toEncoded()));
            break;
        }
        case ShareItem::Kind::webAddress:
            data->setUrls({QUrl(value)});
            data->setText(value);
            break;
        case ShareItem::Kind::text:
            data->setText(value);
            break;
    }
    // The clipboard takes ownership of the QMimeData allocated above.
    QGuiApplication::clipboard()->setMimeData(data);
}

std::string suggestedSaveName(const ShareItem& item) {
    if (item.kind == ShareItem::Kind::file) {
        auto name = foundation::paths::shownFileName(item.name, item.value);
        if (!name.empty())
            return name;
    }
    // A file whose shown name comes out empty also gets "Text.txt".
    return "Text.txt";
}

void saveCopy(const ShareItem& item, const std::string& destination,
              std::function<void(const std::string& error)> done) {
    // On this path and the text path `done` runs at once on the calling thread. Only a file copy
    // calls it later, from the main queue.
    if (destination.empty()) {
        done("no place was chosen");
        return;
    }
    if (item.kind != ShareItem::Kind::file) {
        std::string error;
        if (!foundation::paths::writeFileAtomically(destination, item.value, &error)) {
            foundation::logError("saving \"" + destination + "\"", error);
            done(error.empty() ? "the file could not be written" : error);
            return;
        }
        done("");
        return;
    }
    // Both paths are compared lexically after being made absolute. For example, /a/./b.txt matches
    // /a/b.txt. Copying a file onto itself would replace it with a copy of itself.
    if (fs::absolute(item.value).lexically_normal() ==
        fs::absolute(destination).lexically_normal()) {
        done("");  // saving a file over itself leaves it as it is
        return;
    }
    QThreadPool::globalInstance()->start(
        [from = item.value, to = destination, done = std::move(done)] {
            std::string error = copyFileWhole(from, to);
            if (!error.empty())
                foundation::logError("saving a copy of \"" + from + "\" as \"" + to + "\"", error);
            foundation::MainQueue::async([done, error] { done(error); });
        });
}

bool showInFolder(const std::string& path, std::function<void(const std::string& why)> failed) {
    std::error_code ignored;
    if (path.empty() || !fs::exists(path, ignored)) {
        foundation::logError("showing \"" + path + "\" in its folder", "there is no such file");
        return false;
    }
    QDBusConnection bus = fileManagerBus();
    if (!bus.isConnected()) {
        foundation::logError("showing \"" + path + "\" in its folder", "no session bus");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes a list of file URIs and a startup id. Here the list holds one URI and the
    // startup id is an empty string.
    call << QStringList{QString::fromUtf8(fileUrl(path).toEncoded())} << QString();
    // True only means the call was sent. Whether the file manager succeeded is known only when the
    // watcher finishes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [path, failed](QDBusPendingCallWatcher* finished) {
                         QDBusPendingReply<> reply = *finished;
                         if (reply.isError()) {
                             std::string why = reply.error().message().toStdString();
                             foundation::logError("showing \"" + path + "\" in its folder", why);
                             if (failed)
                                 failed(why);
                         }
                         // The watcher is allocated per call and deletes itself once it has
                         // handled the reply.
                         finished->deleteLater();
                     });
    return true;
}

void useFileManagerBusForTests(std::optional<QDBusConnection> bus) {
    fileManagerBusOverride() = std::move(bus);
}

bool openWebAddress(const std::string& url) {
    return Application::openURL(url);
}

}  // namespace app
