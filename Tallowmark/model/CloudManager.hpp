#pragma once
// The cloud synchroniser. One pass lists the cloud "Documents" folder once, downloads every listed
// file missing locally, merges the cloud copy of the collection ("userinfo.info") into the stored
// one, uploads the media of memos the cloud does not know yet, and finally rewrites and uploads
// "userinfo.info". The listed files are copied in one job on the cloud worker, one after
// another and each a chunk at a time, so a pass holds about one chunk of media in memory however
// large the files; only the memos the merge adds come to the main thread, where they enter the
// store as insertions. With the settings switch "iCloud" off, nothing runs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tallowmark/model/CloudListing.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Liveness.hpp"

namespace tallowmark {

class Memo;

class CloudManager {
  public:
    static constexpr const char* kSwitchKey = "iCloud";
    // Posted once a pass has finished its downloads when files of the cloud could not be saved
    // here: the object is why the first of them failed, "count" (std::size_t) how many failed.
    // Their memos show them empty until a later pass saves them.
    static constexpr const char* kDownloadProblemNotification = "CloudDownloadProblem";

    CloudManager() = default;
    CloudManager(const CloudManager&) = delete;
    CloudManager& operator=(const CloudManager&) = delete;

    std::optional<std::filesystem::path> iCloudubiquityURL;       // the cloud "Documents" folder
    std::optional<std::vector<std::filesystem::path>> cloudURLs;  // files of the last listing
    // The store's whole collection, newest first: the memos whose media the pass uploads. With
    // none, a pass only downloads and merges.
    std::vector<MemoItem> loactItems;
    // The open store the merge adds cloud memos to, one insertion each, through its usual
    // deferred and retried saves. Without one, the merge stores the collection itself.
    Memo* memoStore = nullptr;

    void prepareContainer();
    // Lets a test see the once-a-run notice that syncing is off again.
    static void forgetSyncOffNoticeForTests();
    void startQuery();
    void upload(const std::filesystem::path& localURL, const std::string& name);
    // Writes the stored collection to "userinfo.info" under the files folder and uploads it;
    // nothing when nothing is stored or the stored value does not decode.
    void uploadStoredCollection();

    // Steps of a pass, public so that the screen's tests can drive them.
    void metadataQueryDidFinishGathering(CloudListing listing);
    void downloadCloudFiles(std::function<void()> afterMerge);

    // Preference reads, safe from the worker: they cost milliseconds once the collection is large.
    static bool isSwitchedOff();
    static std::optional<std::string> storedCollection();

  private:
    struct MergePlan;
    using Bytes = std::shared_ptr<const std::string>;

    void uploadMissingMedia();
    void rewriteCollection(bool askSwitch);
    // Worker halves of a download.
    // False, with why in `failure` when the copy failed, when nothing was written.
    static bool downloadFile(const cloud::ListedFile& file, const std::filesystem::path& root,
                             std::string& failure);
    static std::pair<Bytes, bool> openCollection(const cloud::ListedFile& file,
                                                 const std::filesystem::path& root);
    void merge(const std::filesystem::path& cloudPath, Bytes bytes,
               std::function<void()> afterMerge, int attempt = 1);
    void applyMerge(MergePlan plan, bool storeChanged);
    void insertIntoStore(std::vector<MemoItem> additions, bool checkAgain);
    void announceArrival();
    static void tellFailedDownloads(std::size_t count, const std::string& firstFailure);

    // Completions of background work reach the manager only while it lives.
    template <typename Step>
    auto whileAlive(Step step) {
        return [alive = liveness_.token(), step = std::move(step)](auto&&... args) mutable {
            if (!alive.expired())
                step(std::forward<decltype(args)>(args)...);
        };
    }

    std::shared_ptr<const CloudListing> listing_ = std::make_shared<const CloudListing>();
    foundation::Liveness liveness_;
};

}  // namespace tallowmark
