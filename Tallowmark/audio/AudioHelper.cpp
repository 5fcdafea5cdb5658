/*
 * Serves as the process-wide audio service. It hands out media folder paths under the documents
 * folder, creating each folder on first use, and runs one recorder that starts capturing as soon
 * as it is created. It also loads one player from the recordings folder and formats duration and
 * name texts. Recording names are reduced to a single plain component before any join, so a path
 * stays in its folder. CreateAudioPlayer reads playAudioPath, so set that first; playAction and
 * pauseAction do nothing until a player is loaded, and the end of playback reaches observers
 * through the default notification center.
 */
#include "Tallowmark/audio/AudioHelper.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Tallowmark/audio/Helper.hpp"
#include "Tallowmark/audio/MP3Recorder.hpp"
#include "platform/audio/Session.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Paths.hpp"

namespace fs = std::filesystem;

namespace tallowmark {

namespace {

// Refuses empty, "." and "..", and any name holding '/' or NUL; the two-argument string builds a
// set of both characters, since a plain literal would end at the NUL. For example "a/b" is refused
// and "Trip" passes.
bool isSinglePlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Anything already standing at the path counts as present.
std::string folderCreatedWhenMissing(const fs::path& folder) {
    // The error_code overloads keep failures from throwing. symlink_status looks at a link itself,
    // so a link whose target is gone still counts as present and nothing is created over it.
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error)))
        return folder.string();
    // Creates missing parents too; on failure the "" tells the caller to give up.
    fs::create_directories(folder, error);
    if (error) {
        foundation::logError("Could not create " + folder.string(), error.message());
        return "";
    }
    return folder.string();
}

}  // namespace

// Created on the first call, which C++ makes thread-safe for a function-local static, and never
// deleted.
AudioHelper& AudioHelper::shared() {
    static AudioHelper* instance = new AudioHelper();
    return *instance;
}

std::string AudioHelper::rootPath() const {
    return Helper::shared().rootPath();
}

std::string AudioHelper::imagePath(const std::string& name) const {
    if (!isSinglePlainName(name)) {
        foundation::logError("Refused picture folder name", name);
        return "";
    }
    // For example name "Trip" leads to <documents>/Images/Trip; Images itself must exist before
    // the confinement check below.
    auto images = fs::path(rootPath()) / "Images";
    if (folderCreatedWhenMissing(images).empty())
        return "";
    // A second check through the foundation helper; when it gives no path, the name is refused
    // even though it passed isSinglePlainName.
    auto confined = foundation::paths::confinedPath(images, name);
    if (!confined) {
        foundation::logError("Refused picture folder outside Images", name);
        return "";
    }
    return folderCreatedWhenMissing(images / name);
}

std::string AudioHelper::filePath() const {
    return folderCreatedWhenMissing(fs::path(rootPath()) / "Files");
}

std::string AudioHelper::mp3Path() const {
    return Helper::shared().audioSavePath();
}

std::string AudioHelper::folderPath() const {
    return folderCreatedWhenMissing(fs::path(rootPath()) / "Folders");
}

std::string AudioHelper::libraryPath() const {
    // Not created here, so audioFilePath's copy fails while the folder is missing and it then
    // answers the source path.
    return foundation::paths::libraryDirectory().string() + "/Caches";
}

std::string AudioHelper::audioFilePath(const std::string& name) const {
    auto plain = foundation::paths::plainFileName(name);
    if (!plain) {
        foundation::logError("Refused recording name", name);
        return "";
    }
    // Only the plain name is kept, so the recording is always looked up in the recordings folder
    // whatever folder the caller named.
    auto source = fs::path(Helper::shared().audioSavePath()) / *plain;
    auto target = fs::path(libraryPath()) / *plain;
    std::error_code error;
    // skip_existing leaves an earlier copy in place without error, so a cached copy keeps its
    // first contents.
    fs::copy_file(source, target, fs::copy_options::skip_existing, error);
    if (error)
        foundation::logError("Could not copy " + source.string(), error.message());
    // Answers the cached copy when it exists, else the original, for instance after the copy
    // failed.
    return fs::exists(target, error) ? target.string() : source.string();
}

