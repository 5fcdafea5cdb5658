#include "Tallowmark/model/CloudMerge.hpp"

#include <algorithm>
#include <set>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Log.hpp"

namespace tallowmark {

CloudMerge CloudMerge::make(const std::optional<std::string>& stored,
                            const std::string& cloudBytes) {
    auto cloud = decodeMemoItems(cloudBytes);
    if (!cloud) {
        foundation::logError("cloud userinfo.info not merged", "it is not a readable collection");
        return {};
    }
    if (cloud->empty())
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
        return {true, cloudBytes};

    std::stable_sort(cloud->begin(), cloud->end(), [](const MemoItem& a, const MemoItem& b) {
        return a.createDate > b.createDate;
    });
    std::set<foundation::Uuid> present;
    for (const auto& memo : current)
        present.insert(memo.id);
    auto before = current.size();
    for (auto& memo : *cloud) {
        if (present.insert(memo.id).second)
            current.push_back(std::move(memo));
    }
    if (current.size() == before)
        return {true, std::nullopt};
    return {true, encodeMemoItems(current)};
}

}  // namespace tallowmark
