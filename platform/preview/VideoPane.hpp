#pragma once
// A video with its controls: play and pause, a position slider, and the range to keep when
// trimming (its start and end are set at the playing position). Playback is Qt Multimedia's,
// without sound where there is no sound device; the length and the still frame come from the file
// itself, so trimming works where no playback backend exists.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/hosted/HostedWidget.hpp"

class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QStackedLayout;
class QVideoSink;

namespace preview {

class VideoView : public QWidget {
  public:
    VideoView(QWidget* parent, std::filesystem::path path);
    ~VideoView() override;

    double duration() const { return duration_; }
    double trimStart() const { return start_; }
    double trimEnd() const { return end_; }
    bool isPlaying() const;

    void togglePlay();
    void seek(double seconds);
    double position() const { return position_; }
    // The range to keep; clamped to the video and to a non-empty range.
    void setTrimStart(double seconds);
    void setTrimEnd(double seconds);
    // Whether the range leaves out a part of the video.
    bool canTrim() const;
    // Asks for the trim of the range (the Trim button).
    void requestTrim();
    // Runs with the range when the user asks for the trim.
    void setTrimRequested(std::function<void(double, double)> action) {
        trimRequested_ = std::move(action);
    }
    // While a trim runs the controls are disabled; after it the file is read again.
    void setBusy(bool busy);
    void reload();
    QString rangeText() const;

    // Whether the player is there yet (it is made just after the pane shows).
    bool hasPlayer() const { return player_ != nullptr; }
    // Whether the video plays with its sound (not where no sound device takes it).
    bool playsSound() const;
    // Tests: players made from now on take a sound output (true) or none (false), whatever this
    // machine has; nothing returns to what the machine has.
    static void setSoundForTests(std::optional<bool> sound);

  private:
    void attachPlayer();
    void makePlayer(bool withSound);
    void openAt(double seconds);
    void playerFailed(const QString& why);
    void tellCannotPlay() const;
    void showPlayState();
    void showPosition(double seconds);
    void refreshRange();

    std::filesystem::path path_;
    QStackedLayout* screen_ = nullptr;  // the frames, or a note where nothing can play videos
    QWidget* still_ = nullptr;          // the picture shown
    QMediaPlayer* player_ = nullptr;    // none where nothing can play videos
    QVideoSink* frames_ = nullptr;      // where the player's frames arrive
    QPushButton* play_;
    QSlider* slider_;
    QLabel* time_;
    QLabel* range_;
    QPushButton* setStart_;
    QPushButton* setEnd_;
    QPushButton* trim_;
    double duration_ = 0;
    double position_ = 0;
    double start_ = 0;
    double end_ = 0;
    bool busy_ = false;
    std::string failure_;  // why the video cannot play here ("" while it can)
    int failures_ = 0;     // of the players of this file
    std::function<void(double, double)> trimRequested_;
};

class VideoPane : public ui::HostedWidget {
  public:
    VideoPane(QWidget* parent, std::filesystem::path path)
        : HostedWidget(new VideoView(parent, std::move(path))) {}
    VideoView& view() const { return *static_cast<VideoView*>(widget()); }
    std::string content() const override { return view().rangeText().toStdString(); }
};

// "0:01:05.4": hours, minutes, seconds and tenths.
QString clockText(double seconds);

}  // namespace preview
