/*
 * Shows a video memo as a square tile of its thumbnail with a play badge and a caption bar, and a
 * tap opens the video in a previewer sheet. `loadThumbnail` takes the picture from the thumbnail
 * cache. When a notice about this memo arrives, `refresh` probes the video and rewrites the
 * thumbnail on a worker. `refreshed` then runs on the main queue, stores the new duration in the
 * memo's `address` and reloads the thumbnail. Each asynchronous callback checks the `alive()`
 * token first, so work that finishes after the cell is gone does nothing.
 */
#include "Tallowmark/bubbles/VideoListCell.hpp"

#include <QThreadPool>
#include <cmath>
#include <filesystem>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bubbles/MediaFiles.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/bubbles/RoundedCorners.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/media/Workers.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Material.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

constexpr int kThumbnailSide = 800;

// The error_code overload makes an unreadable path count as not a file instead of throwing; an
// empty optional is not a file either.
bool isFile(const std::optional<std::string>& path) {
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

}  // namespace

VideoListCell::VideoListCell(Inputs inputs) : ViewWith(std::move(inputs)) {}

std::optional<std::string> VideoListCell::videoPath() const {
    return memoFolderFile(inputs().memoItem, inputs().memoItem.fileName);
}

std::optional<std::string> VideoListCell::thumbPath() const {
    const MemoItem& memo = inputs().memoItem;
    if (memo.image.empty())
        return std::nullopt;
    return memoFolderFile(memo, memo.image.front());
}

// Reading shown_ at the top makes this body depend on it. imageV_ is a plain field, so the
// increment in loadThumbnail is what redraws the tile with a new picture.
ui::Element VideoListCell::body() {
    using namespace ui;
    (void)*shown_;
    return GeometryReader([this](const GeometryProxy& proxy) {
        const double side = proxy.height();
        const MemoItem& memo = inputs().memoItem;
        auto picture = [&] {
            return imageV_.isNull() ? Image::system("photo") : Image::fromQImage(imageV_);
        };
        // The caption bar is side × 30 and sits at the bottom of the square. Its backing rounds
        // only the two bottom corners, by 10, to match the fitted picture's corners.
        Element captionBar =
            VStack({.alignment = Alignment::center, .spacing = 0},
                   {Text(memo.text).font(uiFont(fontPingFang11())),
                    Text(memo.address).font(uiFont(fontPingFang9()))})
                .frame(side, 30)
                .background(Element(child<RoundedCorners>("caption", Color::named("Color_Blur"), 0,
                                                          0, 10, 10))
                                .blur(0.5)
                                .opacity(0.7));
        // Two layers of the same picture: a filled, cropped copy sits behind a whole, fitted copy
        // on thin material. A picture that is not square therefore still covers the tile.
        Element square =
            ZStack(Alignment::bottom, {picture()
                                           .resizable()
                                           .scaledToFill()
                                           .frame(side, side)
                                           .clipShape(RoundedRectangle(15, CornerStyle::circular)),
                                       picture()
                                           .resizable()
                                           .scaledToFit()
                                           .frame(side, side)
                                           .background(Material::ultraThin())
                                           .clipShape(RoundedRectangle(10, CornerStyle::circular)),
                                       captionBar});
        Element badge = Image("Recording_Play")
                            .resizable()
                            .scaledToFill()
                            .frame(44, 44)
                            .background(Material::ultraThin())
                            .clipShape(RoundedRectangle(22, CornerStyle::circular));
        Element tile = ZStack(Alignment::center, {square, badge})
                           .contentShape(Rectangle())
                           .onTapGesture([this] { tap(); })
                           .accessibilityIdentifier("video");
        return FillStack(Alignment::leading, {tile})
            .sheet(isShowVideoPlay_.binding(),
                   [this] {
                       // The path is checked when the sheet is built; a missing file shows an
                       // empty sheet.
                       auto path = videoPath();
                       if (!isFile(path))
                           return Element();
                       return GeometryReader([this, path](const GeometryProxy& cover) {
                           return previewContent({.url = *path,
                                                  .title = inputs().memoItem.text,
                                                  .inMemo = inputs().memoItem,
                                                  .isPresented = isShowVideoPlay_.binding()})
                               .frame(cover.width(), cover.height());
                       });
                   })
            .onAppear([this] {
                // Runs on every appearance. After loading, the cell starts observing
                // ImageFreshNotification, and refresh filters those notices down to this memo.
                loadThumbnail();
                observers_.observe(
                    NotificationName::ImageFreshNotification,
                    [this](const foundation::Notification& notice) { refresh(notice); });
            });
    });
}

