/*
 * Shows one requested file inside a Previewer view. look resolves the request's path once, checks
 * it with isOpenable and gathers its facts, then opens a PdfHelper for a PDF or a Markup for a
 * picture. body runs look again whenever the request's path changes, and content dispatches to one
 * pane per file kind, with factsContent as the fallback. Counters in ui::State (edits_, trimmed_,
 * pdfStage_) are bumped after strokes, trims and helper stage changes, so that content reading
 * them changes with them. Trims run on a detached thread and report back on the main queue behind
 * a liveness token, and failed writes go through fail, which raises the alert.
 */
#include "platform/preview/Previewer.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <thread>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/foundation/ShownFileName.hpp"
#include "platform/preview/DocumentPanes.hpp"
#include "platform/preview/Markup.hpp"
#include "platform/preview/PdfHelper.hpp"
#include "platform/preview/PictureCanvas.hpp"
#include "platform/preview/PreviewPath.hpp"
#include "platform/preview/VideoPane.hpp"
#include "platform/preview/VideoTrim.hpp"
#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/ui.hpp"

namespace preview {

using namespace ui;

namespace {

std::string text(const std::string& key) {
    return foundation::localized(key);
}

Element barButton(const std::string& key, std::function<void()> action, const std::string& id) {
    return Button(text(key), std::move(action)).accessibilityIdentifier(id);
}

Element fill(Element element) {
    return element.frame(FrameLimits{.maxWidth = infinity, .maxHeight = infinity});
}

// The longest side, in pixels, a picture is decoded at: what the screen shows of it at most.
int shownPictureSide() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSizeF pixels =
        screen ? QSizeF(screen->size()) * screen->devicePixelRatio() : QSizeF(1920, 1080);
    // With no primary screen, 1920×1080 is assumed. For example, a 2560×1440 screen at ratio 2
    // gives 5120, clamped to 4096, while 1280×800 at ratio 1 gives 1280.
    return std::clamp(int(std::max(pixels.width(), pixels.height())), 1024, 4096);
}

}  // namespace

// Indices into this list are stored in colour_, and pictureContent takes them modulo its size.
const std::vector<QColor>& penColours() {
    static const std::vector<QColor> colours{QColor(230, 57, 70), QColor(29, 120, 232),
                                             QColor(46, 170, 82), QColor(250, 200, 40),
                                             QColor(20, 20, 20)};
    return colours;
}

Previewer::Previewer(PreviewRequest request) : ViewWith(std::move(request)) {
    look();
}

Previewer::~Previewer() = default;

// Decides once per file how it is shown; the file is opened only when it may be.
void Previewer::look() {
    // The path is recorded before any check so that body does not call look again for a refused
    // file. Every per-file member is cleared so nothing of the previous file survives.
    looked_ = inputs().path;
    facts_.reset();
    markup_.reset();
    pdf_.reset();
    refusal_.clear();
    // On refusal facts_ stays empty, which makes content show the refused message.
    if (!isOpenable(looked_, &refusal_)) {
        foundation::logError("refused to preview " + looked_.native(), refusal_);
        return;
    }
    facts_ = factsOf(looked_);
    if (facts_->kind == FileKind::pdf)
        openPdf();
    if (facts_->kind == FileKind::picture) {
        markup_ = std::make_unique<Markup>(looked_, shownPictureSide());
        // A picture that cannot be decoded falls back to the facts pane: its kind becomes other,
        // so pictureContent never runs with markup_ null.
        if (!markup_->loaded()) {
            foundation::logError("cannot read the picture " + looked_.native(),
                                 markup_->loadError());
            markup_.reset();
            facts_->kind = FileKind::other;
        }
    }
}

