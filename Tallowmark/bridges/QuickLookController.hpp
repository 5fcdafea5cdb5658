#pragma once
// The file preview the bubbles present: one file shown window-filling inside the program, with a
// Done button and the memo's text as the title (the given title for a memo without text, so that
// a file shows the name the user gave it). Edits saved in the preview (markup on a picture,
// a trimmed video) are written over the file, after which "ImageFreshNotification" is posted
// with the memo under "memoItem", so that the bubbles of that memo reload what they show.
//
// Build it in the content of the presenter's sheet or full-screen cover:
//
//     .fullScreenCover(isShowFullView.binding(), [this] {
//         return QuickLookController{previewPath(), memo.text, [] {}, memo,
//                                    isShowFullView.binding()}.body();
//     })
//
// `url` is the file to show. Build it from stored names only through preview::fileInFolder()
// (platform/preview/PreviewPath.hpp); whatever it is given, the preview opens only a regular
// file that is not a link.

#include <filesystem>
#include <functional>
#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

struct QuickLookController {
    std::filesystem::path url;
    std::string title;                // shown when inMemo has no text
    std::function<void()> onDismiss;  // carried; Done clears isPresented instead
    MemoItem inMemo;
    ui::Binding<bool> isPresented;

    // The preview, embedded in the view being evaluated (the presenter).
    ui::Element body() const;
};

}  // namespace tallowmark
