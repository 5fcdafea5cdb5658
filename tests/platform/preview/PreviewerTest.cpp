#include "platform/preview/Previewer.hpp"

#include <QApplication>
#include <QAudioDevice>
#include <QImageReader>
#include <QImageWriter>
#include <QLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <chrono>
#include <csignal>
#include <fstream>

#include "PreviewFixtures.hpp"
#include "platform/cloud/AtomicFile.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/preview/Markup.hpp"
#include "platform/preview/PdfHelper.hpp"
#include "platform/preview/PdfPagesView.hpp"
#include "platform/preview/PdfProbe.hpp"
#include "platform/preview/PictureCanvas.hpp"
#include "platform/preview/VideoPane.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"
#include "support/MediaFixtures.hpp"
#include "support/PeakMemory.hpp"
#include "support/PrivateSessionBus.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace previewtest;
using ui::byId;
using ui::byText;

// A screen that shows one file in the previewer.
class Presenter : public ui::View {
  public:
    explicit Presenter(preview::PreviewRequest request) : request_(std::move(request)) {}
    ui::Element body() override { return preview::present(request_); }
    preview::Previewer* previewer() const {
        return findChild<preview::Previewer>("preview.previewer");
    }

  private:
    preview::PreviewRequest request_;
};

// A screen whose previewer closes on Done, as a presenter's cover does.
class ClosingPresenter : public ui::View {
  public:
    explicit ClosingPresenter(fs::path path) : path_(std::move(path)) {}
    ui::Element body() override {
        if (!*shown_)
            return ui::Text("Closed");
        return preview::present(preview::PreviewRequest{
            .path = path_, .title = "My memo", .onDone = [this] { shown_ = false; }});
    }
    preview::Previewer* previewer() const {
        return findChild<preview::Previewer>("preview.previewer");
    }

  private:
    fs::path path_;
    ui::State<bool> shown_{true};
};

// A field of /proc/ID/status in kilobytes ("VmPeak"); -1 when missing.
std::int64_t processKilobytes(std::int64_t id, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(id) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    return -1;
}

// Whether a process of that id still exists (ended and reaped processes do not).
bool processRuns(std::int64_t id) {
    return id > 0 && (::kill(pid_t(id), 0) == 0 || errno != ESRCH);
}

// Deletes the hosted widgets that left the tree (the host deletes them later).
void deleteLeftWidgets() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Starts this process's peak resident size again from its present size.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename W>
W* findWidget(ui::TestHost& host) {
    for (QWidget* widget : host.host().surface()->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<W*>(widget))
            return found;
    return nullptr;
}

void send(QWidget* target, QEvent::Type type, QPointF local) {
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(target, &event);
}

class PreviewerTest : public testsupport::ScratchFolder {
  protected:
    void TearDown() override {
        cloud::failWritesAfterForTests(std::nullopt);
        foundation::Clock::useSystem();
        preview::VideoView::setSoundForTests(std::nullopt);
        ScratchFolder::TearDown();
    }

    // A click as the user's mouse gives it, at a point of a widget inside the previewer.
    void click(QWidget* widget, QPointF local) {
        host.tapAt(widget->mapTo(host.host().surface(), local.toPoint()));
    }
    void click(QWidget* widget) { click(widget, QPointF(widget->rect().center())); }

