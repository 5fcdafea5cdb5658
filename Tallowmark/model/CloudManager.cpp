#include "Tallowmark/model/CloudManager.hpp"

#include <atomic>
#include <string_view>
#include <system_error>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/ChatDocument.hpp"
#include "Tallowmark/model/CloudMerge.hpp"
#include "Tallowmark/model/CloudUpload.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/cloud/Container.hpp"
#include "platform/cloud/SafePath.hpp"
#include "platform/cloud/Worker.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"

namespace tallowmark {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> syncOffNoticeShown{false};
constexpr const char* kCollectionName = CloudListing::kCollectionName;
// A merge whose stored collection changed meanwhile is redone on the new value, a few times.
constexpr int kMergeAttempts = 5;

// Background half of writing "userinfo.info": only a collection that decodes is written.
bool writeCollectionFile(const std::string& stored, const fs::path& target) {
    auto decoded = decodeMemoItems(stored);
    if (!decoded) {
        foundation::logError("userinfo.info not written nor uploaded",
                             "the stored collection does not decode");
        return false;
    }
    auto encoded = encodeMemoItems(*decoded);
    if (CloudUpload::holdsSameBytes(target, encoded))
        return true;
    std::string error;
    if (!cloud::writeReplacing(target, encoded, &error)) {
        foundation::logError("userinfo.info not written nor uploaded", error);
        return false;
    }
    return true;
}

}  // namespace

void CloudManager::forgetSyncOffNoticeForTests() {
    syncOffNoticeShown = false;
}

std::optional<std::string> CloudManager::storedCollection() {
    return foundation::Preferences::standard().data(Memo::kStorageKey);
}

bool CloudManager::isSwitchedOff() {
    auto enabled = foundation::Preferences::standard().boolean(kSwitchKey);
    return enabled.has_value() && !*enabled;
}

void CloudManager::prepareContainer() {
    auto container = cloud::Container::defaultContainer();
    if (!container) {
        // Every screen that copies to the cloud asks for the folder; one notice a run is enough.
        if (!syncOffNoticeShown.exchange(true))
            foundation::logInfo(
                "Syncing is off: set TALLOWMARK_CLOUD_DIR to a folder that your sync tool keeps "
                "in step to turn it on");
        return;
    }
    auto documents = *container / "Documents";
    std::error_code error;
    auto type = fs::symlink_status(documents, error).type();
    if (type == fs::file_type::symlink) {
        foundation::logError("cloud folder " + documents.native() + " refused", "it is a link");
        return;
    }
    if (type == fs::file_type::not_found) {
        fs::create_directories(documents, error);
        if (error)
            foundation::logError("cannot create " + documents.native(), error.message());
    }
    iCloudubiquityURL = documents;
}

void CloudManager::startQuery() {
    if (!iCloudubiquityURL)
        return;
    foundation::MainQueue::async(whileAlive([this, documents = *iCloudubiquityURL] {
        cloud::Worker::run(
            [documents]() -> std::optional<CloudListing> {
                if (isSwitchedOff()) {
                    foundation::logInfo("iCloud sync is switched off: no cloud pass");
                    return std::nullopt;
                }
                return CloudListing::make(cloud::Listing::list(documents));
            },
            whileAlive([this](std::optional<CloudListing> listing) {
                if (listing)
                    metadataQueryDidFinishGathering(std::move(*listing));
            }));
    }));
}

void CloudManager::metadataQueryDidFinishGathering(CloudListing listing) {
    listing_ = std::make_shared<const CloudListing>(std::move(listing));
    cloudURLs.emplace();
    for (const auto& file : listing_->files)
        cloudURLs->push_back(file.path);

    bool uploads = !loactItems.empty();
    std::function<void()> afterMerge;
    if (uploads && listing_->hasCollection) {
        afterMerge = whileAlive([this] { rewriteCollection(false); });
    }
    if (!listing_->files.empty())
        downloadCloudFiles(afterMerge);
    if (!uploads)
        return;
    uploadMissingMedia(*listing_);
    if (!listing_->hasCollection)
        rewriteCollection(false);
}

void CloudManager::uploadMissingMedia(const CloudListing& listing) {
    if (!iCloudubiquityURL)
        return;
    fs::path root = AudioHelper::shared().rootPath();
    for (const auto& memo : loactItems) {
        if (memo.type.empty() || std::string_view("23456").find(memo.type) == std::string::npos) {
            continue;
        }
        if (listing.mentions(memo.id.uuidString()))
            continue;
        for (const auto& relative : CloudUpload::mediaPaths(memo)) {
            cloud::Worker::run(
                [root, relative, documents = *iCloudubiquityURL]() -> std::optional<CloudUpload> {
                    auto local = cloud::confinedFile(root, relative, false);
                    if (!local)
                        return std::nullopt;
                    return CloudUpload::prepare(*local, documents, relative);
                },
                CloudUpload::finish);
        }
    }
}

