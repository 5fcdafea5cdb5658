/*
 * Folds the cloud copy's memos into the stored collection and reports whether the screen should
 * reload and what, if anything, to store. make decodes the stored text; when it holds memos,
 * additions supplies the cloud memos whose identifier it lacks, and they are appended after the
 * stored ones. When nothing is stored, or it decodes to no memos, the cloud copy is taken whole,
 * reusing its own bytes when they were readable.
 */
#include "Tallowmark/model/CloudMerge.hpp"

#include <algorithm>
#include <unordered_set>

#include "platform/foundation/Log.hpp"

namespace tallowmark {

std::vector<MemoItem> CloudMerge::additions(const std::vector<MemoItem>& local,
                                            std::vector<MemoItem> cloud) {
    // Sorting before the identifier check means that when two cloud memos share an identifier, the
    // newer one is kept; the stable sort keeps cloud order among equal dates.
    std::stable_sort(cloud.begin(), cloud.end(), [](const MemoItem& a, const MemoItem& b) {
        return a.createDate > b.createDate;
    });
    std::unordered_set<foundation::Uuid> present;
    present.reserve(local.size() + cloud.size());
    for (const auto& memo : local)
        present.insert(memo.id);
    std::vector<MemoItem> added;
    for (auto& memo : cloud) {
        // insert reports false for an identifier that is already local or already added, so each
        // identifier enters only once.
        if (present.insert(memo.id).second)
            added.push_back(std::move(memo));
    }
    return added;
}

CloudMerge CloudMerge::make(const std::optional<std::string>& stored,
                            const std::vector<MemoItem>& cloud, const std::string& cloudBytes,
                            bool cloudReadable) {
    if (cloud.empty())
        return {};
    std::vector<MemoItem> current;
    if (stored) {
        auto decoded = decodeMemoItems(*stored);
        if (!decoded) {
            // The unreadable collection is the user's: leave it for the store to set aside.
            foundation::logError("cloud userinfo.info not merged",
                                 "the stored collection does not decode");
            return {};
        }
        current = std::move(*decoded);
    }
    if (current.empty())
        return {true, cloudReadable ? cloudBytes : encodeMemoItems(cloud)};
    auto added = additions(current, cloud);
    // Every cloud memo is already stored: the screen reloads, but nothing is written.
    if (added.empty())
        return {true, std::nullopt};
    std::move(added.begin(), added.end(), std::back_inserter(current));
    return {true, encodeMemoItems(current)};
}

}  // namespace tallowmark