    // The video pane's button that shows `text`.
    static QPushButton* buttonOf(preview::VideoView* video, const QString& text) {
        for (auto* button : video->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    Presenter& open(const fs::path& path) {
        auto& presenter = host.show<Presenter>(preview::PreviewRequest{
            .path = path,
            .title = "My memo",
            .onDone = [this] { ++dones; },
            .onSaved = [this] { ++saves; },
        });
        host.pump();
        return presenter;
    }

    // Opens the video at `path`: its pane is `video` from then on.
    void openVideo(const fs::path& path) {
        presenter = &open(path);
        // The pane of a video shown before, let go by the host, is gone before this one is found.
        deleteLeftWidgets();
        video = findWidget<preview::VideoView>(host);
        ASSERT_NE(video, nullptr);
    }
    // The same, once the pane's player (whose start takes a moment) has come.
    void openVideoWithPlayer(const fs::path& path) {
        ASSERT_NO_FATAL_FAILURE(openVideo(path));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return video->hasPlayer(); }))
            << "no video player on this machine";
    }
    // The pane reads the file again once the trim is written.
    void waitForTheTrim() {
        presenter->previewer()->waitForWorkForTests();
        host.pump();
        video = findWidget<preview::VideoView>(host);
        ASSERT_NE(video, nullptr);
    }
    QSlider* bar() const { return video->findChild<QSlider*>(); }
    // A click on the video's bar, `along` its width from the left.
    void clickBar(double along) {
        ASSERT_NE(bar(), nullptr);
        click(bar(), QPointF(bar()->width() * along, bar()->height() / 2.0));
    }
    // A click on the pane's Play button, which is `play` from then on (it offers Pause while the
    // video plays).
    void clickPlay() {
        play = buttonOf(video, "Play");
        ASSERT_NE(play, nullptr);
        click(play);
    }
    // A click on the video pane's button that shows `text`.
    void clickButton(const QString& text) {
        QPushButton* button = buttonOf(video, text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        click(button);
    }

    // A pen stroke across the picture as the user's mouse, between two widget points.
    void stroke(QPointF from, QPointF to) {
        auto* view = findWidget<preview::PictureView>(host);
        ASSERT_NE(view, nullptr);
        send(view, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 6; ++i)
            send(view, QEvent::MouseMove, from + (to - from) * (i / 6.0));
        send(view, QEvent::MouseButtonRelease, to);
        host.pump();
    }

    // The middle of the picture's view; a 300 × 200 picture fills its width and 1.3 × 200 points
    // of its height around this.
    QPointF centre() {
        auto* view = findWidget<preview::PictureView>(host);
        return view ? QPointF(view->width() / 2.0, view->height() / 2.0) : QPointF();
    }

    QColor savedColourAt(const fs::path& path, QPointF widgetPoint) {
        auto* view = findWidget<preview::PictureView>(host);
        QPointF at = view->toPicture(widgetPoint);
        QImage saved(QString::fromStdString(path.string()));
        return saved.pixelColor(at.toPoint());
    }

    ui::TestHost host;
    int dones = 0;
    int saves = 0;
    Presenter* presenter = nullptr;       // what openVideo showed
    preview::VideoView* video = nullptr;  // the pane openVideo found
    QPushButton* play = nullptr;          // the button clickPlay clicked
};

// The points of a sparse grid over `shown` drawn in a strong colour: a test pattern's frame has
// many, a black or grey pane none.
int colouredPoints(const QImage& shown) {
    int count = 0;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            if (shown.pixelColor(x, y).saturation() > 80)
                ++count;
    return count;
}

// The part of the video pane above its controls, as it is drawn.
QImage pictureOf(preview::VideoView* video) {
    video->layout()->activate();
    return video->grab(QRect(0, 0, video->width(), video->height() - 120)).toImage();
}

