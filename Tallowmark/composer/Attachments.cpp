// The composer's attachments: the file menu, the pickers, storing what was picked in the memo's
// media folder (and its cloud copy), the caption prompt and the memos they make.

#include <QThreadPool>
#include <filesystem>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/TextInputAlert.hpp"
#include "Tallowmark/bridges/YY_ImagePicker.hpp"
#include "Tallowmark/bubbles/ImageListCell.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Uuid.hpp"
#include "platform/media/FileCopy.hpp"
#include "platform/media/MediaKind.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/media/Workers.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/controls/FileImporter.hpp"
#include "platform/ui/core/Animation.hpp"

namespace tallowmark {
namespace fs = std::filesystem;

namespace {

void uploadToCloud(const fs::path& local, const std::string& name) {
    CloudManager manager;
    manager.prepareContainer();
    manager.upload(local, name);
}

// What storing one pick produced, handed from the worker to the main thread.
struct StoredMedia {
    bool stored = false;
    bool uploadMedia = false;  // copied from a picked file (a camera photo is not uploaded)
    std::string address = "00:00";
    bool thumbnail = false;
};

// Copies the picked file (unless the target was written already) and, for a video, reads its
// duration and writes its first frame as the thumbnail. Runs on a worker.
StoredMedia storeOnWorker(const std::string& source, const fs::path& target, bool movie,
                          const fs::path& thumbnail) {
    StoredMedia result;
    std::error_code error;
    if (!fs::exists(target, error)) {
        std::string why;
        if (source.empty() || !media::copyFile(source, target.string(), &why)) {
            foundation::logError("attachments: the picked file was not stored", why);
            return result;
        }
        result.uploadMedia = true;
    }
    result.stored = true;
    if (!movie)
        return result;
    auto facts = media::probeVideo(target.string());
    result.address = AudioHelper::DisplayTime(facts ? facts->seconds : NAN);
    std::string jpeg = facts ? media::encodeJpeg(facts->firstFrame) : std::string();
    std::string why;
    result.thumbnail = !jpeg.empty() && cloud::writeReplacing(thumbnail, jpeg, &why);
    if (!result.thumbnail)
        foundation::logError("attachments: no thumbnail for " + target.string(),
                             why.empty() ? "no first frame" : why);
    return result;
}

}  // namespace

ui::Element AddMemo::fileMenu(ui::Element label) {
    return ui::Menu(std::move(label),
                    {{.title = foundation::localized("Choose Document"),
                      .picture = "doc",
                      .action = [this] { chooseSource(openFile_.binding()); }},
                     {.title = foundation::localized("Choose From Photo Library"),
                      .picture = "photo.on.rectangle.angled",
                      .action = [this] { chooseSource(isShowAlbum_.binding()); }},
                     {.title = foundation::localized("Take Photo or Video"),
                      .picture = "camera",
                      .action = [this] { chooseSource(isShowVideo_.binding()); }}})
        .accessibilityIdentifier("composer.More_File");
}

ui::Element AddMemo::attachmentPresentations(ui::Element root) {
    YY_ImagePicker library{.info = imageInfo_.binding(),
                           .data = outImageData_.binding(),
                           .encoding = YY_ImagePicker::Encoding::jpeg,
                           .mediaTypes = std::vector<std::string>{"public.image", "public.movie"},
                           // The chooser has closed itself; it must stay closed.
                           .onCancel = [this] { isShowAlbum_.set(false); }};
    YY_ImagePicker camera = library.sourced(media::PickerSource::camera);
    camera.image = outImage_.binding();
    camera.onCancel = [this] { isShowVideo_.set(false); };
    ui::FileImporterOptions importer{
        .onPicked = [this](const std::vector<std::string>& paths) { importFile(paths); }};
    ui::Element withPickers = camera.attach(
        *this, library.attach(*this, root, isShowAlbum_.binding()), isShowVideo_.binding());
    return ui::withFileImporter(withPickers, openFile_.binding(), std::move(importer))
        .onChange<std::optional<std::string>>(
            *outImageData_, [this](const std::optional<std::string>&) { importPickedMedia(); });
}

void AddMemo::chooseSource(ui::Binding<bool> flag) {
    hideKeyboard();
    flag.set(!flag.get());
}

// A pick is taken from the bindings at once and the kind word cleared, so that a pick made
// while an earlier one is being stored changes the value again and waits its turn.
void AddMemo::importPickedMedia() {
    if (!outImageData_->has_value())
        return;
    picks_.push_back({**outImageData_, imageInfo_->value_or(media::PickInfo{}), *outImage_});
    outImage_.set(QImage());  // the camera picture belongs to this pick only
    outImageData_.set(std::nullopt);
    storeNextPick();
}

void AddMemo::storeNextPick() {
    if (storing_ || picks_.empty())
        return;
    Pick pick = std::move(picks_.front());
    picks_.pop_front();
    storePickedMedia(pick);
}

void AddMemo::storePickedMedia(const Pick& pick) {
    const std::string& kind = pick.kind;
    const std::string id = foundation::Uuid::make().uuidString();
    const std::string folder = AudioHelper::shared().imagePath(id);
    const bool movie = kind != media::kImageKind;
    if (folder.empty()) {
        foundation::logError("attachments: no media folder for the pick", id);
        mediaStored(std::nullopt);
        return;
    }
    const fs::path thumbnail = fs::path(folder) / (id + ".jpg");
    const fs::path target = movie ? fs::path(folder) / (id + ".mov") : thumbnail;
    std::string source;
    QImage cameraPhoto;
    if (!movie && !pick.cameraPhoto.isNull()) {
        cameraPhoto = pick.cameraPhoto;  // encoded and written on the worker
    } else {
        source = movie ? pick.info.mediaURL : pick.info.imageURL;
    }
    MemoItem pending = newMemo(movie ? kind::video : kind::photos);
    pending.id = *foundation::Uuid::parse(id);
    pending.text = foundation::localized("Document");
    pending.fileName = target.filename().string();
    pending.address = "00:00";
    storing_ = true;
    QThreadPool& workers = movie || !source.empty() ? media::copyWorkers() : media::decodeWorkers();
    media::startInBackground(workers, [this, alive = alive(), source, target, movie, thumbnail,
                                       pending, id, cameraPhoto] {
        if (!cameraPhoto.isNull()) {
            std::string why;
            if (!cloud::writeReplacing(target, media::encodeJpeg(cameraPhoto), &why))
                foundation::logError("attachments: the camera photo was not written", why);
        }
        StoredMedia stored = storeOnWorker(source, target, movie, thumbnail);
        foundation::MainQueue::async(
            [this, alive, stored, target, thumbnail, pending, id, movie]() mutable {
                if (alive.expired())
                    return;
                if (!stored.stored) {
                    mediaStored(std::nullopt);
                    return;
                }
                if (stored.uploadMedia)
                    uploadToCloud(target, "Images/" + id + "/" + target.filename().string());
                if (stored.thumbnail)
                    uploadToCloud(thumbnail, "Images/" + id + "/" + id + ".jpg");
                if (movie) {
                    pending.address = stored.address;
                    pending.image = {stored.thumbnail ? id + ".jpg" : ""};
                } else {
                    pending.image = {id + ".jpg"};
                    ImageListCell::prepareThumbnail(target.string());  // while it is named
                }
                mediaStored(pending);
            });
    });
}

void AddMemo::mediaStored(std::optional<MemoItem> pending) {
    storing_ = false;
    if (pending) {
        pendingMedia_.push_back(std::move(*pending));
        scheduleCaption();
    }
    storeNextPick();
}

std::optional<MemoItem> AddMemo::pendingMedia() const {
    if (pendingMedia_.empty())
        return std::nullopt;
    return pendingMedia_.front();
}

// One caption prompt at a time, a second after its pick was stored.
void AddMemo::scheduleCaption() {
    if (captionAsked_)
        return;
    captionAsked_ = true;
    foundation::MainQueue::asyncAfter(1.0, [this, alive = alive()] {
        if (!alive.expired())
            askCaption();
    });
}

void AddMemo::askCaption(const std::string& why) {
    if (pendingMedia_.empty()) {
        captionAsked_ = false;
        return;
    }
    captionAsked_ = true;
    presentTextInputAlert(foundation::localized("Name"), why, NotificationName::InputImageNAME, "",
                          [this, alive = alive()] {
                              if (!alive.expired())
                                  captionCancelled();
                          });
}

// The store keeps no picture or video memo without a name: an empty one brings the prompt back
// at once, saying so, rather than asking again a second later without a word.
void AddMemo::captionEntered(const std::string& caption) {
    bool added = false;
    ui::withAnimation([&] { added = addPendingMedia(caption); });
    isShowAlbum_.set(false);
    captionAsked_ = false;
    if (!added && caption.empty() && !pendingMedia_.empty()) {
        askCaption(foundation::localized(
            "A picture or video is kept with a name: type one, or choose Cancel to leave it out."));
        return;
    }
    if (!pendingMedia_.empty())
        scheduleCaption();
}

// The picture stays in its folder; no memo is made of it, and the next pick is asked for.
void AddMemo::captionCancelled() {
    if (!pendingMedia_.empty())
        pendingMedia_.pop_front();
    captionAsked_ = false;
    if (!pendingMedia_.empty())
        scheduleCaption();
}

bool AddMemo::addPendingMedia(const std::string& caption) {
    if (pendingMedia_.empty())
        return false;
    const MemoItem& pending = pendingMedia_.front();
    MemoItem memo = newMemo(pending.type);
    memo.id = pending.id;
    memo.image = pending.image;
    memo.fileName = pending.fileName;
    memo.address = pending.address;
    memo.text = caption;
    if (!memoList_.addMemo(memo))
        return false;
    pendingMedia_.pop_front();
    ui::withAnimation([this] { postRefreshNotice(); });
    return true;
}

void AddMemo::importFile(const std::vector<std::string>& result) {
    if (result.empty())
        return;
    const fs::path picked(result.front());
    const std::string folder = AudioHelper::shared().filePath();
    if (folder.empty()) {
        foundation::logError("attachments: no files folder", picked.string());
        return;
    }
    const std::string uuid = foundation::Uuid::make().uuidString();
    std::string extension = picked.extension().string();
    const std::string name = uuid + "." + (extension.empty() ? "" : extension.substr(1));
    const std::string target = (fs::path(folder) / name).string();
    media::copyFileInBackground(
        picked.string(), target,
        [this, alive = alive(), uuid, pickedName = picked.filename().string(), target,
         name](bool copied) {
            if (alive.expired() || !copied)
                return;
            ui::withAnimation([&] { addFileMemo(uuid, pickedName, target, "Files/" + name); });
        });
}

void AddMemo::addFileMemo(const std::string& uuid, const std::string& pickedName,
                          const std::string& target, const std::string& cloudName) {
    MemoItem memo = newMemo(kind::file);
    memo.id = *foundation::Uuid::parse(uuid);
    memo.text = pickedName;
    memo.fileName = fs::path(target).filename().string();
    if (!memoList_.addMemo(memo)) {
        std::error_code ignored;
        fs::remove(target, ignored);  // a memo never names a missing file, nor a file no memo
        return;
    }
    uploadToCloud(target, cloudName);
}

}  // namespace tallowmark
