/*
 * The reminder editor: a header with Cancel and Done above three cards for the title, the repeat
 * choice and the date. The body reads the window's size and builds each card at that width, and
 * the cards edit the title, repeat index and date held in the view's states. Done packs those
 * states into a draft for ReminderSchedule::save. The outcome goes to the inputs' saved callback,
 * and then to an alert, a close, or both. Cancel and a successful save both close through the
 * inputs' dismiss action, animated.
 */
#include "Tallowmark/composer/AddRemindView.hpp"

#include <algorithm>
#include <cmath>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/controls/Picker.hpp"
#include "platform/ui/controls/TextEditor.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// Cancel and Done stand as far from the window's edges as a navigation bar's buttons do.
const double kRemindBarInset = 16;

ui::Font pingFang(double size) {
    return ui::Font::custom("PingFang SC", size);
}

ui::Element card(ui::Element content, const char* colour, double width,
                 std::optional<double> height) {
    return content.frame(width, height)
        .background(ui::Fill(ui::Color::named(colour)))
        .clipShape(ui::RoundedRectangle(10));
}

}  // namespace

// earliest_ is the earlier of now and the given date, so a reminder already past stays inside the
// picker's range: now 10:00 and a date of 9:00 give a minimum of 9:00. text2_ keeps the memo's
// fileName, which the draft carries as its second field.
AddRemindView::AddRemindView(Inputs inputs, MemoItem memoItem, foundation::Date chooseDate)
    : ViewWith(std::move(inputs)),
      text_(memoItem.text),
      text2_(memoItem.fileName),
      chooseDate_(chooseDate.unixTime()),
      repeatIndex_(ReminderSchedule::repeatIndexOf(memoItem.remindRepeate)),
      memoItem_(std::move(memoItem)),
      earliest_(std::min(foundation::Date::now().unixTime(), chooseDate.unixTime())) {
    // The picker starts at the reminder's own date; a new reminder's memo was made just now.
    chooseDate_ = memoItem_.remindDate.unixTime();
}

ui::Element AddRemindView::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        double w = proxy.width();
        Element cards = VStack({titleCard(w), Spacer(5), repeatCard(w), Spacer(5), dateCard(w)});
        Element content =
            VStack({header().padding(Edge::top, 5),
                    ScrollView(cards, ScrollOptions{.showsIndicators = false}), Spacer(30)});
        // The background fills past the safe area, while the content keeps exactly the size the
        // reader measured.
        return ZStack({Fill(Color::named("Color_282830")).ignoresSafeArea(),
                       content.frame(w, proxy.height())});
    });
}

ui::Element AddRemindView::header() {
    using namespace ui;
    // Both buttons get the same 60 by 30 frame, so the two spacers leave the title in the middle.
    auto label = [](const char* key) {
        return Text(foundation::localized(key)).font(pingFang(17)).frame(60, 30);
    };
    return HStack({cancelAction(Button(label("Cancel"), [this] { cancel(); })
                                    .accessibilityIdentifier("remind.cancel")),
                   Spacer(),
                   // Ahead of the spacers, which would otherwise each take a third and wrap it.
                   Text(foundation::localized("Reminder"))
                       .font(pingFang(17))
                       .foregroundColor(Color::named("Color_Black_White"))
                       .layoutPriority(1),
                   Spacer(),
                   Button(label("Done"), [this] { saveReminder(); })
                       .accessibilityIdentifier("remind.done")})
        .padding(ui::horizontalEdges, kRemindBarInset);
}

ui::Element AddRemindView::titleCard(double width) {
    using namespace ui;
    TextEditorOptions field;
    field.text = text_.binding();
    field.focused = focused_.binding();
    field.placeholder = foundation::localized("Title");
    field.font = pingFang(17);
    field.background = Color::named("Main-BG");
    field.scrollEnabled = false;
    // One line: the return key ends editing and closes the keyboard.
    field.onUserEdit = [this](const std::string& typed) {
        // Typing without a return leaves the bound text as the editor set it. A return anywhere
        // strips every newline, so "Buy milk\n" becomes "Buy milk", and clearing focus closes the
        // keyboard.
        if (typed.find('\n') == std::string::npos)
            return;
        std::string line = typed;
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        text_ = line;
        focused_ = false;
    };
    // The editor is 60 points narrower than the window and its card 30, leaving 15 points on each
    // side inside the card. abs keeps the frame from going negative in a window narrower than 60.
    Element input = TextEditor(std::move(field))
                        .frame(std::abs(width - 60), 30)
                        .accessibilityIdentifier("remind.title");
    return card(VStack({Spacer(5), input, Spacer(5)}), "Color_White_Black", std::abs(width - 30),
                40);
}

