#pragma once
// The picker of pictures and videos. From the library it is the desktop's file chooser
// filtered to pictures and videos; from the camera it is a camera view (Qt Multimedia: a photo
// or a recorded video). On a machine without a camera, TALLOWMARK_CAMERA_INPUT names a picture
// or video file that the camera view shows and hands back as if it had been taken.
// Tests answer the library chooser with TestHost::chooseFiles and the camera view by tapping
// "camera.photo", "camera.record" (twice: start, stop) or "camera.cancel".

#include <QImage>
#include <functional>
#include <string>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace media {

enum class PickerSource { library, camera };

// What a pick gives back (the picker's info): the MIME type, the file of a picked picture or
// video, and the picture a camera took (not yet a file).
struct PickInfo {
    std::string mediaType;  // "image/jpeg", "video/mp4", …; "" when unknown
    std::string imageURL;   // a picked picture's file
    std::string mediaURL;   // a picked or recorded video's file
    QImage originalImage;   // the camera's picture
    bool operator==(const PickInfo&) const = default;
};

struct PickerOptions {
    PickerSource source = PickerSource::library;
    std::function<void(const PickInfo&)> onPicked{};
    // Run instead of closing when the user cancels; nothing: the picker closes itself.
    std::function<void()> onCancel{};
};

// The info of one picked file: its MIME type, and its path as picture or video by that type.
PickInfo infoForFile(const std::string& path);

// Attaches the picker to `element` as a full-screen cover bound to `isPresented`. `owner` is the
// view whose body builds `element` (it keeps the camera view while the cover shows).
ui::Element withMediaPicker(ui::View& owner, const ui::Element& element,
                            ui::Binding<bool> isPresented, PickerOptions options);

// The stand-in file for the camera, or "" when the camera is real.
std::string cameraStandIn();

}  // namespace media
