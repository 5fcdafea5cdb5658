#include "Tallowmark/model/CloudManager.hpp"

#include <atomic>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/CloudCollection.hpp"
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
    if (cloud::holdsBytes(target, encoded))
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
    uploadMissingMedia();
    if (!listing_->hasCollection)
        rewriteCollection(false);
}

// The memos are lent to the worker, which finds what the cloud lacks and uploads it, and come
// back when it is done: at a hundred thousand memos even the search is too long for the main
// thread.
void CloudManager::uploadMissingMedia() {
    if (!iCloudubiquityURL)
        return;
    auto memos = std::make_shared<std::vector<MemoItem>>(std::move(loactItems));
    loactItems.clear();
    fs::path root = AudioHelper::shared().rootPath();
    cloud::Worker::run(
        [memos, root, listing = listing_, documents = *iCloudubiquityURL] {
            for (const auto& memo : *memos) {
                if (memo.type.empty() ||
                    std::string_view("23456").find(memo.type) == std::string::npos) {
                    continue;
                }
                // A recording the cloud holds is compared by size, since it only ever grows.
                const bool recording = memo.type == "3";
                auto same = recording ? CloudUpload::Same::size : CloudUpload::Same::bytes;
                // Each file on its own: one that did not arrive (a video whose thumbnail did) is
                // tried again by the next pass.
                for (const auto& relative : CloudUpload::mediaPaths(memo)) {
                    if (!recording && listing->holds(relative))
                        continue;
                    if (auto local = cloud::confinedFile(root, relative, false))
                        CloudUpload::run(*local, documents, relative, same);
                }
            }
            return true;
        },
        whileAlive([this, memos](bool) {
            if (loactItems.empty())
                loactItems = std::move(*memos);
        }));
}

// One job copies the listed files, in the listing's order and each whole before the next, so
// at most one file's chunk is in memory at a time; the main thread hears only of what arrived.
// (A job per file cost the main thread a copy of every listed path and a hand-over to the worker
// each: tens of milliseconds for a few thousand files with nothing to copy.)
void CloudManager::downloadCloudFiles(std::function<void()> afterMerge) {
    // Asked once: finding the data folder checks the disk.
    fs::path root = AudioHelper::shared().rootPath();
    auto arrived = whileAlive([this] { announceArrival(); });
    auto collectionOpened =
        whileAlive([this, afterMerge](const fs::path& cloudPath, std::pair<Bytes, bool> opened) {
            auto& [bytes, written] = opened;
            if (written)
                announceArrival();
            if (!bytes) {
                if (afterMerge)
                    afterMerge();
                return;
            }
            merge(cloudPath, bytes, afterMerge);
        });
    auto failed = whileAlive([](std::size_t count, const std::string& firstFailure) {
        tellFailedDownloads(count, firstFailure);
    });
    cloud::Worker::run([root, listing = listing_, arrived, collectionOpened, failed] {
        std::size_t failures = 0;
        std::string firstFailure;
        for (const auto& file : listing->files) {
            std::string failure;
            if (file.relativePath == kCollectionName) {
                foundation::MainQueue::async([collectionOpened, path = file.path,
                                              opened = openCollection(file, root)]() mutable {
                    collectionOpened(path, std::move(opened));
                });
            } else if (downloadFile(file, root, failure)) {
                foundation::MainQueue::async(arrived);
            } else if (!failure.empty() && failures++ == 0) {
                firstFailure = std::move(failure);
            }
        }
        if (failures > 0) {
            foundation::MainQueue::async(
                [failed, failures, firstFailure]() mutable { failed(failures, firstFailure); });
        }
    });
}

// A picture that could not be saved shows as an empty bubble: the user hears why, once a pass.
void CloudManager::tellFailedDownloads(std::size_t count, const std::string& firstFailure) {
    foundation::NotificationCenter::defaultCenter().post(kDownloadProblemNotification, firstFailure,
                                                         {{"count", count}});
}

bool CloudManager::downloadFile(const cloud::ListedFile& file, const fs::path& root,
                                std::string& failure) {
    std::error_code error;
    if (fs::symlink_status(root / file.relativePath, error).type() != fs::file_type::not_found)
        return false;  // a local file is never overwritten
    auto local = cloud::confinedFile(root, file.relativePath, true);
    if (!local)
        return false;
    std::string why;
    auto result = cloud::copyIfMissing(file.path, *local, &why);
    if (result == cloud::WriteResult::failed) {
        foundation::logInfo("iCloud file open failed");
        foundation::logError("cloud download of " + file.relativePath + " not saved", why);
        failure = why.empty() ? "unknown error" : why;
    }
    return result == cloud::WriteResult::written;
}

// The cloud copy of the collection, read whole for the merge, and whether it was saved as the
// local copy (only where there is none).
std::pair<CloudManager::Bytes, bool> CloudManager::openCollection(const cloud::ListedFile& file,
                                                                  const fs::path& root) {
    std::string why;
    auto bytes = cloud::readRegularFile(file.path, &why);
    if (!bytes) {
        foundation::logInfo("iCloud file open failed");
        foundation::logError("cannot open cloud document " + file.path.native(), why);
        return {nullptr, false};
    }
    bool written = false;
    if (auto local = cloud::confinedFile(root, kCollectionName, true)) {
        auto result = cloud::writeIfMissing(*local, *bytes, &why);
        if (result == cloud::WriteResult::failed)
            foundation::logError("cloud download of userinfo.info not saved", why);
        written = result == cloud::WriteResult::written;
    }
    return {std::make_shared<const std::string>(std::move(*bytes)), written};
}

