/*
 * Plays a built-in sound by name. The name is first checked to be a plain file name that exists
 * under the ":/sounds/" resource prefix, and then played through a QSoundEffect kept per resource
 * path. An unknown name is logged, and a silenced or deviceless system returns after that check.
 */
#include "platform/notify/ReminderSound.hpp"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace notify {

namespace {

// True when the output variable is exactly "null" or Qt lists no audio output device; it is asked
// again on every play.
bool silent() {
    const char* output = std::getenv("TALLOWMARK_AUDIO_OUTPUT");
    if (output != nullptr && std::strcmp(output, "null") == 0)
        return true;
    return QMediaDevices::audioOutputs().isEmpty();
}

}  // namespace

std::string ReminderSound::resourcePath(const std::string& soundName) {
    auto name = foundation::paths::plainFileName(soundName);
    // Only a name that plainFileName returns unchanged is looked up, so anything it alters or
    // rejects gives "".
    if (!name || *name != soundName)
        return {};
    std::string path = ":/sounds/" + *name;
    return QFile::exists(QString::fromStdString(path)) ? path : std::string();
}

void ReminderSound::play(const std::string& soundName) {
    if (soundName.empty())
        return;
    std::string path = resourcePath(soundName);
    if (path.empty()) {
        foundation::logError("No built-in sound named \"" + soundName + "\"");
        return;
    }
    // This check comes after the lookup, so an unknown name is still logged on a silent system.
    if (silent())
        return;
    // One effect per sound, kept for the life of the program so that it can finish playing.
    static auto* effects = new std::map<std::string, std::unique_ptr<QSoundEffect>>;
    // operator[] makes an empty slot the first time a path is used, and only then is the effect
    // created and given its qrc URL; later plays reuse the loaded sound.
    auto& effect = (*effects)[path];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl("qrc" + QString::fromStdString(path)));
    }
    effect->play();
}

}  // namespace notify