// The colour drawn at the middle of the video's picture.
QColor middleOf(preview::VideoView* video) {
    QImage shown = pictureOf(video);
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

TEST_F(PreviewerTest, MarkupDrawnUndoneDrawnAndSavedChangesThePictureInPlace) {
    auto path = makePicture(folder / "photo.png", 300, 200);
    auto& presenter = open(path);
    ASSERT_NE(presenter.previewer(), nullptr);
    EXPECT_TRUE(host.exists(byText("My memo"))) << "the title";
    std::string before = bytesOf(path);

    ASSERT_TRUE(host.tap(byId("preview.pen")));
    ASSERT_TRUE(host.tap(byId("preview.colour.1")));
    QPointF first = centre() + QPointF(-140, -60), firstEnd = first + QPointF(100, 0);
    stroke(first, firstEnd);
    EXPECT_EQ(presenter.previewer()->markup()->strokes().size(), 1u);
    ASSERT_TRUE(host.tap(byId("preview.undo")));
    EXPECT_FALSE(presenter.previewer()->markup()->hasEdits());
    QPointF second = centre() + QPointF(60, 0), secondEnd = second + QPointF(0, 60);
    stroke(second, secondEnd);
    EXPECT_EQ(bytesOf(path), before) << "nothing is written before the save";

    ASSERT_TRUE(host.tap(byId("preview.save")));
    EXPECT_EQ(saves, 1) << "the save is announced once";
    EXPECT_NE(bytesOf(path), before);
    EXPECT_TRUE(leftovers(folder).empty());
    EXPECT_TRUE(near(savedColourAt(path, (second + secondEnd) / 2), preview::penColours()[1]))
        << "the second stroke is in the picture";
    EXPECT_TRUE(near(savedColourAt(path, (first + firstEnd) / 2), Qt::white))
        << "the undone stroke is not";
    EXPECT_FALSE(presenter.previewer()->markup()->hasEdits());

    ASSERT_TRUE(host.tap(byId("preview.done")));
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(saves, 1) << "Done with nothing new saves nothing";
}

// A click or a stroke wholly beside the picture draws nothing: Done then writes nothing.
TEST_F(PreviewerTest, StrokesBesideThePictureAreNotEdits) {
    auto path = makePicture(folder / "photo.jpg", 300, 200);
    auto& presenter = open(path);
    ASSERT_NE(presenter.previewer(), nullptr);
    std::string before = bytesOf(path);
    ASSERT_TRUE(host.tap(byId("preview.pen")));
    auto* view = findWidget<preview::PictureView>(host);
    ASSERT_NE(view, nullptr);
    QPointF above(view->width() / 2.0, 3), alsoAbove(view->width() / 2.0 + 80, 6);
    ASSERT_LT(view->toPicture(above).y(), -10) << "the point is beside the picture";
    stroke(above, above);
    stroke(above, alsoAbove);
    EXPECT_FALSE(presenter.previewer()->markup()->hasEdits());
    ASSERT_TRUE(host.tap(byId("preview.done")));
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(bytesOf(path), before) << "the JPEG is not encoded again";
}

TEST_F(PreviewerTest, AFailedSaveLeavesTheOldFileAndKeepsTheStrokes) {
    auto path = makePicture(folder / "photo.png", 300, 200);
    auto& presenter = open(path);
    std::string before = bytesOf(path);
    ASSERT_TRUE(host.tap(byId("preview.pen")));
    stroke(centre(), centre() + QPointF(60, 40));
    cloud::failWritesAfterForTests(16);

    ASSERT_TRUE(host.tap(byId("preview.save")));
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_TRUE(leftovers(folder).empty());
    EXPECT_EQ(saves, 0) << "a failure is not announced";
    EXPECT_TRUE(host.alertShown());
    EXPECT_TRUE(presenter.previewer()->markup()->hasEdits());

    ASSERT_TRUE(host.tapAlertButton("OK"));
    ASSERT_TRUE(host.tap(byId("preview.done")));
    EXPECT_EQ(dones, 0) << "Done tries the save again and stays while it fails";
    EXPECT_EQ(bytesOf(path), before);

    cloud::failWritesAfterForTests(std::nullopt);
    ASSERT_TRUE(host.alertShown() ? host.tapAlertButton("OK") : true);
    ASSERT_TRUE(host.tap(byId("preview.done")));
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(bytesOf(path), before);
}

TEST_F(PreviewerTest, APictureIsShownAndSavedTheRightWayUp) {
    auto path = folder / "turned.jpg";
    {  // stored 40 × 20 with an EXIF orientation that turns it upright to 20 × 40
        QImage stored(40, 20, QImage::Format_RGB32);
        stored.fill(Qt::white);
        QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(stored));
    }
    auto& presenter = open(path);
    ASSERT_NE(presenter.previewer()->markup(), nullptr);
    EXPECT_EQ(presenter.previewer()->markup()->picture().size(), QSize(20, 40));
    ASSERT_TRUE(host.tap(byId("preview.pen")));
    stroke(centre(), centre() + QPointF(40, 40));
    ASSERT_TRUE(host.tap(byId("preview.save")));
    QImageReader plain(QString::fromStdString(path.string()));
    plain.setAutoTransform(false);
    EXPECT_EQ(plain.read().size(), QSize(20, 40)) << "written upright, without a turn to apply";
}