// ---- recording and playback ----

void AudioHelper::CreateAudioRecorder() {
    // The old recorder's input queue is closed before the new one opens its own.
    audioRecorder_.reset();  // a recorder let go of finishes its file first
    audioRecorder_ = std::make_unique<MP3Recorder>();
    audioRecorder_->setIsSmart(false);
    audioRecorder_->setDelegate(this);
    // Short-circuit: record is not tried when prepareToRecord fails. recorderPath is read after
    // start because the recorder may have moved to a numbered variant of its first name.
    bool started = audioRecorder_->prepareToRecord() && audioRecorder_->record();
    audioPath_ = started ? audioRecorder_->recorderPath() : "";
}

void AudioHelper::CreateAudioPlayer() {
    auto& session = audio::Session::shared();
    session.setActive(true);
    session.setCategory(audio::Session::Category::Playback, 0);

    soundPlay_.reset();  // never play an earlier recording under this one's name
    // playAudioPath may be a full path; only its last component is used, re-rooted in the
    // recordings folder, and playAudioPath is rewritten to that full path.
    auto name = foundation::paths::plainFileName(playAudioPath_);
    if (!name) {
        foundation::logError("Refused recording name", playAudioPath_);
        playAudioPath_ = "";
        return;
    }
    playAudioPath_ = (fs::path(Helper::shared().audioSavePath()) / *name).string();
    std::error_code error;
    // A missing file leaves soundPlay_ empty, and later play and pause calls do nothing.
    if (!fs::exists(playAudioPath_, error))
        return;
    std::string why;
    soundPlay_ = audio::Player::open(playAudioPath_, &why);
    if (!soundPlay_) {
        foundation::logError("Could not load " + playAudioPath_, why);
        return;
    }
    // At the end of playback the player is rewound and the finish notice is posted.
    soundPlay_->setOnFinish([this](bool ok) { audioPlayerDidFinishPlaying(ok); });
    soundPlay_->enableRate = true;
    soundPlay_->numberOfLoops = 0;
    soundPlay_->meteringEnabled = false;
    soundPlay_->setVolume(1.0f);
}

int AudioHelper::playAction() {
    // Always answers 0; a failed start is only logged.
    if (soundPlay_ && !soundPlay_->play()) {
        foundation::logError("Could not play " + soundPlay_->path());
    }
    return 0;
}

int AudioHelper::pauseAction() {
    if (soundPlay_)
        soundPlay_->pause();
    return 0;
}

void AudioHelper::releaseSoundPlay() {
    if (soundPlay_)
        soundPlay_->stop();
    soundPlay_.reset();
    // Clearing playAudioPath means the next CreateAudioPlayer needs a new setPlayAudioPath.
    itemPath_ = "";
    playAudioPath_ = "";
}

void AudioHelper::audioPlayerDidFinishPlaying(bool) {
    if (soundPlay_)
        soundPlay_->setCurrentTime(0);
    foundation::NotificationCenter::defaultCenter().post(kAudioPlayerDidFinishPlaying);
}

// Rounds the magnitude to whole seconds, with unbounded hours and two-digit minutes and seconds.
// For 3725.6, total is 3726, giving "1:02:06". The sign appears only from -0.5 down, so -0.4 gives
// "0:00:00".
std::string AudioHelper::DisplayTime(double seconds) {
    if (!std::isfinite(seconds))
        return "";
    long long total = std::llround(std::fabs(seconds));
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", seconds <= -0.5 ? "-" : "",
                  total / 3600, total / 60 % 60, total % 60);
    return text;
}

std::string AudioHelper::createRecordName() {
    return foundation::formatDate(foundation::Date::now(), "yyyy/MM/dd HH:mm:ss");
}

}  // namespace tallowmark
