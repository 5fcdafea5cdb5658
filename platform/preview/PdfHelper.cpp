/*
 * Drives one PDF helper process through its text protocol. The constructor starts this program
 * again in helper mode under a deadline. readAnswers buffers the helper's standard output and
 * hands it to takeSizes while opening, and to takePicture while a page is being drawn. want()
 * keeps a queue of pages, and sendNext() sends one draw request at a time, only once the sizes are
 * in and the previous picture has been taken. A late, malformed or unasked-for answer, or the
 * helper ending, goes through refuse(), which kills the helper for good; an exit with status 1
 * while opening marks the document unreadable instead.
 */
#include "platform/preview/PdfHelper.hpp"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/foundation/Log.hpp"
#include "platform/preview/PdfPages.hpp"
#include "platform/preview/PdfProbe.hpp"

namespace preview {

namespace {

// Shared by every helper constructed afterwards; empty means kPdfHelperAddressSpace is used.
std::optional<std::int64_t>& addressSpaceForTests() {
    static std::optional<std::int64_t> bytes;
    return bytes;
}

// The longest line the helper writes before its pictures or sizes end.
constexpr qsizetype kLongestLine = 64;

// The first line of `answers`, without its end; nothing while it is incomplete.
std::optional<QByteArray> firstLine(const QByteArray& answers) {
    const qsizetype end = answers.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    return answers.left(end);
}

}  // namespace

PdfHelper::PdfHelper(const std::filesystem::path& path) : path_(path) {
    // Only standard output carries answers; the helper's standard error goes to this process's
    // own, so log text never mixes with picture bytes.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readAnswers(); });
    QObject::connect(&process_, &QProcess::finished, [this] { ended(); });
    // Only a failed start is handled here; a helper that starts and later crashes is reported
    // through finished, which calls ended().
    QObject::connect(&process_, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            refuse("the helper did not start");
    });
    const std::int64_t addressSpace = addressSpaceForTests().value_or(kPdfHelperAddressSpace);
    // Armed before the start, so a helper that never answers the open is stopped after
    // kPdfOpenSeconds.
    armDeadline(kPdfOpenSeconds);
    // This very program, which serves the file when started with the helper's option.
    process_.start(QStringLiteral("/proc/self/exe"),
                   {QString::fromLatin1(kPdfHelperOption), QString::number(addressSpace),
                    QString::fromStdString(path.string())});
}

PdfHelper::~PdfHelper() {
    disarmDeadline();
    // Disconnecting before the kill keeps its finished signal from running ended(), refuse() and
    // so stageChanged_ while this object is being destroyed.
    QObject::disconnect(&process_, nullptr, nullptr, nullptr);
    stopHelper();
}

void PdfHelper::stopHelper() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    // Blocks until the process is reaped, so no helper is left running once this returns.
    process_.waitForFinished(-1);
}

std::int64_t PdfHelper::processId() const {
    return process_.state() == QProcess::NotRunning ? 0 : process_.processId();
}

void PdfHelper::setAddressSpaceForTests(std::optional<std::int64_t> bytes) {
    addressSpaceForTests() = bytes;
}

bool PdfHelper::waitForHelperForTests(int milliseconds) {
    if (process_.state() == QProcess::NotRunning)
        return false;
    // A false result still counts as an answer when the helper ended during the wait.
    if (process_.waitForReadyRead(milliseconds))
        return true;
    return process_.state() == QProcess::NotRunning;
}

void PdfHelper::want(std::vector<int> pages, int width) {
    // Pages outside the known sizes are dropped; before the document is open pageSizes_ is empty,
    // so every page is dropped.
    wanted_.clear();
    for (int page : pages)
        if (page >= 0 && page < int(pageSizes_.size()))
            wanted_.push_back(page);
    // A width of 0 becomes 1, and 10000 becomes kWidestPdfPicture.
    wantedWidth_ = std::clamp(width, 1, kWidestPdfPicture);
    sendNext();
}

