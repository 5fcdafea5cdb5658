#pragma once
// The process-wide audio service: the one recorder, the one player, duration texts, the media
// folder paths and two bits of shared view state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tallowmark/audio/Recorder.hpp"
#include "platform/audio/Player.hpp"

namespace tallowmark {

class AudioHelper : public RecorderDelegate {
  public:
    // Posted with no object and no user info when a recording has played to its end.
    static constexpr const char* kAudioPlayerDidFinishPlaying = "AudioPlayerDidFinishPlaying";

    static AudioHelper& shared();

    // Starts a new voice recording at once. audioPath then names its file, or is "" when the
    // recording could not start (no folder, no input, no encoder).
    void CreateAudioRecorder();
    // Loads the recording named by the last component of playAudioPath from the recordings
    // folder. When there is none, no player stays loaded.
    void CreateAudioPlayer();
    int playAction();
    int pauseAction();
    void releaseSoundPlay();
    void audioPlayerDidFinishPlaying(bool successfully);

    // "0:01:05" for 65 seconds; "" for a value that is not a number.
    static std::string DisplayTime(double seconds);
    // Now as "yyyy/MM/dd HH:mm:ss".
    static std::string createRecordName();

    Recorder* audioRecorder() const { return audioRecorder_.get(); }
    audio::Player* soundPlay() const { return soundPlay_.get(); }
    const std::string& audioPath() const { return audioPath_; }
    void setAudioPath(const std::string& path) { audioPath_ = path; }
    const std::string& playAudioPath() const { return playAudioPath_; }
    void setPlayAudioPath(const std::string& path) { playAudioPath_ = path; }
    const std::string& itemPath() const { return itemPath_; }
    void setItemPath(const std::string& path) { itemPath_ = path; }
    std::int64_t currentFileIndex() const { return currentFileIndex_; }
    void setCurrentFileIndex(std::int64_t index) { currentFileIndex_ = index; }
    const std::vector<std::string>& editSelectArray() const { return editSelectArray_; }
    void setEditSelectArray(std::vector<std::string> ids) { editSelectArray_ = std::move(ids); }

    // Media folders under the documents folder. Folder operations create their folder on first
    // use and give "" when that fails; a name that is not a single plain file name gives "".
    std::string rootPath() const;
    std::string imagePath(const std::string& name) const;  // "Images"/name
    std::string filePath() const;                          // "Files"
    std::string mp3Path() const;                           // "AudioFiles"
    std::string folderPath() const;                        // "Folders"
    std::string libraryPath() const;  // library folder + "/Caches", not created
    std::string audioFilePath(const std::string& name) const;  // a cached copy of a recording

    // Stored values that the getters above never read.
    void setRootPath(const std::string& path) { storedRootPath_ = path; }
    void setFilePath(const std::string& path) { storedFilePath_ = path; }
    void setMp3Path(const std::string& path) { storedMp3Path_ = path; }
    void setFolderPath(const std::string& path) { storedFolderPath_ = path; }
    void setLibraryPath(const std::string& path) { storedLibraryPath_ = path; }

  private:
    AudioHelper() = default;

    std::unique_ptr<Recorder> audioRecorder_;
    std::unique_ptr<audio::Player> soundPlay_;
    std::string audioPath_;
    std::string playAudioPath_;
    std::string itemPath_;
    std::int64_t currentFileIndex_ = 0;
    std::vector<std::string> editSelectArray_;
    std::string storedRootPath_;
    std::string storedFilePath_;
    std::string storedMp3Path_;
    std::string storedFolderPath_;
    std::string storedLibraryPath_;
};

}  // namespace tallowmark
