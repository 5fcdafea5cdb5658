#pragma once
// The bubble of a photo memo and of a location memo (whose picture is its map): the memo's
// pictures side by side as rounded squares, the first at the right, each with the caption along
// its bottom. Pictures are decoded off the main thread through the shared thumbnail cache. A
// tapped photo opens full screen in the previewer; in bulk-edit mode a tap selects the memo.

#include <QImage>
#include <cstdint>
#include <vector>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct ImageListCellInputs {
    MemoItem memoItem;
    bool isEditMode = false;
    // The tap on a location memo's picture (directions); nothing when not connected.
    ui::Action<void(const MemoItem&)> openLocation{};
    bool operator==(const ImageListCellInputs&) const = default;
};

class ImageListCell : public ui::ViewWith<ImageListCellInputs> {
  public:
    // Pictures are decoded to fit this many pixels a side: the sharp picture is fitted within a
    // 200-point square, here at twice the density (the filled copy behind it is blurred).
    static constexpr int kDecodeSide = 400;

    // Starts decoding the picture at `path` as a bubble shows it, so that a bubble made soon
    // after finds it ready.
    static void prepareThumbnail(const std::string& path);

    explicit ImageListCell(Inputs inputs);

    ui::Element body() override;

    void loadImages();
    void tapPicture(std::size_t index);
    void reloadIfSameMemo(const foundation::Notification& notice);
    // The file the preview shows, or "" when the picture's name is refused.
    std::string previewPath() const;

    const std::vector<QImage>& images() const { return images_; }
    bool isShowFullView() const { return *isShowFullView_; }

  private:
    ui::Element pictureCell(std::size_t index, double side);

    std::vector<QImage> images_;
    std::uint64_t loadGeneration_ = 0;
    ui::State<int> loaded_{0};
    ui::State<bool> isShowFullView_{false};
    foundation::Observers observers_;
};

}  // namespace tallowmark