TEST_F(PreviewerTest, AVideoIsTrimmedInPlaceAndTheTrimAnnounced) {
    auto path = makeVideo(folder / "clip.mp4", 4);
    ASSERT_NO_FATAL_FAILURE(openVideo(path));
    EXPECT_NEAR(video->duration(), 4.0, 0.05);
    video->setTrimStart(1.0);
    video->setTrimEnd(2.5);
    EXPECT_EQ(host.textOf(byId("preview.video")), "0:00:01.0 – 0:00:02.5");

    video->requestTrim();
    ASSERT_NO_FATAL_FAILURE(waitForTheTrim());
    EXPECT_EQ(saves, 1);
    EXPECT_NEAR(probedSeconds(path).value_or(0), 1.5, 1.0 / 25 + 1e-3);
    EXPECT_NEAR(video->duration(), 1.5, 1.0 / 25 + 1e-3) << "the pane reads the file again";
    EXPECT_EQ(host.textOf(byId("preview.video")), "0:00:00.0 – 0:00:01.5");
    EXPECT_TRUE(leftovers(folder).empty());
}

TEST_F(PreviewerTest, APdfIsReadAwayFromTheWindowThenShowsItsDrawnPagesAndTheirCount) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;
        const char* shown;
        bool pane;
        QColor page;  // in the middle of the first page
    };
    const Case cases[] = {
        {"broken.pdf",
         [](const fs::path& path) {
             writeBytes(path, "%PDF-1.4\n1 0 obj << /Type /Catalog");
             return path;
         },
         "This PDF cannot be read",
         false,
         {}},
        {"pages.pdf", [](const fs::path& path) { return makePdf(path, 3); }, "3 pages", true,
         Qt::white},
        {"green.pdf", [](const fs::path& path) { return makeColouredPdf(path, 0.1, 0.7, 0.2); },
         "1 page", true, QColor(26, 178, 51)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& presenter = open(c.make(folder / c.name));
        deleteLeftWidgets();  // the last case's
        EXPECT_TRUE(host.exists(byId("preview.measuring")));
        presenter.previewer()->waitForWorkForTests();
        host.pump();
        EXPECT_TRUE(host.exists(byText(c.shown)));
        auto* pages = findWidget<preview::PdfPagesView>(host);
        EXPECT_EQ(pages != nullptr, c.pane);
        if (!pages)
            continue;
        presenter.previewer()->waitForWorkForTests();
        host.pump();
        const std::vector<int> drawn = pages->pagesWithPictures();
        ASSERT_FALSE(drawn.empty()) << "the pages in view are drawn";
        EXPECT_EQ(drawn.front(), 0);
        const QImage shown = pages->viewport()->grab().toImage();
        EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2, 40), c.page))
            << "the helper's picture of the first page is shown";
    }
}

TEST_F(PreviewerTest, APdfWhosePageTreeListsItselfCannotBePreviewedAndTheWindowGoesOn) {
    // The page tree is its own child, twice: a reader that follows it never ends.
    auto path = writePdf(folder / "loop.pdf", {"<< /Type /Catalog /Pages 2 0 R >>",
                                               "<< /Type /Pages /Kids [2 0 R 2 0 R] /Count 2 >>"});
    ASSERT_LT(fs::file_size(path), 400u);
    foundation::Clock::useManual(
        foundation::Clock::now());  // the helper's deadline is ours to move
    auto& presenter = open(path);
    EXPECT_TRUE(host.exists(byId("preview.measuring")));
    const std::int64_t helper = presenter.previewer()->pdfHelper()->processId();
    ASSERT_NE(helper, 0);
    foundation::Clock::advance(preview::kPdfOpenSeconds + 1);
    host.pump();
    EXPECT_TRUE(host.exists(byText("This PDF cannot be previewed")));
    EXPECT_FALSE(processRuns(helper)) << "the late helper was ended";
    EXPECT_EQ(findWidget<preview::PdfPagesView>(host), nullptr);
    ASSERT_TRUE(host.tap(byId("preview.done")));
    EXPECT_EQ(dones, 1);
}

