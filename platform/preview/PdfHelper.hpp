#pragma once
// The window's side of the PDF helper (PdfProbe.hpp, PdfPages.hpp): starts it for one file,
// learns the pages' sizes, and has it draw the pages the pane shows, one at a time. Each answer
// has a deadline on the main queue's clock; a late answer, or a helper that ends (its address
// space ran out, say), kills it for good and the document is refused. Destroying this ends the
// helper. Main thread only: its answers arrive through the Qt event loop.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QSizeF>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/Liveness.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace preview {

// How long the helper may take to open a document, and to draw one page, in seconds on the main
// queue's clock.
inline constexpr double kPdfOpenSeconds = 10;
inline constexpr double kPdfDrawSeconds = 10;

class PdfHelper {
  public:
    enum class Stage {
        opening,
        open,
        unreadable,  // not a PDF Qt PDF can open
        refused,     // too slow or too large: the helper was stopped
    };

    explicit PdfHelper(const std::filesystem::path& path);
    ~PdfHelper();
    PdfHelper(const PdfHelper&) = delete;
    PdfHelper& operator=(const PdfHelper&) = delete;

    Stage stage() const { return stage_; }
    // Each page's size in points, once open.
    const std::vector<QSizeF>& pageSizes() const { return pageSizes_; }

    // Runs when the stage changes.
    void setStageChanged(std::function<void()> action) { stageChanged_ = std::move(action); }
    // Runs with each page picture drawn, and the width it was asked for.
    void setPictureDrawn(std::function<void(int page, int width, const QImage&)> action) {
        pictureDrawn_ = std::move(action);
    }
    // The pages to draw next, `width` pixels wide, in this order; replaces the earlier wish. A
    // page being drawn is finished first.
    void want(std::vector<int> pages, int width);

    // Whether an answer is awaited: the document's sizes, or a page being drawn.
    bool answerPending() const { return stage_ == Stage::opening || drawing_.has_value(); }

    // Tests: the helper's process id (0 when none runs), and a smaller address space for the
    // helpers started afterwards (nothing: the usual one).
    std::int64_t processId() const;
    static void setAddressSpaceForTests(std::optional<std::int64_t> bytes);
    // Tests: blocks until the helper says something or ends, or `milliseconds` pass; its answer
    // is taken in before this returns. False when nothing came.
    bool waitForHelperForTests(int milliseconds);

  private:
    void readAnswers();
    bool takeSizes();
    bool takePicture();
    void sendNext();
    void ended();
    void refuse(const char* why);
    void enter(Stage stage);
    void armDeadline(double seconds);
    void disarmDeadline();
    void stopHelper();

    std::filesystem::path path_;
    QProcess process_;
    QByteArray answers_;
    Stage stage_ = Stage::opening;
    std::vector<QSizeF> pageSizes_;
    std::vector<int> wanted_;
    int wantedWidth_ = 0;
    std::optional<int> drawing_;  // the page the helper was asked to draw
    int drawingWidth_ = 0;
    std::optional<foundation::MainQueue::Ticket> deadline_;
    std::function<void()> stageChanged_;
    std::function<void(int, int, const QImage&)> pictureDrawn_;
    foundation::Liveness liveness_;
};

}  // namespace preview