// The PDF is read and drawn by a helper process; the pane shows what it draws.
void Previewer::openPdf() {
    pdf_ = std::make_shared<PdfHelper>(looked_);
    // The stage callback can fire after the previewer is gone, so the token is checked first. The
    // bump makes pdfContent read the new stage.
    pdf_->setStageChanged([this, alive = liveness_.token()] {
        if (!alive.expired())
            pdfStage_.modify([](int& n) { ++n; });
    });
}

void Previewer::fail(const std::string& what, const std::string& why) {
    foundation::logError(what + " " + looked_.native(), why);
    // lastError_ keeps the reason for lastError(); failure_ and failed_ feed the alert built in
    // body.
    lastError_ = why;
    failure_ = why;
    failed_ = true;
}

bool Previewer::saveMarkup() {
    if (!markup_ || !markup_->hasEdits())
        return false;
    std::string error;
    if (!markup_->save(&error)) {
        fail("cannot save the markup of", error);
        return false;
    }
    // The bump makes Undo and Save read hasEdits again, and onSaved follows only a successful
    // write.
    edits_.modify([](int& n) { ++n; });
    if (inputs().onSaved)
        inputs().onSaved();
    return true;
}

void Previewer::done() {
    if (markup_ && markup_->hasEdits() && !saveMarkup())
        return;  // the alert says why; the strokes stay for another try
    if (inputs().onDone)
        inputs().onDone();
}

void Previewer::trim(double start, double end) {
    // A trim while another runs, or of anything but a video, is ignored.
    if (*busy_ || !facts_ || facts_->kind != FileKind::video)
        return;
    busy_ = true;
    // The shared future lets waitForWorkForTests block until the worker has finished, and it can
    // be waited on more than once.
    auto promise = std::make_shared<std::promise<void>>();
    work_ = promise->get_future().share();
    // The worker gets its own copy of the path, since look may replace looked_. `this` is used
    // only inside the main-queue task, after the token shows the previewer still lives.
    std::thread([path = looked_, start, end, promise, alive = liveness_.token(), this] {
        std::string error;
        bool written = trimVideo(path, start, end, &error);
        // Queued before the work counts as done, so that a test that waited for it finds it.
        foundation::MainQueue::async([alive, written, error, this] {
            if (!alive.expired())
                finishTrim(written, error);
        });
        promise->set_value();
    }).detach();
}

void Previewer::finishTrim(bool written, const std::string& error) {
    // busy_ is cleared and trimmed_ bumped even on failure, so the video pane leaves its busy
    // state and reads the file again.
    busy_ = false;
    trimmed_.modify([](int& n) { ++n; });
    if (!written) {
        fail("cannot trim", error);
        return;
    }
    if (inputs().onSaved)
        inputs().onSaved();
}

void Previewer::waitForWorkForTests() {
    if (work_.valid())
        work_.wait();
    constexpr int kLongestAnswerMilliseconds = 60'000;
    // Each wait lasts up to 60 s. The loop goes on while the helper still owes an answer and the
    // wait returned true, and stops at the first wait that returns false.
    while (pdf_ && pdf_->answerPending() && pdf_->waitForHelperForTests(kLongestAnswerMilliseconds))
        continue;
}

Element Previewer::body() {
    // A presenter that hands a new path to the same previewer gets a fresh look on the next
    // evaluation.
    if (inputs().path != looked_)
        look();
    NavigationBar bar{.title = inputs().title,
                      .leading = cancelAction(barButton(
                                                  "Done", [this] { done(); }, "preview.done")
                                                  .disabled(*busy_)),
                      .background = Color::named("Main-BG")};
    // Another file is another identity: its panes are made anew, never kept showing the last
    // file's picture or document.
    return NavigationStack(std::move(bar), fill(content().id(looked_.native())))
        .alert(failed_.binding(),
               Alert{.title = text("The change could not be saved"), .message = *failure_});
}