void VideoListCell::loadThumbnail() {
    auto path = thumbPath();
    if (!isFile(path))
        return;  // the placeholder (or the last picture) stays
    media::ThumbnailCache::shared().load(
        *path, kThumbnailSide,
        [this, alive = alive(), id = inputs().memoItem.id](const QImage& picture) {
            // These checks drop a picture that arrives after the cell is gone, after the cell was
            // given another memo, or that is empty.
            if (alive.expired() || inputs().memoItem.id != id || picture.isNull())
                return;
            imageV_ = picture;
            shown_.set(*shown_ + 1);
        });
}

void VideoListCell::tap() {
    // In bulk-edit mode a tap selects instead of playing; the notice carries the memo, with this
    // cell as sender.
    if (inputs().isEditMode) {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::EditCheckhNotificationNameForCell, static_cast<const void*>(this),
            foundation::UserInfo{{"memo", inputs().memoItem}});
        return;
    }
    ui::withAnimation([this] { isShowVideoPlay_.set(!*isShowVideoPlay_); });
}

void VideoListCell::refresh(const foundation::Notification& notice) {
    const auto* posted = notice.info<MemoItem>("memoItem");
    if (!posted || posted->id != inputs().memoItem.id)
        return;
    auto video = videoPath();
    if (!video)
        return;  // a refused name is neither read nor written
    const std::optional<std::string> thumbnail = thumbPath();
    media::startInBackground(media::decodeWorkers(), [this, alive = alive(), id = posted->id,
                                                      video = *video, thumbnail] {
        auto facts = media::probeVideo(video);
        bool renewed = false;
        if (facts && thumbnail) {
            // Encoded first, then moved over the old one: a failed encode keeps the old
            // thumbnail.
            std::string jpeg = media::encodeJpeg(facts->firstFrame);
            std::string why;
            // An empty encode counts as a failure and leaves the file untouched; `why` then stays
            // empty, so the log says no first frame.
            renewed = !jpeg.empty() && cloud::writeReplacing(*thumbnail, jpeg, &why);
            if (!renewed)
                foundation::logError("bubbles: thumbnail of " + video + " kept",
                                     why.empty() ? "no first frame" : why);
        }
        // NAN marks an unknown length when probing fails. refreshed passes it to DisplayTime, and
        // stores nothing if that gives an empty text.
        const double seconds = facts ? facts->seconds : NAN;
        foundation::MainQueue::async([this, alive, id, seconds, renewed] {
            if (!alive.expired())
                refreshed(id, seconds, renewed);
        });
    });
}

// The memo is looked up by the id captured in refresh, not by the current inputs. The duration
// therefore reaches the memo that was probed, even if the cell now shows another one.
void VideoListCell::refreshed(const foundation::Uuid& id, double seconds, bool renewedThumbnail) {
    Memo* store = inputs().memoList;
    const std::string duration = AudioHelper::DisplayTime(seconds);
    if (store && !duration.empty()) {
        const auto& items = store->items();
        auto stored = std::find_if(items.begin(), items.end(),
                                   [&](const MemoItem& memo) { return memo.id == id; });
        if (stored != items.end() && stored->address != duration) {
            // Both copies are made before updateMemo, so it is given values that do not live in
            // the items it changes.
            const MemoItem old = *stored;
            MemoItem updated = old;
            updated.address = duration;
            store->updateMemo(old, updated);
        }
    }
    // The thumbnail is reloaded only when a new file was written; otherwise the tile keeps its
    // picture.
    if (renewedThumbnail)
        loadThumbnail();
}

}  // namespace tallowmark
