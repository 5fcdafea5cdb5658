// Every screen, sheet, menu and panel of the conversation, at the narrowest, the phone's and the
// widest window, in light and in dark: no label of one word breaks over lines, no label is cut
// off with "…" (only the share sheet's description of a long item and the playback panel's name
// may be), no hosted label or button is narrower than its text, and every text stands out from
// what it is drawn on by at least 4.5 : 1. TALLOWMARK_SWEEP_SHOTS=<folder> keeps a picture of
// each screen to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include <QImage>
#include <QWidget>

#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/testing/LabelSweep.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

namespace kind = tallowmark::kind;

class LooksSweep;

struct Screen {
    const char* name;
    // Opens the screen from the conversation as a user would; false when it did not open.
    std::function<bool(LooksSweep&)> open;
};

class LooksSweep : public apptest::ConversationFixture {
  public:
    using ConversationFixture::host;
    using ConversationFixture::screen;
    tallowmark::MemoItem voice;

    bool tap(const std::string& id) { return host->tap(ui::byId(id)); }
    bool swipeFirstRow() {
        const auto& first = screen->memoList().itemsTemp.front();
        auto row = host->frame(ui::byId("row." + first.id.uuidString()));
        if (!row)
            return false;
        QPointF from(row->right() - 60, row->bottom() - 20);
        host->dragAt(from, from - QPointF(140, 0));
        host->finishAnimations();
        host->pump();
        return host->exists(ui::byPicture("Left_Share"));
    }
    bool swipeFirstRowAndTap(const char* picture) {
        return swipeFirstRow() && host->tap(ui::byPicture(picture));
    }
    // Whether `id` is on screen once what opens has settled.
    bool shows(const std::string& id) {
        host->finishAnimations();
        host->pump();
        return host->exists(ui::byId(id));
    }
    // The stored reminder's editor, opened from its bubble.
    bool openReminder() {
        if (!host->tap(ui::byText("Water the plants")))
            return false;
        host->finishAnimations();
        host->pump();
        return host->exists(ui::byId("remind.done"));
    }
    bool openMorePanel() {
        return host->exists(ui::byId("composer.More_Rec")) ||
               (tap("composer.more") && shows("composer.More_Rec"));
    }

  protected:
    void SetUp() override {
        ConversationFixture::SetUp();
        // The editors and the previewer the program opens, as the program connects them.
        tallowmark::connectScreens();
        setenv("TALLOWMARK_AUDIO_OUTPUT", "null", 1);
        voice = memo(kind::voice, "Voice memo recorded on the train", 2);
        voice.fileName = (dataHome / "tallowmark/Documents/AudioFiles/gone.mp3").string();
        auto todo = memo(kind::todoList, "Groceries", 3);
        todo.todoList = {tallowmark::TodoItem{foundation::Uuid::make(), "", false, "Milk"},
                         tallowmark::TodoItem{foundation::Uuid::make(), "", true, "Bread"}};
        auto reminder = memo(kind::reminder, "Water the plants", 4);
        auto file = memo(kind::file, "Quarterly report", 5);
        file.fileName = "report.pdf";
        auto place = memo(kind::location, "Lunch by the river", 6);
        place.address = "Quai de la Tournelle, Paris";
        store({memo(kind::text, "Call the plumber about the kitchen tap tomorrow"), voice, todo,
               reminder, file, place});
    }
    void TearDown() override {
        ui::setAppearance(ui::Appearance::light);
        unsetenv("TALLOWMARK_AUDIO_OUTPUT");
        tallowmark::AddMemo::editors() = {};
        tallowmark::setPreviewMaker(nullptr);
        ConversationFixture::TearDown();
    }

    void showAt(double width) {
        // Each screen starts with nothing loaded for playing, as a fresh program does.
        tallowmark::AudioHelper::shared().releaseSoundPlay();
        host = std::make_unique<ui::TestHost>(QSizeF(width, ui::windowHeight));
        screen = &host->show<tallowmark::Main>();
        host->host().makeForeground();
        host->pump();
    }

    // Each screen at each width and appearance, with what `check` finds there.
    void sweep(const std::function<std::vector<ui::LabelFinding>(const ui::TestHost&)>& check);
};

const Screen kScreens[] = {
    {"conversation", [](LooksSweep&) { return true; }},
    {"settings", [](LooksSweep& s) { return s.tap("nav.settings"); }},
    {"settings page",
     [](LooksSweep& s) { return s.tap("nav.settings") && s.tap("settings.terms"); }},
    {"settings share link",
     [](LooksSweep& s) { return s.tap("nav.settings") && s.tap("settings.row0"); }},
    {"selection", [](LooksSweep& s) { return s.tap("nav.edit"); }},
    {"search panel", [](LooksSweep& s) { return s.host->focus(ui::byId("search.field")); }},
    {"search tags",
     [](LooksSweep& s) { return s.host->focus(ui::byId("search.field")) && s.tap("search.tag"); }},
    {"more panel", [](LooksSweep& s) { return s.openMorePanel(); }},
    {"file menu", [](LooksSweep& s) { return s.openMorePanel() && s.tap("composer.More_File"); }},
    {"document chooser",
     [](LooksSweep& s) {
         return s.openMorePanel() && s.tap("composer.More_File") &&
                s.host->tap(ui::byText("Choose Document"));
     }},
    {"camera",
     [](LooksSweep& s) {
         return s.openMorePanel() && s.tap("composer.More_File") &&
                s.host->tap(ui::byText("Take Photo or Video"));
     }},
    {"to-do editor",
     [](LooksSweep& s) {
         return s.openMorePanel() && s.tap("composer.More_Todo") && s.shows("todo.done");
     }},
    {"reminder editor", [](LooksSweep& s) { return s.openReminder(); }},
    {"reminder repeat menu",
     [](LooksSweep& s) { return s.openReminder() && s.tap("remind.repeat"); }},
    {"location remark",
     [](LooksSweep& s) {
         return s.openMorePanel() && s.tap("composer.More_Location") && s.host->alertShown();
     }},
    {"playback panel",
     [](LooksSweep& s) {
         return s.tap("voice.name." + s.voice.id.uuidString()) && s.shows("playback.panel");
     }},
    {"row actions", [](LooksSweep& s) { return s.swipeFirstRow(); }},
    {"tag picker", [](LooksSweep& s) { return s.swipeFirstRowAndTap("Left_Tag"); }},
    {"delete alert", [](LooksSweep& s) { return s.swipeFirstRowAndTap("Left_Delete"); }},
    {"share sheet", [](LooksSweep& s) { return s.swipeFirstRowAndTap("Left_Share"); }},
};

