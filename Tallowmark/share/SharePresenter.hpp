#pragma once
// Sharing from the conversation screen: one memo from its row, or the bulk-edit selection packed
// into a zip archive on a worker while a progress panel with Cancel covers the screen. The share
// sheet opens with what was prepared. Embedded as a layer over the screen's content.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/app/ArchiveJob.hpp"
#include "platform/app/ShareItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

// What the open share sheet offers; `key` names the memo or the archive it was made for.
struct ShareSubject {
    std::string key;
    std::vector<app::ShareItem> items;
    bool operator==(const ShareSubject&) const = default;
};

class SharePresenter : public ui::View {
  public:
    explicit SharePresenter(Memo& memoList) : memoList_(memoList) {}
    ~SharePresenter() override;

    ui::Element body() override;

    // The row's share button: writes a to-do list's or reminder's text export first, then opens
    // the sheet with what the memo offers (possibly nothing).
    void shareMemo(const MemoItem& memo);
    // The edit bar's Share: packs the selected memos (identifier texts, in selection order) into
    // a new archive and opens the sheet with it. Ignored while an archive is being packed.
    void shareSelection(const std::vector<std::string>& selection);
    void cancelArchive();

    const std::optional<ShareSubject>& shareSubject() const { return *shareSubject_; }
    bool isPacking() const { return job_ != nullptr; }
    double packingProgress() const { return *progress_; }
    // The job packing now, for tests that let its worker finish.
    app::ArchiveJob* archiveJob() const { return job_.get(); }

  private:
    ui::Element progressPanel();
    ui::Element sheetContent(const ShareSubject& subject, const ui::DismissAction& dismiss);
    void archiveFinished(const app::ZipOutcome& outcome, const std::filesystem::path& text);

    Memo& memoList_;
    ui::State<std::optional<ShareSubject>> shareSubject_;
    ui::State<double> progress_{0};
    ui::State<bool> packing_{false};
    std::unique_ptr<app::ArchiveJob> job_;
};

}  // namespace tallowmark
