#pragma once
// The window-filling previewer: one file, shown inside the program and never handed to another
// one. Pictures fit the window and zoom and move; with the pen on, strokes in a few colours are
// drawn, undone and saved into the picture. Videos play, pause and seek, and can be trimmed to a
// range kept in place. PDFs show their pages, text files their text, any other file its name,
// size and kind. A saved edit is written over the file atomically and then announced through
// `onSaved`; a failed one leaves the file as it was and says so.
//
// The entry point, for a presenter's sheet or full-screen cover content:
//
//     .fullScreenCover(showPreview.binding(), [this] {
//         return preview::present({.path = file, .title = memo.text,
//                                  .onDone = [this] { showPreview = false; },
//                                  .onSaved = [this] { announceEdit(); }});
//     })
//
// `present` embeds the previewer in the view being evaluated (the presenter), kept while shown.
// Paths from stored data go through fileInFolder() first (PreviewPath.hpp); the previewer itself
// refuses anything but a regular file that is not a link.

#include <QColor>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Liveness.hpp"
#include "platform/preview/FileFacts.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace preview {

class Markup;
class PdfHelper;

struct PreviewRequest {
    std::filesystem::path path;  // the one file shown
    std::string title;           // shown in the bar
    ui::Action<void()> onDone;   // the Done button
    ui::Action<void()> onSaved;  // after an edit was written into the file
    bool operator==(const PreviewRequest&) const = default;
};

class Previewer : public ui::ViewWith<PreviewRequest> {
  public:
    explicit Previewer(PreviewRequest request);
    ~Previewer() override;

    ui::Element body() override;

    // What it shows, once the file was looked at (nothing when the file was refused).
    const std::optional<FileFacts>& facts() const { return facts_; }
    Markup* markup() const { return markup_.get(); }
    bool penOn() const { return *penOn_; }
    // Writes the strokes into the picture; the announcement follows a successful save.
    bool saveMarkup();
    // Trims the video to [start, end] seconds on a worker thread; the file is read again and the
    // trim announced on the main queue once it is done.
    void trim(double start, double end);
    // Tests: blocks until the running trim (if any) has finished its work off the main thread, and
    // until the PDF helper (if any) has given the answer it owes; a trim's result still arrives
    // through the main queue.
    void waitForWorkForTests();
    // The PDF helper while a PDF is shown.
    PdfHelper* pdfHelper() const { return pdf_.get(); }
    const std::string& lastError() const { return lastError_; }

  private:
    void look();
    void openPdf();
    void finishTrim(bool written, const std::string& error);
    void done();
    void fail(const std::string& what, const std::string& why);
    ui::Element content();
    ui::Element pictureContent();
    ui::Element markupBar();
    ui::Element videoContent();
    ui::Element pdfContent();
    ui::Element textContent();
    ui::Element factsContent();

    std::filesystem::path looked_;
    std::optional<FileFacts> facts_;
    std::string refusal_;
    std::unique_ptr<Markup> markup_;
    std::shared_ptr<PdfHelper> pdf_;  // the pane draws through it, only while it lives
    ui::State<int> pdfStage_{0};      // changes when the helper's stage does
    std::shared_future<void> work_;
    std::string lastError_;
    ui::State<bool> penOn_{false};
    ui::State<int> colour_{0};
    ui::State<int> edits_{0};  // changes when strokes are added, undone or saved
    ui::State<bool> busy_{false};
    ui::State<bool> failed_{false};
    ui::State<std::string> failure_{};
    ui::State<int> trimmed_{0};  // changes after each trim, to read the video again
    int paneTrims_ = 0;          // the trims the video pane has read the file after
    foundation::Liveness liveness_;
};

// The pen colours offered, in order.
const std::vector<QColor>& penColours();

// Embeds the previewer for `request` in the view being evaluated; nothing outside an evaluation.
ui::Element present(PreviewRequest request);

}  // namespace preview
