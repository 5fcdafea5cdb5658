#pragma once
// The camera view: a live picture of the camera with a shutter for a photo, a button that
// starts and stops a video recording, and Cancel. With a stand-in file (TALLOWMARK_CAMERA_INPUT)
// it shows that file and hands it back instead.

#include <QImage>
#include <memory>
#include <string>

#include "platform/media/Picker.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaRecorder;
class QVideoSink;

namespace media {

class CameraView : public ui::View {
  public:
    CameraView(ui::Binding<bool> isPresented, PickerOptions options);
    ~CameraView() override;

    ui::Element body() override;

    void takePhoto();
    void toggleRecording();
    void cancel();

  private:
    void startCamera();
    void finish(const PickInfo& info);

    ui::Binding<bool> isPresented_;
    PickerOptions options_;
    std::string standIn_;
    QImage shown_;
    ui::State<int> frameCount_{0};
    ui::State<bool> recording_{false};
    ui::State<std::string> problem_{""};
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QImageCapture> capture_;
    std::unique_ptr<QMediaRecorder> recorder_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QMediaCaptureSession> session_;  // last: let go first, before its parts
};

// The camera view as a child of `owner`, kept while it is presented.
ui::Element cameraView(ui::View& owner, ui::Binding<bool> isPresented, PickerOptions options);

}  // namespace media