std::string report(const std::vector<ui::LabelFinding>& findings) {
    std::ostringstream out;
    for (const auto& f : findings)
        out << "\n  \"" << f.text << "\": " << f.problem << " at " << f.frame.x() << ","
            << f.frame.y() << " " << f.frame.width() << "x" << f.frame.height();
    return out.str();
}

void LooksSweep::sweep(
    const std::function<std::vector<ui::LabelFinding>(const ui::TestHost&)>& check) {
    const char* shots = std::getenv("TALLOWMARK_SWEEP_SHOTS");
    for (ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppearance(appearance);
        const char* look = appearance == ui::Appearance::dark ? "dark" : "light";
        for (double width : {320.0, 390.0, 600.0}) {
            for (const Screen& shown : kScreens) {
                SCOPED_TRACE(std::string(shown.name) + ", " + look + ", " +
                             std::to_string(int(width)) + " points wide");
                showAt(width);
                if (!shown.open(*this)) {
                    ADD_FAILURE() << "the screen did not open";
                    host.reset();
                    continue;
                }
                host->finishAnimations();
                host->pump();
                if (shots)
                    host->saveSnapshot(std::string(shots) + "/" + shown.name + "-" + look + "-" +
                                       std::to_string(int(width)) + ".png");
                auto findings = check(*host);
                EXPECT_TRUE(findings.empty()) << report(findings);
                host.reset();
            }
        }
    }
}

// The share sheet's description of a long item, and a voice memo's name in the playback
// panel: one line beside its time in a panel of 56 points, the name the user gave may be of
// any length.
bool onlyTheShareSheetAndPlaybackNameElide(const std::string&,
                                           const std::vector<std::string>& ids) {
    for (const char* mayElide : {"share.item", "playback.name"})
        if (std::find(ids.begin(), ids.end(), mayElide) != ids.end())
            return true;
    return false;
}

TEST_F(LooksSweep, NoLabelOfOneWordWrapsAndNoneIsCutShort) {
    sweep([](const ui::TestHost& shown) {
        return ui::wrappedOrCutLabels(shown, {.mayElide = onlyTheShareSheetAndPlaybackNameElide});
    });
}

TEST_F(LooksSweep, EveryTextStandsOutFromWhatItIsDrawnOn) {
    sweep([](const ui::TestHost& shown) { return ui::lowContrastTexts(shown); });
}

// Pictures that say what a control does stand out by 3 : 1 from what they are drawn on, in both
// appearances: the send arrow and the search field's magnifier.
TEST_F(LooksSweep, ControlGlyphsStandOutInBothAppearances) {
    for (ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppearance(appearance);
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        showAt(390);
        ASSERT_TRUE(host->type(ui::byId("composer.editor"), "Bring the umbrella"));
        host->finishAnimations();
        host->pump();
        auto send = host->frame(ui::byId("composer.send"));
        ASSERT_TRUE(send);
        EXPECT_GE(ui::drawnContrast(*host, *send), 3.0) << "the send arrow";
        auto field = host->frame(ui::byId("search.field"));
        ASSERT_TRUE(field);
        // The magnifier at the field's leading edge, before the placeholder.
        QRectF glass(field->left() + 4, field->center().y() - 10, 24, 20);
        EXPECT_GE(ui::drawnContrast(*host, glass), 3.0) << "the magnifier";
        host.reset();
    }
}

// In dark, the fields of hosted Qt widgets are dark boxes with light text, not white ones: the
// location remark's field and the reminder's date field.
TEST_F(LooksSweep, HostedFieldsAreDarkInDark) {
    ui::setAppearance(ui::Appearance::dark);
    struct Field {
        const char* screen;
        const char* className;
    };
    for (Field field :
         {Field{"location remark", "QLineEdit"}, Field{"reminder editor", "QDateTimeEdit"}}) {
        SCOPED_TRACE(field.screen);
        showAt(390);
        auto shown = std::find_if(std::begin(kScreens), std::end(kScreens), [&](const Screen& s) {
            return s.name == std::string(field.screen);
        });
        ASSERT_TRUE(shown->open(*this));
        host->finishAnimations();
        host->pump();
        QWidget* surface = host->host().surface();
        QWidget* box = nullptr;
        for (QWidget* widget : surface->findChildren<QWidget*>())
            if (widget->inherits(field.className) && widget->isVisibleTo(surface))
                box = widget;
        ASSERT_NE(box, nullptr);
        QImage shot = host->snapshot();
        QPoint inside = box->mapTo(surface, QPoint(box->width() - 30, box->height() / 2));
        EXPECT_LT(shot.pixelColor(inside).lightness(), 100) << "the field's box";
        EXPECT_GT(box->palette().color(QPalette::Text).lightness(), 200) << "the field's text";
        host.reset();
    }
}

}  // namespace