// What the worker makes of the cloud copy of the collection.
struct CloudManager::MergePlan {
    bool decodedAny = false;          // the copy holds memos
    std::vector<MemoItem> additions;  // for the open store, newest first
    bool checked = false;             // additions are absent from the stored collection
    // Without an open store: the revision of the stored value the merge started from, and what
    // to store. Comparing revisions tells the main thread whether the value changed meanwhile
    // without reading it (tens of megabytes at 100,000 memos).
    std::uint64_t revision = 0;
    std::optional<CloudMerge> stored;
};

void CloudManager::merge(const fs::path& cloudPath, Bytes bytes, std::function<void()> afterMerge,
                         int attempt) {
    bool intoStore = memoStore != nullptr;
    // Changes of the open store while the worker works: its additions are checked again.
    auto storeChanged = std::make_shared<bool>(false);
    std::shared_ptr<foundation::Subscription> watch;
    if (intoStore) {
        watch = std::make_shared<foundation::Subscription>(memoStore->changes().subscribe(
            [storeChanged](const foundation::CollectionChange&) { *storeChanged = true; }));
    }
    // Only a merge without a store is ever redone: otherwise the cloud copy's bytes stay with the
    // worker's job, and are freed there instead of holding up the main thread.
    Bytes forRetry = intoStore ? nullptr : bytes;
    cloud::Worker::run(
        [cloudPath, bytes = std::move(bytes), intoStore, attempt] {
            MergePlan plan;
            auto collection = CloudCollection::read(*bytes);
            if (attempt == 1 && collection.worthKeeping())
                CloudCollection::keepAside(cloudPath, *bytes);
            plan.decodedAny = !collection.memos.empty();
            if (!plan.decodedAny)
                return plan;
            // Read before the value: a change in between only makes the merge be redone.
            plan.revision = foundation::Preferences::standard().revision(Memo::kStorageKey);
            auto stored = storedCollection();
            if (!intoStore) {
                plan.stored =
                    CloudMerge::make(stored, collection.memos, *bytes, collection.readable);
                return plan;
            }
            std::optional<std::vector<MemoItem>> local;
            if (stored)
                local = decodeMemoItemsInPlace(*stored);
            plan.checked = local.has_value() || !stored;
            plan.additions = CloudMerge::additions(local.value_or(std::vector<MemoItem>{}),
                                                   std::move(collection.memos));
            return plan;
        },
        whileAlive([this, cloudPath, forRetry, afterMerge, attempt, storeChanged,
                    watch](MergePlan plan) {
            if (plan.stored && plan.stored->storeBytes &&
                foundation::Preferences::standard().revision(Memo::kStorageKey) != plan.revision) {
                if (attempt < kMergeAttempts)
                    return merge(cloudPath, forRetry, afterMerge, attempt + 1);
                foundation::logError("cloud userinfo.info not merged",
                                     "the stored collection kept changing");
            } else {
                applyMerge(std::move(plan), *storeChanged);
            }
            if (afterMerge)
                afterMerge();
        }));
}

void CloudManager::applyMerge(MergePlan plan, bool storeChanged) {
    if (!plan.decodedAny)
        return;
    if (plan.stored) {
        if (!plan.stored->announce)
            return;
        if (plan.stored->storeBytes)
            foundation::Preferences::standard().setDataLater(Memo::kStorageKey,
                                                             std::move(*plan.stored->storeBytes));
        announceArrival();
        return;
    }
    if (!memoStore)
        return;
    if (!memoStore->storeProblem().empty()) {
        foundation::logError("cloud userinfo.info not merged", "the memos cannot be opened");
        return;
    }
    insertIntoStore(std::move(plan.additions), !plan.checked || storeChanged);
    announceArrival();
}

// Only when the store changed meanwhile (or its stored form could not be read) is it searched
// for the additions again, by identifier, without copying it: otherwise the merge costs the main
// thread the added memos alone.
void CloudManager::insertIntoStore(std::vector<MemoItem> additions, bool checkAgain) {
    if (checkAgain && !additions.empty()) {
        std::unordered_set<foundation::Uuid> absent;
        for (const auto& memo : additions)
            absent.insert(memo.id);
        for (const auto& memo : memoStore->items()) {
            if (absent.erase(memo.id) != 0 && absent.empty())
                break;
        }
        std::erase_if(additions, [&](const MemoItem& memo) { return !absent.contains(memo.id); });
    }
    if (!additions.empty())
        memoStore->insertByDate(std::move(additions));
}

void CloudManager::announceArrival() {
    foundation::NotificationCenter::defaultCenter().post(NotificationName::FromiCloudOK, this);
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
    cloud::Worker::run([askSwitch, target, documents = *iCloudubiquityURL] {
        if (askSwitch && isSwitchedOff())
            return;
        auto stored = storedCollection();
        if (!stored || !writeCollectionFile(*stored, target))
            return;
        auto cloudPath = cloud::confinedFile(documents, kCollectionName, true);
        if (!cloudPath)
            return;
        // A copy that another computer left unreadable is kept, never written over.
        if (!CloudCollection::makeRoomAt(*cloudPath)) {
            foundation::logError("userinfo.info not uploaded",
                                 "the cloud copy cannot be read and cannot be kept aside");
            return;
        }
        if (CloudUpload::run(target, documents, kCollectionName))
            CloudCollection::wroteAt(*cloudPath);
    });
}

void CloudManager::upload(const fs::path& localURL, const std::string& name) {
    if (!iCloudubiquityURL)
        return;
    cloud::Worker::run([localURL, name, documents = *iCloudubiquityURL] {
        if (isSwitchedOff()) {
            foundation::logInfo("iCloud sync is switched off: " + name + " not uploaded");
            return;
        }
        CloudUpload::run(localURL, documents, name);
    });
}

}  // namespace tallowmark