// A page of forms that each draw the next one twice, 28 deep: drawing it never ends and takes
// memory without bound. It is drawn in the helper, which is ended when its deadline passes or
// its address space runs out; the window says so, and its own memory stays where it was.
TEST_F(PreviewerTest, APdfThatDrawsWithoutEndCannotBePreviewedAndCostsTheWindowNothing) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> addressSpace;
        bool deadlinePasses;
    };
    // What the helper maps once it has drawn a plain page, and a little more: a drawing that takes
    // memory without end runs out of that within seconds.
    auto& plain = open(makePdf(folder / "plain.pdf", 1));
    plain.previewer()->waitForWorkForTests();
    host.pump();
    plain.previewer()->waitForWorkForTests();
    const std::int64_t drawnKilobytes =
        processKilobytes(plain.previewer()->pdfHelper()->processId(), "VmPeak");
    ASSERT_GT(drawnKilobytes, 0);
    const Case cases[] = {
        {"the deadline passes", std::nullopt, true},
        {"its address space runs out", (drawnKilobytes + (64 << 10)) << 10, false},
    };
    auto path = makeNestedFormsPdf(folder / "forms.pdf", 28);
    ASSERT_LT(fs::file_size(path), 8u << 10);
    foundation::Clock::useManual(foundation::Clock::now());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.deadlinePasses && !preview::kPdfHelperAddressSpaceLimited) {
            GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
        }
        preview::PdfHelper::setAddressSpaceForTests(c.addressSpace);
        resetPeakMemory();
        const std::int64_t peakBefore = testsupport::statusKilobytes("VmHWM");
        const auto started = std::chrono::steady_clock::now();
        auto& presenter = open(path);
        presenter.previewer()->waitForWorkForTests();
        host.pump();
        ASSERT_NE(findWidget<preview::PdfPagesView>(host), nullptr);
        preview::PdfHelper* pdf = presenter.previewer()->pdfHelper();
        ASSERT_TRUE(pdf->answerPending()) << "the page is being drawn";
        const std::int64_t helper = pdf->processId();
        if (c.deadlinePasses)
            foundation::Clock::advance(preview::kPdfDrawSeconds + 1);
        else
            presenter.previewer()->waitForWorkForTests();
        host.pump();
        EXPECT_TRUE(host.exists(byText("This PDF cannot be previewed")));
        deleteLeftWidgets();
        EXPECT_EQ(findWidget<preview::PdfPagesView>(host), nullptr);
        EXPECT_FALSE(processRuns(helper));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        EXPECT_LT(testsupport::statusKilobytes("VmHWM") - peakBefore, 100 << 10)
            << "kilobytes the window's peak grew";
    }
    preview::PdfHelper::setAddressSpaceForTests(std::nullopt);
}

// Done while the page is being drawn: the pane closes and its helper ends with it.
TEST_F(PreviewerTest, ClosingAPdfWhilePagesAreDrawnEndsItsHelper) {
    auto path = makeNestedFormsPdf(folder / "forms.pdf", 28);
    auto& screen = host.show<ClosingPresenter>(path);
    host.pump();
    ASSERT_NE(screen.previewer(), nullptr);
    screen.previewer()->waitForWorkForTests();
    host.pump();
    ASSERT_TRUE(screen.previewer()->pdfHelper()->answerPending());
    const std::int64_t helper = screen.previewer()->pdfHelper()->processId();
    ASSERT_TRUE(processRuns(helper));
    ASSERT_TRUE(host.tap(byId("preview.done")));
    EXPECT_EQ(screen.previewer(), nullptr);
    EXPECT_TRUE(host.exists(byText("Closed")));
    EXPECT_FALSE(processRuns(helper));
}

// A 48-megapixel photo: more than Qt's reader holds at once, well within what the program allows.
// It is decoded at the size shown, and markup is still saved into the whole of it.
TEST_F(PreviewerTest, ALargePhotoIsShownDecodedAtTheSizeShown) {
    const fs::path path = folder / "large.jpg";
    ASSERT_TRUE(
        run("ffmpeg -y -v error -f lavfi -i testsrc2=size=8000x6000 -frames:v 1 "
            "-pix_fmt yuvj420p -q:v 10 " +
            quoted(path)));
    resetPeakMemory();
    const std::int64_t peakBefore = testsupport::statusKilobytes("VmHWM");
    auto& presenter = open(path);
    ASSERT_NE(presenter.previewer()->markup(), nullptr) << "not the page of a file's facts";
    EXPECT_NE(findWidget<preview::PictureView>(host), nullptr);
    const preview::Markup& markup = *presenter.previewer()->markup();
    EXPECT_EQ(markup.fullSize(), QSize(8000, 6000));
    EXPECT_LE(std::max(markup.picture().width(), markup.picture().height()), 2 * 4096);
    EXPECT_LT(markup.picture().width(), 8000);
    EXPECT_EQ(markup.picture().width() * 3, markup.picture().height() * 4);
    EXPECT_LT(testsupport::statusKilobytes("VmHWM") - peakBefore, 100 << 10)
        << "kilobytes the window's peak grew";
}