void CloudManager::downloadCloudFiles(std::function<void()> afterMerge) {
    fs::path root = AudioHelper::shared().rootPath();
    cloud::Worker::run(
        [root, listing = listing_] {
            // Only files missing locally are read; the collection is always read, for the merge.
            std::vector<cloud::ListedFile> wanted;
            for (const auto& file : listing->files) {
                std::error_code error;
                bool missing = fs::symlink_status(root / file.relativePath, error).type() ==
                               fs::file_type::not_found;
                if (missing || file.relativePath == kCollectionName)
                    wanted.push_back(file);
            }
            return wanted;
        },
        whileAlive([this, afterMerge](std::vector<cloud::ListedFile> wanted) {
            for (auto& file : wanted) {
                auto document = std::make_shared<ChatDocument>(file.path);
                auto then = file.relativePath == kCollectionName ? afterMerge : nullptr;
                document->open(
                    whileAlive([this, document, relative = file.relativePath, then](bool success) {
                        handleOpened(success, document, relative, then);
                    }));
            }
        }));
}

void CloudManager::handleOpened(bool success, const std::shared_ptr<ChatDocument>& document,
                                const std::string& relativePath, std::function<void()> afterMerge) {
    if (!success || !document->data) {
        foundation::logInfo(success ? "iCloud file open failed,error ,data = nil "
                                    : "iCloud file open failed");
        if (afterMerge)
            afterMerge();
        return;
    }
    // Shared, not copied: the collection goes both to the file and to the merge.
    auto bytes = std::make_shared<const std::string>(std::move(*document->data));
    saveDownload(relativePath, bytes);
    if (relativePath == kCollectionName)
        merge(bytes, std::move(afterMerge));
}

void CloudManager::saveDownload(const fs::path& relativePath, Bytes bytes) {
    fs::path root = AudioHelper::shared().rootPath();
    cloud::Worker::run(
        [root, relativePath, bytes = std::move(bytes)] {
            std::error_code error;
            if (fs::symlink_status(root / relativePath, error).type() != fs::file_type::not_found) {
                return false;  // a local file is never overwritten
            }
            auto local = cloud::confinedFile(root, relativePath, true);
            if (!local)
                return false;
            std::string why;
            auto result = cloud::writeIfMissing(*local, *bytes, &why);
            if (result == cloud::WriteResult::failed) {
                foundation::logError("cloud download of " + relativePath.native() + " not saved",
                                     why);
            }
            return result == cloud::WriteResult::written;
        },
        whileAlive([this](bool written) {
            if (written)
                foundation::NotificationCenter::defaultCenter().post(NotificationName::FromiCloudOK,
                                                                     this);
        }));
}

void CloudManager::merge(Bytes cloudCopy, std::function<void()> afterMerge, int attempt) {
    cloud::Worker::run(
        [cloudCopy] {
            auto snapshot = storedCollection();
            auto result = CloudMerge::make(snapshot, *cloudCopy);
            return std::make_pair(std::move(snapshot), std::move(result));
        },
        whileAlive([this, cloudCopy, afterMerge,
                    attempt](std::pair<std::optional<std::string>, CloudMerge> outcome) {
            auto& [snapshot, result] = outcome;
            if (result.storeBytes) {
                // Stored on the main thread, and only over the value the merge started from.
                if (storedCollection() != snapshot) {
                    if (attempt < kMergeAttempts)
                        return merge(cloudCopy, afterMerge, attempt + 1);
                    foundation::logError("cloud userinfo.info not merged",
                                         "the stored collection kept changing");
                    if (afterMerge)
                        afterMerge();
                    return;
                }
                foundation::Preferences::standard().setData(Memo::kStorageKey, *result.storeBytes);
            }
            if (result.announce)
                foundation::NotificationCenter::defaultCenter().post(NotificationName::FromiCloudOK,
                                                                     this);
            if (afterMerge)
                afterMerge();
        }));
}

void CloudManager::uploadStoredCollection() {
    rewriteCollection(true);
}

void CloudManager::rewriteCollection(bool askSwitch) {
    if (!iCloudubiquityURL)
        return;
    auto folder = AudioHelper::shared().filePath();
    if (folder.empty()) {
        foundation::logError("userinfo.info not written nor uploaded", "no files folder");
        return;
    }
    auto target = fs::path(folder) / kCollectionName;
    cloud::Worker::run(
        [askSwitch, target, documents = *iCloudubiquityURL]() -> std::optional<CloudUpload> {
            if (askSwitch && isSwitchedOff())
                return std::nullopt;
            auto stored = storedCollection();
            if (!stored || !writeCollectionFile(*stored, target))
                return std::nullopt;
            return CloudUpload::prepare(target, documents, kCollectionName);
        },
        CloudUpload::finish);
}

void CloudManager::upload(const fs::path& localURL, const std::string& name) {
    if (!iCloudubiquityURL)
        return;
    cloud::Worker::run(
        [localURL, name, documents = *iCloudubiquityURL]() -> std::optional<CloudUpload> {
            if (isSwitchedOff()) {
                foundation::logInfo("iCloud sync is switched off: " + name + " not uploaded");
                return std::nullopt;
            }
            return CloudUpload::prepare(localURL, documents, name);
        },
        CloudUpload::finish);
}

}  // namespace tallowmark
