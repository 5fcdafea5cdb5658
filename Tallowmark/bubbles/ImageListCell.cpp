/*
 * Builds the picture bubble. Each stored picture name becomes a rounded tile: a filled copy of the
 * picture behind a fitted copy on thin material, with a caption for photo and location memos. The
 * pictures are decoded through the shared thumbnail cache into images_, and loaded_ is bumped on
 * each change so the body rebuilds. On appearing, the view starts the load and listens for
 * ImageFreshNotification to reload when the posted memo has the same id. A tap selects the memo in
 * bulk-edit mode, asks openLocation for location memos, or stores the index in AudioHelper and
 * opens the full-screen cover, whose previewPath reads that index back.
 */
#include "Tallowmark/bubbles/ImageListCell.hpp"

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bubbles/MediaFiles.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/bubbles/RoundedCorners.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Material.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

ImageListCell::ImageListCell(Inputs inputs) : ViewWith(std::move(inputs)) {}

void ImageListCell::prepareThumbnail(const std::string& path) {
    // The callback is empty: the call only warms the cache at kDecodeSide.
    media::ThumbnailCache::shared().load(path, kDecodeSide, [](const QImage&) {});
}

ui::Element ImageListCell::pictureCell(std::size_t index, double side) {
    using namespace ui;
    const MemoItem& memo = inputs().memoItem;
    // The index is always below images_.size(), since body builds one cell per decoded slot.
    const QImage& picture = images_[index];
    const bool captioned = memo.type == kind::photos || memo.type == kind::location;
    Element caption = when(captioned, [&] {
        return Text(memo.text)
            .font(uiFont(fontSFProText13()))
            .frame(side, 30)
            .background(Element(child<RoundedCorners>("caption-" + std::to_string(index),
                                                      Color::named("Color_Blur"), 0, 0, 10, 10))
                            .blur(0.5)
                            .opacity(0.7));
    });
    return ZStack(Alignment::bottom, {Image::fromQImage(picture)
                                          .resizable()
                                          .scaledToFill()
                                          .frame(side, side)
                                          .clipShape(RoundedRectangle(15, CornerStyle::circular)),
                                      Image::fromQImage(picture)
                                          .resizable()
                                          .scaledToFit()
                                          .frame(side, side)
                                          .background(Material::ultraThin())
                                          .clipShape(RoundedRectangle(10, CornerStyle::circular)),
                                      caption})
        .contentShape(Rectangle())
        .onTapGesture([this, index] { tapPicture(index); })
        .accessibilityIdentifier("photo." + std::to_string(index));
}

// The body reads loaded_ before building, which makes every bump of that counter rebuild the
// bubble.
ui::Element ImageListCell::body() {
    using namespace ui;
    (void)*loaded_;
    return GeometryReader([this](const GeometryProxy& proxy) {
        const double side = proxy.height();
        std::vector<Element> cells;
        for (std::size_t i = 0; i < images_.size(); ++i)
            cells.push_back(pictureCell(i, side));
        Element row =
            HStack({.alignment = Alignment::center, .spacing = 1}, std::move(cells))
                .layoutDirection(LayoutDirection::rightToLeft)
                .fullScreenCover(
                    isShowFullView_.binding(),
                    [this] {
                        return GeometryReader([this](const GeometryProxy& cover) {
                            // The file is chosen when the cover builds, from the index that
                            // tapPicture stored in AudioHelper.
                            return previewContent({.url = previewPath(),
                                                   .title = inputs().memoItem.text,
                                                   .inMemo = inputs().memoItem,
                                                   .isPresented = isShowFullView_.binding()})
                                .frame(cover.width(), cover.height());
                        });
                    })
                .onAppear([this] {
                    loadImages();
                    // The reload is filtered by memo id in reloadIfSameMemo, so a fresh-image
                    // notice for another memo leaves this bubble as it is.
                    observers_.observe(NotificationName::ImageFreshNotification,
                                       [this](const foundation::Notification& notice) {
                                           reloadIfSameMemo(notice);
                                       });
                });
        return FillStack(Alignment::leading, {row});
    });
}

// The pictures on screen stay until their new decodes arrive, so that a reload (after markup)
// never shows an empty bubble in between. An answer of an earlier load is dropped.
void ImageListCell::loadImages() {
    const MemoItem& memo = inputs().memoItem;
    // Resizing keeps the slots that already exist. Growing adds empty pictures at the end, and
    // shrinking drops trailing ones.
    images_.resize(memo.image.size());
    // Raising the generation makes every callback of an earlier load fail its check and be
    // dropped.
    const std::uint64_t generation = ++loadGeneration_;
    // Bumped at once, so the resized list is drawn before any decode arrives.
    loaded_.set(*loaded_ + 1);
    for (std::size_t i = 0; i < memo.image.size(); ++i) {
        auto path = memoFolderFile(memo, memo.image[i]);
        if (!path) {
            images_[i] = QImage();  // an empty cell keeps its place
            continue;
        }
        media::ThumbnailCache::shared().load(
            *path, kDecodeSide, [this, alive = alive(), i, generation](const QImage& p) {
                // A decode is dropped if the view is gone, a newer load has started, or the list
                // has since shrunk below this slot.
                if (alive.expired() || generation != loadGeneration_ || i >= images_.size())
                    return;
                images_[i] = p;
                loaded_.set(*loaded_ + 1);
            });
    }
}

void ImageListCell::tapPicture(std::size_t index) {
    const MemoItem& memo = inputs().memoItem;
    // In bulk-edit mode no picture opens. The memo is posted with this cell as sender, under
    // "memo", for the selection.
    if (inputs().isEditMode) {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::EditCheckhNotificationNameForCell, static_cast<const void*>(this),
            foundation::UserInfo{{"memo", memo}});
        return;
    }
    // Location pictures never open the previewer, and nothing happens when no openLocation action
    // is connected.
    if (memo.type == kind::location) {
        if (inputs().openLocation)
            inputs().openLocation(memo);
        return;
    }
    // An index past the memo's picture names also opens nothing.
    if (index >= memo.image.size() || !memoFolderFile(memo, memo.image[index]))
        return;  // a refused name opens nothing
    ui::withAnimation([&] {
        // The shared index is what previewPath later reads. It is set in the same animated block
        // that toggles the cover.
        AudioHelper::shared().setCurrentFileIndex(std::int64_t(index));
        isShowFullView_.set(!*isShowFullView_);
    });
}

std::string ImageListCell::previewPath() const {
    const MemoItem& memo = inputs().memoItem;
    const auto index = AudioHelper::shared().currentFileIndex();
    // A negative or out-of-range shared index, which can be left by another memo, gives "".
    if (index < 0 || std::size_t(index) >= memo.image.size())
        return {};
    return memoFolderFile(memo, memo.image[std::size_t(index)]).value_or("");
}

void ImageListCell::reloadIfSameMemo(const foundation::Notification& notice) {
    // A notice without user info cannot name a memo, so it is ignored.
    if (notice.userInfo.empty())
        return;
    const auto* posted = notice.info<MemoItem>("memoItem");
    // Only the identifier is compared, so a fresh-image notice for a changed copy of the same memo
    // reloads as well.
    if (posted && posted->id == inputs().memoItem.id)
        loadImages();
}

}  // namespace tallowmark