// Strokes on a picture shown at a fraction of its size land where they were drawn, in the whole
// picture.
TEST_F(PreviewerTest, StrokesOnAPictureShownSmallerAreSavedIntoTheWholeOfIt) {
    const fs::path path = makePicture(folder / "photo.jpg", 1200, 800);
    preview::Markup markup(path, 100);
    ASSERT_TRUE(markup.loaded());
    EXPECT_EQ(markup.picture().size(), QSize(150, 100)) << "an eighth, decoded as such";
    markup.beginStroke(QPointF(30, 50), QColor(20, 40, 230), 6);
    markup.extendStroke(QPointF(120, 50));
    markup.endStroke();
    std::string error;
    ASSERT_TRUE(markup.save(&error)) << error;
    QImage saved(QString::fromStdString(path.string()));
    EXPECT_EQ(saved.size(), QSize(1200, 800)) << "not the shown size";
    EXPECT_TRUE(near(saved.pixelColor(600, 400), QColor(20, 40, 230)));
    EXPECT_TRUE(near(saved.pixelColor(600, 300), Qt::white));
    EXPECT_TRUE(near(markup.picture().pixelColor(75, 50), QColor(20, 40, 230)))
        << "the shown picture has the stroke in it";
}

// The pane opens at once with the video's first frame and its controls; the player (whose start
// takes a moment) comes on the next turn.
TEST_F(PreviewerTest, AVideoOpensAtOnceShowingItsFirstFrame) {
    auto path = makeVideo(folder / "clip.mp4", 2);
    host.show<Presenter>(preview::PreviewRequest{.path = path, .title = "Clip"});
    auto* video = findWidget<preview::VideoView>(host);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->hasPlayer());
    EXPECT_NEAR(video->duration(), 2.0, 0.05);
    EXPECT_GT(colouredPoints(pictureOf(video)), 50)
        << "the test pattern's first frame, not a black pane";
    host.pump();
    EXPECT_NE(findWidget<preview::VideoView>(host), nullptr);
}

// A click on the video's bar (not only a drag of its knob) takes the knob and the video to the
// time under the pointer, and "Start Here" takes the time the bar shows.
TEST_F(PreviewerTest, AClickOnTheBarTakesTheVideoThereAndStartHereTakesThatTime) {
    ASSERT_NO_FATAL_FAILURE(openVideo(makeVideo(folder / "clip.mp4", 8)));
    QSlider* bar = this->bar();
    ASSERT_NE(bar, nullptr);
    auto knobCentre = [bar] {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        return bar->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar)
            .center()
            .x();
    };
    // Forward and back, far from the knob and just beside it.
    for (double along : {0.8, 0.3, 0.95, 0.5}) {
        SCOPED_TRACE(along);
        clickBar(along);
        EXPECT_NEAR(knobCentre(), bar->width() * along, 2) << "the knob is under the pointer";
        EXPECT_NEAR(video->position(), bar->value() / 10.0, 1e-9);
        EXPECT_NEAR(video->position(), along * 8, 0.8);
    }
    ASSERT_NO_FATAL_FAILURE(clickButton("Start Here"));
    EXPECT_GT(video->trimStart(), 3.0);
    EXPECT_NEAR(video->trimStart(), video->position(), 1e-9);
}

// Paused, the pane shows the frame at the bar's position as a picture, not a black pane: a click
// on the bar moves the test pattern's counter on while the video stays paused.
TEST_F(PreviewerTest, APausedVideoShowsTheFrameWhereTheBarWasClicked) {
    ASSERT_NO_FATAL_FAILURE(openVideoWithPlayer(makeVideo(folder / "clip.mp4", 4)));
    const QImage first = pictureOf(video);
    ASSERT_NE(bar(), nullptr);
    QPointF at(bar()->width() * 0.9, bar()->height() / 2.0);
    send(bar(), QEvent::MouseButtonPress, at);
    send(bar(), QEvent::MouseButtonRelease, at);
    ASSERT_GT(video->position(), 0.5);
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        QImage now = pictureOf(video);
        return now != first && colouredPoints(now) > 50;
    })) << "the frame at the new position shows";
    EXPECT_FALSE(video->isPlaying());
}