void PdfHelper::sendNext() {
    // One request at a time: nothing is sent before the sizes are in or while a picture is still
    // awaited; takeSizes and takePicture call this again when they finish.
    if (stage_ != Stage::open || drawing_ || wanted_.empty())
        return;
    const int page = wanted_.front();
    wanted_.erase(wanted_.begin());
    // For page 3 at 800 pixels the request is "draw 3 800".
    const std::string request =
        "draw " + std::to_string(page) + " " + std::to_string(wantedWidth_) + "\n";
    drawing_ = page;
    // Kept apart from wantedWidth_, since a later want() may change the wish before this answer
    // arrives, and the answer is checked against the width actually asked.
    drawingWidth_ = wantedWidth_;
    armDeadline(kPdfDrawSeconds);
    process_.write(request.data(), qint64(request.size()));
}

void PdfHelper::readAnswers() {
    answers_.append(process_.readAllStandardOutput());
    // Loops because one read can hold several answers, such as the sizes followed by a picture;
    // each take returns false while its answer is incomplete or once it was refused.
    for (;;) {
        if (stage_ == Stage::opening) {
            if (!takeSizes())
                return;
        } else if (stage_ == Stage::open && drawing_) {
            if (!takePicture())
                return;
        } else {
            // While open with nothing being drawn, any leftover byte was never asked for.
            if (!answers_.isEmpty() && stage_ == Stage::open)
                refuse("the helper said more than it was asked");
            return;
        }
    }
}

// "pages N" and a line per page; false while they are incomplete (or were refused).
bool PdfHelper::takeSizes() {
    const auto head = firstLine(answers_);
    if (!head) {
        // Without a newline the buffer may grow only to one line's length, so endless bytes are
        // refused rather than buffered.
        if (answers_.size() > kLongestLine)
            refuse("the helper's answer is not a page count");
        return false;
    }
    int pages = -1;
    if (std::sscanf(head->constData(), "pages %d", &pages) != 1 || pages < 0 ||
        pages > kMostPdfPages) {
        refuse("the helper's answer is not a page count");
        return false;
    }
    // Waits for the count line plus one line per page: for 2 pages that is 3 newlines, and at most
    // 3 × 64 = 192 bytes may pile up first.
    if (answers_.count('\n') < pages + 1) {
        if (answers_.size() > (pages + 1) * kLongestLine)
            refuse("the helper's page sizes are too long");
        return false;
    }
    qsizetype at = head->size() + 1;
    std::vector<QSizeF> sizes;
    for (int page = 0; page < pages; ++page) {
        const qsizetype end = answers_.indexOf('\n', at);
        long long width = 0;
        long long height = 0;
        // Sizes come in hundredths of a point: "page 61200 79200" becomes 612 × 792 points.
        if (std::sscanf(answers_.mid(at, end - at).constData(), "page %lld %lld", &width,
                        &height) != 2) {
            refuse("the helper's page sizes cannot be read");
            return false;
        }
        sizes.emplace_back(width / 100.0, height / 100.0);
        at = end + 1;
    }
    // Only the consumed lines are removed; bytes after them belong to the next answer, which the
    // loop in readAnswers takes.
    answers_.remove(0, at);
    pageSizes_ = std::move(sizes);
    // The open deadline ends here; sendNext arms the next one with the first draw request.
    disarmDeadline();
    enter(Stage::open);
    sendNext();
    return true;
}

