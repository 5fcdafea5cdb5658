/*
 * Builds the three text-picker styles from buttons, stacks and shapes; each style writes the
 * tapped index into the selection binding. Picker falls back to segmented for any other style. The
 * date picker hosts a QDateTimeEdit and copies the options into it on each update. A flag keeps
 * those copies from being echoed back, while the user's edits are written as seconds since the
 * epoch.
 */
#include "platform/ui/controls/Picker.hpp"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/hosted/HostedNode.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace ui {

namespace {

const Color selectedFill = Color::rgb(255, 255, 255);
const Color trackFill = Color::rgb(118, 118, 128, 0.12);

// The options share the width equally (maxWidth infinity in a zero-spacing HStack). Only the
// chosen one is semibold and sits on a white rounded plate with a shadow. A selection outside the
// range highlights nothing.
Element segmented(Binding<int> selection, const std::vector<std::string>& options) {
    int chosen = selection.get();
    std::vector<Element> segments;
    for (int i = 0; i < int(options.size()); ++i) {
        Element label =
            Text(options[i])
                .font(Font::system(13, i == chosen ? Weight::semibold : Weight::regular))
                .foregroundColor(Color::label())
                .lineLimit(1)
                .frame(FrameLimits{.maxWidth = infinity})
                .frame(std::nullopt, 28);
        if (i == chosen)
            label = label.background(RoundedRectangle(7, CornerStyle::continuous)
                                         .fill(selectedFill)
                                         .shadow(Color::rgb(0, 0, 0, 0.12), 3, 0, 1));
        segments.push_back(Button(label, [selection, i] { selection.set(i); }));
    }
    return HStack({.spacing = 0}, segments)
        .padding(2)
        .background(RoundedRectangle(9, CornerStyle::continuous).fill(trackFill));
}

Element wheel(Binding<int> selection, const std::vector<std::string>& options) {
    // The index is clamped into range, so an out-of-range selection shows the nearest end. An
    // empty option list gives 0.
    int chosen = std::clamp(selection.get(), 0, std::max(0, int(options.size()) - 1));
    const int around = 2;
    std::vector<Element> rows;
    // Five rows are built, two on each side of the chosen one. Positions before the first or after
    // the last option become empty labels that take no taps, so the chosen row stays in the
    // middle. Opacity falls by 0.3 per row away: 0.7 next to the chosen row, 0.4 two rows away.
    for (int i = chosen - around; i <= chosen + around; ++i) {
        bool real = i >= 0 && i < int(options.size());
        int distance = std::abs(i - chosen);
        Element label =
            Text(real ? options[i] : std::string())
                .font(Font::system(distance == 0 ? 21 : 19))
                .foregroundColor(distance == 0 ? Color::label() : Color::secondaryLabel())
                .opacity(distance == 0 ? 1.0 : 1.0 - 0.3 * distance)
                .lineLimit(1)
                .frame(FrameLimits{.maxWidth = infinity})
                .frame(std::nullopt, wheelRowHeight);
        rows.push_back(real ? Button(label, [selection, i] { selection.set(i); }) : label);
    }
    int count = int(options.size());
    return VStack({.spacing = 0}, rows)
        .background(RoundedRectangle(8, CornerStyle::continuous)
                        .fill(trackFill)
                        .frame(std::nullopt, wheelRowHeight))
        .contentShape(Rectangle())
        .gesture(DragGesture{
            .minimumDistance = 5,
            .onEnded =
                [selection, count](const DragValue& value) {
                    // A drag turns the wheel by whole rows, and an upward drag moves to later
                    // options. Dragging up 50 points gives 50 / 32 ≈ 1.56, which rounds to 2
                    // steps. The result is clamped to the options and written only when it
                    // changes.
                    int steps = int(std::lround(-value.translation.height() / wheelRowHeight));
                    int next = std::clamp(selection.get() + steps, 0, std::max(0, count - 1));
                    if (next != selection.get())
                        selection.set(next);
                }})
        .clipped();
}

Element list(Binding<int> selection, const std::vector<std::string>& options) {
    int chosen = selection.get();
    std::vector<Element> rows;
    for (int i = 0; i < int(options.size()); ++i) {
        // A divider inset 16 points from the leading edge goes between rows, not before the first
        // one.
        if (i)
            rows.push_back(Divider().padding(Edge::leading, 16));
        Element line =
            HStack({Text(options[i]).foregroundColor(Color::label()), Spacer(),
                    when(i == chosen,
                         [] { return Text("✓").foregroundColor(Color::named("@accent")); })})
                .padding(horizontalEdges, 16)
                .frame(std::nullopt, 44)
                .contentShape(Rectangle());
        rows.push_back(Button(line, [selection, i] { selection.set(i); }));
    }
    return VStack({.spacing = 0}, rows);
}

// --- the hosted date picker

// A click chooses the part of the date under it (the day, the hour), as an arrow key does, so that
// digits typed next replace that part at once: put in beside a part's digits, a full part refuses
// them.
class PartChoosingEdit : public QDateTimeEdit {
  public:
    explicit PartChoosingEdit(QWidget* parent) : QDateTimeEdit(parent) {
        lineEdit()->installEventFilter(this);
    }