// A video played to its end has stopped; a click on the bar then shows the frame there, as it
// does while paused.
TEST_F(PreviewerTest, AfterTheEndAClickOnTheBarShowsTheFrameThere) {
    ASSERT_NO_FATAL_FAILURE(
        openVideoWithPlayer(makeTwoColourVideo(folder / "clip.mp4", "red", 1, "blue", 1)));
    ASSERT_NO_FATAL_FAILURE(clickPlay());
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return !video->isPlaying() && video->position() > 1.5 &&
               near(middleOf(video), QColor(0, 0, 255));
    })) << "played to its blue end";
    ASSERT_NO_FATAL_FAILURE(clickBar(0.2));
    ASSERT_LT(video->position(), 0.9);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return near(middleOf(video), QColor(255, 0, 0)); }))
        << "the red frame where the bar was clicked";
    EXPECT_EQ(play->text(), "Play");
}

// No sound server answers on a test machine: a click on Play plays the picture (with or without a
// sound track in the file), the time runs and the button offers Pause, and nothing is said.
TEST_F(PreviewerTest, AVideoPlaysItsPictureWhereNoSoundServerAnswers) {
    // Without the stand-in for silent output: only the machine says there is no sound device.
    struct Unset {
        const char* name = "TALLOWMARK_AUDIO_OUTPUT";
        std::optional<std::string> kept;
        Unset() {
            if (const char* value = std::getenv(name))
                kept = value;
            unsetenv(name);
        }
        ~Unset() {
            if (kept)
                setenv(name, kept->c_str(), 1);
        }
    } unset;
    struct Case {
        const char* name;
        fs::path file;
    } cases[] = {{"with a sound track", makeVideo(folder / "sound.mp4", 3)},
                 {"without one", testsupport::makeVideo(folder / "mute.mp4", 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openVideoWithPlayer(c.file));
        EXPECT_EQ(video->playsSound(), !QMediaDevices::audioOutputs().isEmpty())
            << "a sound output only where a sound device is listed";
        const QImage first = pictureOf(video);
        ASSERT_NO_FATAL_FAILURE(clickPlay());
        EXPECT_EQ(play->text(), "Pause");
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            return video->position() > 1.0 && pictureOf(video) != first;
        })) << "the time and the picture move on; at "
            << video->position();
        EXPECT_EQ(ui::shownNotice(host.host()), "");
    }
}

// The player as the pane has it now.
QMediaPlayer* playerOf(preview::VideoView* video) {
    QMediaPlayer* found = nullptr;
    for (auto* player : video->findChildren<QMediaPlayer*>())
        if (player->videoSink())
            found = player;  // a failed one, let go, has none
    return found;
}

// Injects what GStreamer reports when the pipeline stops: a player kept waiting by the main thread
// at its first frame, or a sound server that is there but takes no sound.
void failPlayerOf(preview::VideoView* video) {
    QMediaPlayer* player = playerOf(video);
    ASSERT_NE(player, nullptr);
    emit player->errorOccurred(QMediaPlayer::ResourceError, "Internal data stream error.");
}

// A player that fails while it plays is replaced: the video goes on from where it was, with its
// sound; when that one fails too, without sound; and nothing is said.
TEST_F(PreviewerTest, AFailedPlayerIsReplacedAndTheVideoGoesOnWithoutSoundAtLast) {
    preview::VideoView::setSoundForTests(true);
    ASSERT_NO_FATAL_FAILURE(openVideoWithPlayer(makeVideo(folder / "clip.mp4", 6)));
    ASSERT_NO_FATAL_FAILURE(clickPlay());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return video->position() > 0.3; }));
    for (bool soundAfter : {true, false}) {
        SCOPED_TRACE(soundAfter ? "the first failure" : "the second failure");
        const double failedAt = video->position();
        failPlayerOf(video);
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            return video->isPlaying() && video->position() > failedAt + 0.3;
        })) << "at "
            << video->position();
        EXPECT_EQ(video->playsSound(), soundAfter);
        EXPECT_EQ(play->text(), "Pause");
        EXPECT_EQ(ui::shownNotice(host.host()), "");
    }
}

