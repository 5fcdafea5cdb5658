/*
 * Drives the share sheet for single memos and for bulk selections. shareMemo prepares a memo's
 * item on the main thread and sets shareSubject_, which the sheet in body is bound to.
 * shareSelection makes two fresh export paths, raises packing_ and hands an app::ArchiveJob a
 * gather step that builds the file list on its worker. The job reports progress into progress_ and
 * ends in archiveFinished, which drops job_ and either shares the archive or removes the text. A
 * set job_ marks a packing in progress and blocks a second one.
 */
#include "Tallowmark/share/SharePresenter.hpp"

#include "Tallowmark/share/BulkShare.hpp"
#include "Tallowmark/share/MemoShare.hpp"
#include "Tallowmark/share/TextExport.hpp"
#include "platform/app/ShareSheet.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/ProgressView.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace fs = std::filesystem;

namespace {

bool holds(const MemoItem& memo, const char* code) {
    return memo.type.find(code) != std::string::npos;
}

// The error_code overload keeps a missing or unremovable file from throwing.
void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

void reportArchiveFailure(const std::string& why) {
    ui::presentAlert({foundation::localized("Could not make the archive"), why});
}

}  // namespace

SharePresenter::~SharePresenter() = default;

ui::Element SharePresenter::body() {
    using namespace ui;
    Element layer =
        FillStack(Alignment::center,
                  {when(*packing_,
                        [this] {
                            return FillStack(
                                Alignment::center,
                                {Fill(Color::hex("#00000066")).ignoresSafeArea(), progressPanel()});
                        })})
            .allowsHitTesting(*packing_);
    return layer.sheet(shareSubject_.binding(),
                       [this](const ShareSubject& subject, const DismissAction& dismiss) {
                           return sheetContent(subject, dismiss);
                       });
}

ui::Element SharePresenter::progressPanel() {
    using namespace ui;
    return VStack({.spacing = 14},
                  {Text(foundation::localized("Packing the archive…")),
                   ProgressView(*progress_).frame(220, std::nullopt),
                   Button(foundation::localized("Cancel"), [this] { cancelArchive(); })
                       .accessibilityIdentifier("archive.cancel")})
        .padding(20)
        .background(Fill(Color::named("Main-BG")))
        .cornerRadius(12)
        .accessibilityIdentifier("archive.progress");
}

ui::Element SharePresenter::sheetContent(const ShareSubject& subject,
                                         const ui::DismissAction& dismiss) {
    // The embed key carries the subject's key, so a different memo or archive gets a differently
    // keyed sheet.
    return embed<app::ShareSheet>("shareSheet." + subject.key,
                                  app::ShareSheetInputs{subject.items, [dismiss] { dismiss(); }});
}

void SharePresenter::shareMemo(const MemoItem& memo) {
    // The export is written before shareItemFor looks for it. A failed write is not checked here;
    // shareItemFor offers only a file it actually finds.
    if (holds(memo, "7"))
        writeTodoTextFile(memo);
    else if (holds(memo, "8"))
        writeReminderTextFile(memo);
    ShareSubject subject{memo.id.uuidString(), {}};
    if (auto item = shareItemFor(memo))
        subject.items.push_back(*item);
    shareSubject_.set(std::move(subject));
}

void SharePresenter::shareSelection(const std::vector<std::string>& selection) {
    if (job_)
        return;
    // Both paths are made before packing starts, so a folder failure shows an alert without
    // raising the progress panel.
    auto textPath = freshExportPath(".txt");
    auto archivePath = freshExportPath(".zip");
    if (!textPath || !archivePath) {
        reportArchiveFailure(foundation::localized("The export folder could not be made."));
        return;
    }
    progress_.set(0);
    packing_.set(true);
    // The file checks and the combined text are the worker's: a thousand media files cost the
    // main thread nothing but this copy of the list.
    auto gather = [items = memoList_.items().newestFirst(), selection, text = *textPath] {
        BulkSharePlan plan = planBulkShare(items, selection);
        // Even with no text pieces the file is written, holding only the byte-order mark, and it
        // is packed.
        if (writeUtf32File(text, joinPieces(plan.pieces)))
            plan.files.push_back(text);
        return plan.files;
    };
    job_ = std::make_unique<app::ArchiveJob>(
        gather, *archivePath,
        app::ArchiveJob::Callbacks{
            .progress = [this](double fraction) { progress_.set(fraction); },
            .finished = [this, text = *textPath](
                            const app::ZipOutcome& outcome) { archiveFinished(outcome, text); }});
}

void SharePresenter::cancelArchive() {
    if (job_)
        job_->cancel();
}

void SharePresenter::archiveFinished(const app::ZipOutcome& outcome, const fs::path& text) {
    // Read before job_ is moved out below.
    fs::path archive = job_->target();
    // The job has delivered its outcome; it goes once this call returns.
    foundation::MainQueue::async([job = std::shared_ptr<app::ArchiveJob>(std::move(job_))] {});
    // job_ is already null here, so isPacking reports false and a new selection may be shared.
    packing_.set(false);
    if (outcome.status != app::ZipOutcome::Status::written) {
        // The combined text was only an ingredient of the archive.
        removeQuietly(text);
        // A cancelled job raises no alert; only a failure reports its error.
        if (outcome.status == app::ZipOutcome::Status::failed)
            reportArchiveFailure(outcome.error);
        return;
    }
    shareSubject_.set(
        ShareSubject{archive.filename().string(), {app::ShareItem::file(archive.string())}});
}

}  // namespace tallowmark