Element Previewer::content() {
    // No facts means look refused the file.
    if (!facts_)
        return VStack({Spacer(), Text(text("This file cannot be shown")), Spacer()})
            .accessibilityIdentifier("preview.refused");
    switch (facts_->kind) {
        case FileKind::picture:
            return pictureContent();
        case FileKind::video:
            return videoContent();
        case FileKind::pdf:
            return pdfContent();
        case FileKind::text:
            return textContent();
        case FileKind::other:
            break;
    }
    // other breaks out of the switch and ends here, on the name, size and kind.
    return factsContent();
}

Element Previewer::pictureContent() {
    (void)*edits_;
    bool pen = *penOn_;
    // colour_ is taken modulo the palette size, so 7 would pick index 2 of 5.
    QColor colour = penColours()[static_cast<std::size_t>(*colour_) % penColours().size()];
    Markup* markup = markup_.get();
    auto canvas = Hosted<PictureCanvas>(
        [markup](QWidget* parent) { return std::make_unique<PictureCanvas>(parent, *markup); },
        [this, pen, colour](PictureCanvas& canvas, bool first) {
            canvas.view().setPen(pen, colour);
            // The stroke callback is installed only when the canvas is first made, and each stroke
            // then bumps edits_.
            if (first)
                canvas.view().setStrokeFinished([this] { edits_.modify([](int& n) { ++n; }); });
            canvas.view().update();
        });
    return VStack(StackOptions{.spacing = 0},
                  {fill(canvas.accessibilityIdentifier("preview.picture")), markupBar()});
}

Element Previewer::markupBar() {
    // A picture that cannot be saved gets no pen, Undo or Save.
    if (!markup_->canSave())
        return Element();
    std::vector<Element> items{
        Button(Image::system("pencil")
                   .font(Font::system(22))
                   .foregroundColor(*penOn_ ? Color::rgb(29, 120, 232) : Color::label()),
               [this] { penOn_ = !*penOn_; })
            .accessibilityIdentifier("preview.pen")};
    // The colours take a row of their own above the bar, so that Undo and Save keep their room
    // in the narrowest window.
    std::vector<Element> colours;
    if (*penOn_) {
        colours.push_back(Spacer());
        for (std::size_t i = 0; i < penColours().size(); ++i) {
            bool chosen = static_cast<std::size_t>(*colour_) == i;
            // The chosen dot grows inside a fixed 30×30 frame, so the row keeps its layout.
            double side = chosen ? 26 : 20;
            // A ring in the label colour keeps the dark pen's dot visible on the dark bar.
            colours.push_back(Button(Circle()
                                         .fill(Color(penColours()[i]))
                                         .overlay(Circle().stroke(Color::label().opacity(0.5), 1.5))
                                         .frame(side, side)
                                         .frame(30, 30),
                                     [this, i] { colour_ = static_cast<int>(i); })
                                  .accessibilityIdentifier("preview.colour." + std::to_string(i)));
        }
        colours.push_back(Spacer());
    }
    items.push_back(Spacer());
    items.push_back(barButton(
                        "Undo",
                        [this] {
                            markup_->undo();
                            edits_.modify([](int& n) { ++n; });
                        },
                        "preview.undo")
                        .disabled(!markup_->hasEdits()));
    items.push_back(barButton(
                        "Save", [this] { saveMarkup(); }, "preview.save")
                        .disabled(!markup_->hasEdits()));
    Element bar = HStack(StackOptions{.spacing = 12}, std::move(items))
                      .padding(Edge::leading | Edge::trailing, 16)
                      .frame(std::nullopt, 50);
    Element palette = when(!colours.empty(), [&colours] {
        return HStack(StackOptions{.spacing = 12}, std::move(colours)).frame(std::nullopt, 40);
    });
    return VStack(StackOptions{.spacing = 0}, {palette, bar})
        .background(Fill(Color::named("Main-BG")).ignoresSafeArea(Edge::bottom));
}

