#include "platform/media/CameraView.hpp"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QStandardPaths>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/foundation/Log.hpp"
#include "platform/media/MediaKind.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace media {

CameraView::CameraView(ui::Binding<bool> isPresented, PickerOptions options)
    : isPresented_(std::move(isPresented)),
      options_(std::move(options)),
      standIn_(cameraStandIn()) {
    if (!standIn_.empty()) {
        if (mediaKind(standIn_) == kMovieKind) {
            if (auto facts = probeVideo(standIn_))
                shown_ = facts->firstFrame;
        } else {
            shown_ = decodePicture(standIn_, 1600);
        }
        if (shown_.isNull())
            problem_ = "The camera stand-in " + standIn_ + " cannot be read.";
        return;
    }
    startCamera();
}

// The camera is stopped before the members are destroyed, while the session still joins it to its
// sink.
CameraView::~CameraView() {
    if (camera_)
        camera_->stop();
}

void CameraView::startCamera() {
    // When there is no camera, the pointers stay null. `takePhoto` and `toggleRecording` then do
    // nothing, and the problem text fills the screen.
    if (QMediaDevices::videoInputs().isEmpty()) {
        problem_ = "This computer has no camera.";
        return;
    }
    session_ = std::make_unique<QMediaCaptureSession>();
    camera_ = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    capture_ = std::make_unique<QImageCapture>();
    recorder_ = std::make_unique<QMediaRecorder>();
    sink_ = std::make_unique<QVideoSink>();
    // The session is only given pointers. The `unique_ptr` members own each part.
    session_->setCamera(camera_.get());
    session_->setImageCapture(capture_.get());
    session_->setRecorder(recorder_.get());
    session_->setVideoSink(sink_.get());
    // `shown_` is not state, so bumping `frameCount_` is what makes `body` run again for each new
    // frame.
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, [this](const QVideoFrame& f) {
        shown_ = f.toImage();
        frameCount_.set(*frameCount_ + 1);
    });
    // The capture id is ignored. Each captured picture finishes the view as a JPEG pick carrying
    // the image itself.
    QObject::connect(capture_.get(), &QImageCapture::imageCaptured,
                     [this](int, const QImage& picture) {
                         PickInfo info;
                         info.mediaType = "image/jpeg";
                         info.originalImage = picture;
                         finish(info);
                     });
    QObject::connect(recorder_.get(), &QMediaRecorder::recorderStateChanged,
                     [this](QMediaRecorder::RecorderState state) {
                         // A stop counts only while a recording was started here. `recording_` is
                         // cleared before `finish`, so a later stop cannot hand the file back
                         // twice.
                         if (state != QMediaRecorder::StoppedState || !*recording_)
                             return;
                         recording_ = false;
                         PickInfo info;
                         info.mediaType = "video/mp4";
                         // The file the recorder actually wrote is handed back, not the location
                         // that was asked for.
                         info.mediaURL = recorder_->actualLocation().toLocalFile().toStdString();
                         finish(info);
                     });
    QObject::connect(camera_.get(), &QCamera::errorOccurred,
                     [this](QCamera::Error, const QString& text) {
                         foundation::logError("media: camera", text.toStdString());
                         // The problem text appears only while no frame is shown, since `body`
                         // prefers any picture.
                         problem_ = text.toStdString();
                     });
    camera_->start();
}

void CameraView::finish(const PickInfo& info) {
    isPresented_.set(false);
    if (options_.onPicked)
        options_.onPicked(info);
}

void CameraView::takePhoto() {
    if (!standIn_.empty()) {
        if (shown_.isNull())
            return;
        if (mediaKind(standIn_) == kMovieKind) {
            finish(infoForFile(standIn_));
        } else {
            PickInfo info;
            info.mediaType = "image/jpeg";
            info.originalImage = decodePicture(standIn_, 0);
            finish(info);
        }
        return;
    }
    // A press while the capture is not ready is dropped, not queued.
    if (capture_ && capture_->isReadyForCapture())
        capture_->capture();
}

void CameraView::toggleRecording() {
    if (!standIn_.empty()) {
        if (mediaKind(standIn_) == kMovieKind)
            finish(infoForFile(standIn_));
        return;
    }
    if (!recorder_)
        return;
    // The second press stops recording. The pick is finished later, by the state-change handler.
    if (*recording_) {
        recorder_->stop();  // the state change hands the file back
        return;
    }
    // Each recording goes to the same base name in the application's cache folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    recorder_->setOutputLocation(QUrl::fromLocalFile(folder + "/camera-recording"));
    recording_ = true;
    recorder_->record();
}

void CameraView::cancel() {
    // When `onCancel` is given, it alone decides whether the view closes.
    if (options_.onCancel)
        options_.onCancel();
    else
        isPresented_.set(false);
}

ui::Element CameraView::body() {
    using namespace ui;
    (void)*frameCount_;  // a new camera frame draws again
    Element picture = shown_.isNull()
                          ? Element(Text(*problem_).foregroundColor(Color::white()).padding(20))
                          : Element(Image::fromQImage(shown_).resizable().scaledToFit());
    auto button = [](const std::string& title, const std::string& id, std::function<void()> run) {
        return Button(Text(title).foregroundColor(Color::white()).padding(12), std::move(run))
            .accessibilityIdentifier(id);
    };
    return ZStack(
        {Fill(Color::black()).ignoresSafeArea(),
         VStack({Spacer(), picture, Spacer(),
                 HStack({button("Cancel", "camera.cancel", [this] { cancel(); }), Spacer(),
                         button(*recording_ ? "Stop" : "Record", "camera.record",
                                [this] { toggleRecording(); }),
                         button("Photo", "camera.photo", [this] { takePhoto(); })})
                     .padding(16)})});
}

ui::Element cameraView(ui::View& owner, ui::Binding<bool> isPresented, PickerOptions options) {
    // The child is kept under the fixed name "media.camera".
    return ui::Element(owner.child<CameraView>("media.camera", isPresented, options));
}

}  // namespace media
