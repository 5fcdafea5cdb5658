#pragma once
// The bubble of a video memo: the first frame as a rounded square with a play badge and a caption
// bar holding the caption and the duration. A tap opens the video in the previewer (where it
// plays and can be trimmed); in bulk-edit mode it selects the memo. When the previewer reports a
// change of the file, the duration is measured again and stored, and the thumbnail renewed.

#include <QImage>
#include <optional>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct VideoListCellInputs {
    MemoItem memoItem;
    Memo* memoList = nullptr;
    bool isEditMode = false;
    bool operator==(const VideoListCellInputs&) const = default;
};

class VideoListCell : public ui::ViewWith<VideoListCellInputs> {
  public:
    explicit VideoListCell(Inputs inputs);

    ui::Element body() override;

    void loadThumbnail();
    void tap();
    // Measures the video again (off the main thread), stores the new duration and renews the
    // thumbnail, for a notice about this bubble's memo.
    void refresh(const foundation::Notification& notice);

    std::optional<std::string> videoPath() const;
    std::optional<std::string> thumbPath() const;
    const QImage& imageV() const { return imageV_; }
    bool isShowVideoPlay() const { return *isShowVideoPlay_; }

  private:
    void refreshed(const foundation::Uuid& id, double seconds, bool renewedThumbnail);

    QImage imageV_;
    ui::State<int> shown_{0};
    ui::State<bool> isShowVideoPlay_{false};
    foundation::Observers observers_;
};

}  // namespace tallowmark
