/*
 * Wraps the media picker so that a pick is handed back through whichever of the caller's optional
 * bindings are set. attach hands the picker a copy of this value, and the copy's didFinishPicking
 * writes the info, the kind word and, for the camera, the picture.
 */
#include "Tallowmark/bridges/YY_ImagePicker.hpp"

#include "platform/media/MediaKind.hpp"

namespace tallowmark {

YY_ImagePicker YY_ImagePicker::sourced(media::PickerSource source) const {
    // A copy with only the source changed; the original is untouched.
    YY_ImagePicker copy = *this;
    copy.sourceType = source;
    return copy;
}

std::string YY_ImagePicker::kindWord(const std::string& mediaType) {
    // An empty type counts as a picture, so "" and "image/png" both give the image kind.
    if (mediaType.empty() || mediaType.starts_with("image/"))
        return media::kImageKind;
    if (mediaType.starts_with("video/"))
        return media::kMovieKind;
    // Any other type comes back as it is: "audio/mpeg" stays "audio/mpeg".
    return mediaType;
}

void YY_ImagePicker::didFinishPicking(const media::PickInfo& picked) const {
    if (info)
        info->set(picked);
    if (data) {
        // The binding ends holding the kind word from the second set, e.g. the movie kind for
        // "video/mp4".
        data->set(picked.mediaType.empty() ? std::nullopt
                                           : std::optional<std::string>(picked.mediaType));
        data->set(kindWord(picked.mediaType));
    }
    // The picture is written only for camera picks, even when the image binding is given.
    if (sourceType == media::PickerSource::camera && image)
        image->set(picked.originalImage);
}

ui::Element YY_ImagePicker::attach(ui::View& owner, const ui::Element& element,
                                   ui::Binding<bool> isPresented) const {
    media::PickerOptions options;
    options.source = sourceType;
    // The lambda carries its own copy of this picker, bindings included.
    options.onPicked = [picker = *this](const media::PickInfo& picked) {
        picker.didFinishPicking(picked);
    };
    options.onCancel = onCancel;
    return media::withMediaPicker(owner, element, std::move(isPresented), std::move(options));
}

}  // namespace tallowmark
