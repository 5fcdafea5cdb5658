/*
 * Keeps one previewer for the whole process in a function-local static. setPreviewMaker replaces
 * it, and previewContent calls it, or logs the file and returns an empty element while none is
 * set.
 */
#include "Tallowmark/bubbles/PreviewLink.hpp"

#include "platform/foundation/Log.hpp"

namespace tallowmark {
namespace {

PreviewMaker& maker() {
    static PreviewMaker shared;
    return shared;
}

}  // namespace

void setPreviewMaker(PreviewMaker made) {
    maker() = std::move(made);
}

ui::Element previewContent(const PreviewRequest& request) {
    if (!maker()) {
        foundation::logError("bubbles: no previewer to show " + request.url, "none connected");
        return ui::Element();
    }
    return maker()(request);
}

}  // namespace tallowmark