  protected:
    // Only mouse releases on the inner line edit are handled here; every other event goes to
    // QDateTimeEdit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != lineEdit() || event->type() != QEvent::MouseButtonRelease)
            return QDateTimeEdit::eventFilter(watched, event);
        // The release goes to the line edit first, so the caret lands where the user clicked and
        // currentSection() names the part under it. Returning true consumes the event, so it is
        // not handled a second time.
        static_cast<QObject*>(lineEdit())->event(event);  // the click places the caret first
        // An existing selection, such as one made by dragging, is left as it is.
        if (!lineEdit()->hasSelectedText() && currentSection() != NoSection)
            setSelectedSection(currentSection());
        return true;
    }
};

class DateControl : public HostedWidget {
  public:
    explicit DateControl(QWidget* parent)
        : HostedWidget(new PartChoosingEdit(parent)), edit_(static_cast<QDateTimeEdit*>(widget())) {
        edit_->setCalendarPopup(true);
        QObject::connect(edit_, &QDateTimeEdit::dateTimeChanged, [this](const QDateTime& when) {
            // Changes made while apply runs are not reported, and neither is any change when no
            // date binding is set.
            if (applying_ || !options_.date)
                return;
            options_.date.set(double(when.toSecsSinceEpoch()));
        });
    }
    QWidget* editingWidget() const override { return edit_; }
    std::string content() const override {
        return edit_->dateTime().toString(Qt::ISODate).toStdString();
    }
    void apply(const DatePickerOptions& options) {
        options_ = options;
        applying_ = true;
        // Date and time together, time alone, or else date alone; date alone also covers both
        // flags being false.
        QString format = options.showsDate && options.showsTime ? "yyyy/MM/dd HH:mm"
                         : options.showsTime                    ? "HH:mm"
                                                                : "yyyy/MM/dd";
        // Each setter runs only when the value differs, so an update with unchanged options does
        // not touch the editor.
        if (edit_->displayFormat() != format)
            edit_->setDisplayFormat(format);
        if (options.minimum)
            edit_->setMinimumDateTime(QDateTime::fromSecsSinceEpoch(qint64(*options.minimum)));
        else
            edit_->clearMinimumDateTime();
        if (options.date) {
            // Bound seconds are cut to whole seconds and shown as local time.
            QDateTime wanted = QDateTime::fromSecsSinceEpoch(qint64(options.date.get()));
            if (edit_->dateTime() != wanted)
                edit_->setDateTime(wanted);
        }
        applying_ = false;
    }
    QDateTimeEdit* edit() const { return edit_; }

  private:
    QDateTimeEdit* edit_;
    DatePickerOptions options_;
    bool applying_ = false;
};

}  // namespace

Element Picker(Binding<int> selection, std::vector<std::string> options, PickerStyle style) {
    switch (style) {
        case PickerStyle::wheel:
            return wheel(selection, options);
        case PickerStyle::list:
            return list(selection, options);
        default:
            return segmented(selection, options);
    }
}

Element DatePicker(DatePickerOptions options) {
    return Hosted<DateControl>(
        [](QWidget* parent) { return std::make_unique<DateControl>(parent); },
        [options = std::move(options)](DateControl& control, bool) { control.apply(options); },
        {.idealSize = {220, 36}, .fixedHeight = 36});
}

}  // namespace ui