Element Previewer::videoContent() {
    // Copied now, so the update closure compares the values of this evaluation.
    int trimmed = *trimmed_;
    bool busy = *busy_;
    auto path = looked_;
    return Hosted<VideoPane>(
               [path](QWidget* parent) { return std::make_unique<VideoPane>(parent, path); },
               [this, trimmed, busy](VideoPane& pane, bool first) {
                   if (first)
                       pane.view().setTrimRequested(
                           [this](double start, double end) { trim(start, end); });
                   pane.view().setBusy(busy);
                   // After a trim (or a failed one, which stopped playback) the file is read
                   // again.
                   if (!first && !busy && trimmed != paneTrims_)
                       pane.view().reload();
                   paneTrims_ = trimmed;
               })
        .accessibilityIdentifier("preview.video");
}

Element Previewer::pdfContent() {
    (void)*pdfStage_;
    // Reading pdfStage_ ties this content to the helper's stage changes; while the helper is
    // opening, a spinner is shown.
    if (!pdf_ || pdf_->stage() == PdfHelper::Stage::opening)
        return VStack({Spacer(), ProgressView(), Spacer()})
            .accessibilityIdentifier("preview.measuring");
    const int pages = int(pdf_->pageSizes().size());
    // An open PDF with zero pages is treated like an unreadable one; only the refused stage gets
    // its own message.
    if (pdf_->stage() != PdfHelper::Stage::open || pages == 0) {
        const bool refused = pdf_->stage() == PdfHelper::Stage::refused;
        return VStack(
            {Spacer(),
             Text(text(refused ? "This PDF cannot be previewed" : "This PDF cannot be read"))
                 .accessibilityIdentifier("preview.pages"),
             Spacer()});
    }
    // The pane holds a weak pointer, so it draws only while the previewer still keeps pdf_.
    std::weak_ptr<PdfHelper> helper = pdf_;
    auto pane = Hosted<PdfPane>(
        [helper](QWidget* parent) { return std::make_unique<PdfPane>(parent, helper); });
    // One page takes the singular text; any other count is formatted into "%d pages".
    std::string count = pages == 1 ? text("1 page") : foundation::localized("%d pages", {pages});
    return VStack(StackOptions{.spacing = 0},
                  {fill(pane.accessibilityIdentifier("preview.pdf")),
                   Text(count).accessibilityIdentifier("preview.pages").frame(std::nullopt, 36)});
}

Element Previewer::textContent() {
    // The text is read again on each evaluation; an unreadable file shows its facts instead, and a
    // cut one adds a note.
    TextContents contents = readText(looked_);
    if (!contents.readable)
        return factsContent();
    QString shown = contents.text;
    auto pane = Hosted<TextPane>(
        [shown](QWidget* parent) { return std::make_unique<TextPane>(parent, shown); });
    return VStack(
        StackOptions{.spacing = 0},
        {fill(pane.accessibilityIdentifier("preview.text")), when(contents.cut, [] {
             return Text(text("Only the beginning of this file is shown")).frame(std::nullopt, 36);
         })});
}

Element Previewer::factsContent() {
    // facts_ is dereferenced unchecked; this is reached only from content or textContent, both
    // after facts_ was found set.
    return VStack(StackOptions{.spacing = 10},
                  {Spacer(), Image::system("doc").font(Font::system(48)),
                   Text(foundation::paths::shownFileName(inputs().title, inputs().path))
                       .accessibilityIdentifier("preview.name"),
                   Text(sizeText(facts_->size)).accessibilityIdentifier("preview.size"),
                   Text(facts_->kindName).accessibilityIdentifier("preview.kind"), Spacer()})
        .padding(24);
}

Element present(PreviewRequest request) {
    // Only a view whose body is being evaluated can embed the previewer; outside one, an empty
    // element is returned after logging.
    View* presenter = View::evaluating();
    if (!presenter) {
        foundation::logError("a preview was asked for outside a view's body");
        return Element();
    }
    return presenter->embed<Previewer>("preview.previewer", std::move(request));
}

}  // namespace preview
