#include "platform/media/Picker.hpp"

#include <QMimeDatabase>
#include <cstdlib>

#include "platform/media/CameraView.hpp"
#include "platform/media/MediaKind.hpp"
#include "platform/ui/controls/FileImporter.hpp"

namespace media {

PickInfo infoForFile(const std::string& path) {
    PickInfo info;
    info.mediaType =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
    if (mediaKind(path) == kMovieKind)
        info.mediaURL = path;
    else
        info.imageURL = path;
    return info;
}

std::string cameraStandIn() {
    const char* path = std::getenv("TALLOWMARK_CAMERA_INPUT");
    return path ? path : "";
}

ui::Element withMediaPicker(ui::View& owner, const ui::Element& element,
                            ui::Binding<bool> isPresented, PickerOptions options) {
    if (options.source == PickerSource::library) {
        ui::FileImporterOptions chooser;
        // The filter asks the MIME database about every picture and video type, which reads
        // their descriptions from disk: only once the chooser is shown, not at every start.
        if (isPresented.get())
            chooser.nameFilters = {picturesAndVideosFilter()};
        chooser.onPicked = [picked = options.onPicked](const std::vector<std::string>& paths) {
            if (!paths.empty() && picked)
                picked(infoForFile(paths.front()));
        };
        chooser.onCancel = options.onCancel;
        return ui::withFileImporter(element, isPresented, std::move(chooser));
    }
    return element.fullScreenCover(isPresented, [&owner, isPresented, options] {
        return cameraView(owner, isPresented, options);
    });
}

}  // namespace media
