#pragma once
// How a bubble shows a stored file full screen: it asks the previewer the application connects
// here (with the file, the title, the memo whose file it is and the flag that keeps it shown).
// Until one is connected, the cover stays empty and the request is logged.

#include <functional>
#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

struct PreviewRequest {
    std::string url;  // the file's absolute path
    std::string title;
    MemoItem inMemo;
    ui::Binding<bool> isPresented;
};

using PreviewMaker = std::function<ui::Element(const PreviewRequest&)>;

void setPreviewMaker(PreviewMaker maker);
ui::Element previewContent(const PreviewRequest& request);

}  // namespace tallowmark
