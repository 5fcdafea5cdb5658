/*
 * Tests the picture preview as it is opened from a memo. Presenter shows the preview full screen
 * when its text is tapped, and passes its shown binding so Done can close it. SetUp writes a white
 * 120 × 80 PNG and watches ImageFreshNotification, keeping a copy of each MemoItem posted under
 * "memoItem". drawAndSave switches on the pen, draws one horizontal stroke on the picture view by
 * sending mouse events straight to it, and taps save. Tests then check the title, closing, and
 * that one saved edit is announced exactly once with the memo.
 */
#include "Tallowmark/bridges/QuickLookController.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/preview/Markup.hpp"
#include "platform/preview/PictureCanvas.hpp"
#include "platform/preview/Previewer.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::MemoItem;
using tallowmark::QuickLookController;

// A bubble-like presenter: a tap opens its file full screen.
class Presenter : public ui::View {
  public:
    Presenter(fs::path file, MemoItem memo) : file_(std::move(file)), memo_(std::move(memo)) {}
    ui::Element body() override {
        return ui::Text("bubble")
            .onTapGesture([this] { shown = true; })
            .fullScreenCover(shown.binding(), [this] {
                // The empty callback does nothing. Done closes the cover only by setting shown
                // through the binding.
                return QuickLookController{file_, memo_.text, [] {}, memo_, shown.binding()}.body();
            });
    }
    ui::State<bool> shown{false};

  private:
    fs::path file_;
    MemoItem memo_;
};

class QuickLookControllerTest : public testsupport::ScratchFolder {
  protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::white);
        file = folder / "photo.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
        memo.text = "Beach walk";
        observers.observe(tallowmark::NotificationName::ImageFreshNotification,
                          [this](const foundation::Notification& n) {
                              // Notifications without a MemoItem under "memoItem" are ignored.
                              if (auto* posted = n.info<MemoItem>("memoItem"))
                                  announced.push_back(*posted);
                          });
    }

    void drawAndSave() {
        ASSERT_TRUE(host.tap(ui::byId("preview.pen")));
        QWidget* canvas = nullptr;
        // Keeps the last picture view found if there are several.
        for (QWidget* widget : host.host().surface()->findChildren<QWidget*>())
            if (dynamic_cast<preview::PictureView*>(widget))
                canvas = widget;
        ASSERT_NE(canvas, nullptr);
        // An 80-pixel stroke to the right, starting a third of the way across the middle of the
        // canvas.
        QPointF from(canvas->width() / 3.0, canvas->height() / 2.0), to = from + QPointF(80, 0);
        for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, from},
                                std::pair{QEvent::MouseMove, (from + to) / 2},
                                std::pair{QEvent::MouseButtonRelease, to}}) {
            QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              {});
            QApplication::sendEvent(canvas, &event);
        }
        // The stroke is handled before save is tapped.
        host.pump();
        ASSERT_TRUE(host.tap(ui::byId("preview.save")));
    }

    ui::TestHost host;
    foundation::Observers observers;
    fs::path file;
    MemoItem memo;
    std::vector<MemoItem> announced;
};

TEST_F(QuickLookControllerTest, ShowsTheMemoTextAsTitleAndDoneClosesIt) {
    auto& presenter = host.show<Presenter>(file, memo);
    ASSERT_TRUE(host.tap(ui::byText("bubble")));
    EXPECT_TRUE(host.exists(ui::byText("Beach walk")));
    ASSERT_TRUE(host.tap(ui::byId("preview.done")));
    // Done sets the presenter's state back to false, which removes the cover.
    EXPECT_FALSE(*presenter.shown);
    EXPECT_FALSE(host.exists(ui::byId("preview.done")));
    // Opening and closing without drawing posts no notification.
    EXPECT_TRUE(announced.empty()) << "nothing was edited";
}

TEST_F(QuickLookControllerTest, ASavedEditIsAnnouncedOnceWithTheMemo) {
    host.show<Presenter>(file, memo);
    ASSERT_TRUE(host.tap(ui::byText("bubble")));
    drawAndSave();
    ASSERT_EQ(announced.size(), 1u);
    // The announced memo is the one handed to the preview, with its text kept.
    EXPECT_EQ(announced[0].id, memo.id);
    EXPECT_EQ(announced[0].text, "Beach walk");
}

TEST_F(QuickLookControllerTest, AMemoWithoutTextGivesAnEmptyTitle) {
    memo.text = "";
    host.show<Presenter>(file, memo);
    ASSERT_TRUE(host.tap(ui::byText("bubble")));
    EXPECT_TRUE(host.exists(ui::byId("preview.done")));
    // An empty memo text still shows the preview, and no earlier title is left.
    EXPECT_FALSE(host.exists(ui::byText("Beach walk")));
}

}  // namespace