ui::Element AddRemindView::repeatCard(double width) {
    using namespace ui;
    std::vector<MenuItem> items;
    // The menu lists the repeat choices from index 5 down to 0. Each action stores its own index,
    // and the label shows that index's name.
    for (std::int64_t index : {5, 4, 3, 2, 1, 0}) {
        items.push_back({.title = foundation::localized(ReminderSchedule::repeatDate[index]),
                         .action = [this, index] { repeatIndex_ = index; }});
    }
    Element label = HStack({Image::system("repeat"),
                            Text(ReminderSchedule::repeatName(*repeatIndex_)).font(pingFang(17))})
                        .frame(width, std::nullopt);
    return card(Menu(label, std::move(items)).accessibilityIdentifier("remind.repeat"),
                "ButtonColor", std::abs(width - 30), 40);
}

ui::Element AddRemindView::dateCard(double width) {
    using namespace ui;
    Element picker = DatePicker({.date = chooseDate_.binding(),
                                 .showsDate = true,
                                 .showsTime = true,
                                 .minimum = earliest_})
                         .accessibilityIdentifier("remind.date");
    // The text wraps downward instead of truncating, growing as tall as the formatted date needs.
    Element text = Text(ReminderSchedule::reminderDateText(chooseDate()))
                       .font(pingFang(15))
                       .padding(horizontalEdges, 5)
                       .fixedSize(false, true)
                       .accessibilityIdentifier("remind.dateText");
    return card(VStack({Spacer(5), text, picker, Spacer(5)}), "Color_White_Black",
                std::abs(width - 30), std::nullopt);
}

// The editor closes once the reminder is saved; what could not be saved stays in it, with an
// alert saying why. A time that has passed is saved and said.
void AddRemindView::saveReminder() {
    const Inputs& in = inputs();
    // The title is the only field checked before saving. The repeat index and date go to
    // ReminderSchedule as they are.
    ReminderSchedule::Draft draft{*text_, *text2_, chooseDate(), *repeatIndex_};
    // An empty title, or no store to save into, closes the editor with nothing saved and no alert.
    if (draft.title.empty() || !in.memoList) {
        close();
        return;
    }
    ReminderSchedule::save(draft, memoItem_, *in.memoList, ReminderSchedule::notificationCenter(),
                           [this, alive = alive()](ReminderSchedule::Outcome outcome) {
                               if (!alive.expired())
                                   answerSaving(outcome);
                           });
}

void AddRemindView::answerSaving(ReminderSchedule::Outcome outcome) {
    using Outcome = ReminderSchedule::Outcome;
    // The saved callback hears every outcome, failures included, before any alert is shown.
    if (inputs().saved)
        inputs().saved(outcome);
    // On failure the editor stays open with its title. Only a refusal by the store gets the memo
    // message; every other failure says reminders cannot be set here.
    if (!ReminderSchedule::saved(outcome)) {
        ui::presentAlert({foundation::localized("The reminder could not be saved"),
                          foundation::localized(outcome == Outcome::refusedByStore
                                                    ? "Its memo could not be stored."
                                                    : "No reminder can be set on this desktop.")});
        return;
    }
    if (outcome == Outcome::addedTimePassed || outcome == Outcome::updatedTimePassed)
        ui::presentAlert({foundation::localized("This time has passed"),
                          foundation::localized("The reminder is saved, but it will not ring.")});
    // The title is cleared before dismissing, so the closing editor no longer shows it.
    text_ = "";
    close();
}

void AddRemindView::close() {
    ui::withAnimation(ui::Animation::easeIn(0.35), [&] {
        if (inputs().dismiss)
            inputs().dismiss();
    });
}

void AddRemindView::cancel() {
    close();
}

}  // namespace tallowmark