// "picture P W H" and its pixels, or "blank P"; false while incomplete (or refused).
bool PdfHelper::takePicture() {
    const auto head = firstLine(answers_);
    if (!head) {
        if (answers_.size() > kLongestLine)
            refuse("the helper's answer is not a picture");
        return false;
    }
    int page = -1;
    int width = 0;
    int height = 0;
    // The blank form is tried first; a line matching neither leaves page at -1, which never equals
    // the page asked for.
    const bool blank = std::sscanf(head->constData(), "blank %d", &page) == 1;
    if (!blank && std::sscanf(head->constData(), "picture %d %d %d", &page, &width, &height) != 3)
        page = -1;
    // Uses the same rounded sizes and the same pdfPictureSize as the helper, so a faithful
    // helper's picture matches it.
    const QSize expected = pdfPictureSize(pageSizes_[std::size_t(*drawing_)], drawingWidth_);
    if (page != *drawing_ || (!blank && QSize(width, height) != expected)) {
        refuse("the helper's picture is not the one asked for");
        return false;
    }
    // Computed in qsizetype so the product cannot overflow int: 800 × 1035 pixels take 3,312,000
    // bytes after the header line.
    const qsizetype pixels = blank ? 0 : qsizetype(width) * height * 4;
    if (answers_.size() < head->size() + 1 + pixels)
        return false;
    QImage picture;
    if (!blank) {
        picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        const char* row = answers_.constData() + head->size() + 1;
        // If the QImage could not be allocated it stays null and nothing is copied, though the
        // bytes are still consumed below.
        for (int y = 0; y < height && !picture.isNull(); ++y, row += width * 4)
            std::memcpy(picture.scanLine(y), row, std::size_t(width) * 4);
    }
    answers_.remove(0, head->size() + 1 + pixels);
    disarmDeadline();
    // Cleared before the callback, so a want() made from inside it can send the next request at
    // once.
    drawing_.reset();
    const int askedWidth = drawingWidth_;
    // The width passed is the one asked for, not the picture's own, which pdfPictureSize may have
    // made narrower; a blank answer reaches no callback.
    if (pictureDrawn_ && !picture.isNull())
        pictureDrawn_(page, askedWidth, picture);
    sendNext();
    return true;
}

void PdfHelper::ended() {
    if (stage_ == Stage::refused || stage_ == Stage::unreadable)
        return;
    // Answers still buffered are taken in first, so pictures finished before the helper ended are
    // still delivered.
    readAnswers();
    // Status 1 while opening is the helper's report that the document could not be opened; any
    // other end is a refusal.
    if (stage_ == Stage::opening && process_.exitStatus() == QProcess::NormalExit &&
        process_.exitCode() == 1) {
        disarmDeadline();
        foundation::logError("cannot read the PDF " + path_.native(), "Qt PDF cannot open it");
        enter(Stage::unreadable);
        return;
    }
    refuse(process_.exitStatus() == QProcess::CrashExit
               ? "the helper ended abruptly (out of memory?)"
               : "the helper ended");
}

void PdfHelper::refuse(const char* why) {
    // Refused and unreadable are final, so a second refusal or a late deadline changes nothing.
    if (stage_ == Stage::refused || stage_ == Stage::unreadable)
        return;
    foundation::logError("cannot preview the PDF " + path_.native(), why);
    disarmDeadline();
    drawing_.reset();
    wanted_.clear();
    answers_.clear();
    // Set before stopHelper, so the finished signal its kill raises finds the stage final and
    // ended() returns at once.
    stage_ = Stage::refused;
    stopHelper();
    if (stageChanged_)
        stageChanged_();
}

void PdfHelper::enter(Stage stage) {
    stage_ = stage;
    if (stageChanged_)
        stageChanged_();
}

void PdfHelper::armDeadline(double seconds) {
    disarmDeadline();
    // The liveness token keeps a deadline firing after destruction from touching this object.
    deadline_ = foundation::MainQueue::schedule(seconds, [this, alive = liveness_.token()] {
        if (alive.expired())
            return;
        // Reset first: the ticket has already fired, so refuse()'s disarmDeadline must not cancel
        // it.
        deadline_.reset();
        refuse("it took too long");
    });
}

void PdfHelper::disarmDeadline() {
    if (deadline_)
        foundation::MainQueue::cancel(*deadline_);
    deadline_.reset();
}

}  // namespace preview