// A video whose players keep failing, also without sound, cannot play here: the notice band says
// so, Play is offered again, and a click on it says so again rather than showing Pause over a
// still picture.
TEST_F(PreviewerTest, AVideoThatCannotPlaySaysSoInTheNoticeBand) {
    preview::VideoView::setSoundForTests(false);
    ASSERT_NO_FATAL_FAILURE(openVideoWithPlayer(makeVideo(folder / "clip.mp4", 4)));
    ASSERT_NO_FATAL_FAILURE(clickPlay());
    const std::string notice = "This video cannot be played: Internal data stream error.";
    for (int failure = 1; failure <= 3; ++failure) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(ui::shownNotice(host.host()), "") << "not yet said";
        failPlayerOf(video);
        host.pump();
    }
    EXPECT_EQ(ui::shownNotice(host.host()), notice);
    EXPECT_EQ(play->text(), "Play");
    EXPECT_FALSE(video->isPlaying());
    ui::showNotice("");
    click(play);
    EXPECT_EQ(ui::shownNotice(host.host()), notice);
    EXPECT_EQ(play->text(), "Play");
    EXPECT_FALSE(video->isPlaying());
}

// After a trim the pane shows the trimmed video's first frame, also while no frame has come from
// the player (none is let through here: the Qt events that carry them are never run).
TEST_F(PreviewerTest, ATrimmedVideoShowsItsNewFirstFrame) {
    ASSERT_NO_FATAL_FAILURE(
        openVideo(makeTwoColourVideo(folder / "clip.mp4", "red", 0.4, "blue", 3.6)));
    EXPECT_TRUE(near(middleOf(video), QColor(255, 0, 0))) << "the red first frame";
    ASSERT_NO_FATAL_FAILURE(clickBar(0.75));
    ASSERT_GT(video->position(), 0.9);
    ASSERT_NO_FATAL_FAILURE(clickButton("Start Here"));
    QPushButton* trim = buttonOf(video, "Trim");
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isEnabled());
    click(trim);
    ASSERT_NO_FATAL_FAILURE(waitForTheTrim());
    ASSERT_LT(video->duration(), 3.2) << "the video was trimmed";
    EXPECT_TRUE(near(middleOf(video), QColor(0, 0, 255)))
        << "the blue first frame of what was kept, not the red one of the old file";
}

TEST_F(PreviewerTest, ATextFileShowsItsText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"notes.txt", "first line\nsecond — line\n", "first line\nsecond — line\n"},
        {"wide.txt", std::string("\xff\xfeh\0i\0", 6), "hi"},
        {"broken.txt", "ok \xff end", "ok \xef\xbf\xbd end"},
    };
    for (const auto& c : cases) {
        auto path = folder / c.name;
        writeBytes(path, c.bytes);
        open(path);
        EXPECT_EQ(host.textOf(byId("preview.text")), c.shown) << c.name;
    }
}

TEST_F(PreviewerTest, AnyOtherFileShowsItsNameSizeAndKind) {
    auto path = folder / "4b0c6a2e-9f1d-4c57-8a8e-1f2d3c4b5a69.zip";
    writeBytes(path, std::string("PK\x03\x04", 4) + std::string(2044, '\0'));
    open(path);
    EXPECT_EQ(host.textOf(byId("preview.name")), "My memo.zip")
        << "the name the user gave, not the stored one";
    EXPECT_TRUE(host.exists(byText("2.0 KB")));
    std::string kind = QMimeDatabase().mimeTypeForName("application/zip").comment().toStdString();
    ASSERT_FALSE(kind.empty());
    EXPECT_TRUE(host.exists(byText(kind))) << kind;
}

TEST_F(PreviewerTest, AHostilePathIsRefusedAndNothingIsOpened) {
    auto outside = makePicture(folder / "outside.png", 30, 30);
    fs::create_directories(folder / "memo");
    fs::create_symlink(outside, folder / "memo" / "photo.png");
    std::string before = bytesOf(outside);
    for (const fs::path& path : {folder / "memo" / "photo.png",
                                 folder / "memo" / ".." / "outside.png", fs::path("outside.png")}) {
        auto& presenter = open(path);
        EXPECT_TRUE(host.exists(byId("preview.refused"))) << path;
        EXPECT_FALSE(presenter.previewer()->facts()) << path;
        EXPECT_EQ(findWidget<preview::PictureView>(host), nullptr);
        EXPECT_FALSE(host.exists(byId("preview.save")));
    }
    EXPECT_EQ(bytesOf(outside), before);
}

}  // namespace
