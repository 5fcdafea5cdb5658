#pragma once
// The picture and video picker as the composer uses it: hands a pick back through the caller's
// bindings (the whole info, the media kind word, the camera's picture) and closes itself.

#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Picker.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct YY_ImagePicker {
    enum class Encoding { jpeg, png };

    std::optional<ui::Binding<std::optional<media::PickInfo>>> info;
    std::optional<ui::Binding<QImage>> image;
    std::optional<ui::Binding<std::optional<std::string>>> data;
    std::optional<Encoding> encoding;
    double compressionQuality = 1.0;
    bool allowsEditing = false;
    media::PickerSource sourceType = media::PickerSource::library;
    std::optional<std::vector<std::string>> mediaTypes;
    std::function<void()> onCancel;

    YY_ImagePicker sourced(media::PickerSource source) const;

    // "image" for a picture type, "movie" for a video type, "image" when unknown, else the raw
    // type.
    static std::string kindWord(const std::string& mediaType);

    // A pick: info, then the raw type, then the kind word, then (camera only) the picture.
    void didFinishPicking(const media::PickInfo& picked) const;

    // Attaches the picker to `element` as a cover bound to `isPresented`.
    ui::Element attach(ui::View& owner, const ui::Element& element,
                       ui::Binding<bool> isPresented) const;
};

}  // namespace tallowmark
