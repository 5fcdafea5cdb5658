/*
 * Builds the two progress views: a spinner node that fades eight spokes around a circle, and a bar
 * node that fills a rounded track by a clamped fraction. The spinner works out its step from the
 * monotonic clock at each draw instead of keeping a counter. After drawing, it registers its
 * surface widget with a shared clock that queues one main-queue repaint a twelfth of a second
 * ahead. That repaint draws the spinner again, which queues the next step, so the stepping stops
 * once no spinner is drawn. progressFraction does the clamping for the bar.
 */
#include "platform/ui/drawing/ProgressView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Nodes.hpp"

namespace ui {

namespace {

const Color accent = Color::named("@accent");
const Color track = Color::rgb(120, 120, 128, 0.2);

// Surfaces that drew a spinner since the last step; the next step repaints them once.
struct SpinnerClock {
    std::vector<QPointer<QWidget>> surfaces;
    double stepDue = -1;  // monotonic time of the queued step; past: none is queued
};

SpinnerClock& spinnerClock() {
    static SpinnerClock clock;
    return clock;
}

constexpr int spokes = 8;
constexpr double stepsPerSecond = 12;

// A surface is added once however often it draws. While stepDue still lies ahead, the step already
// queued also covers the new surface, so no second asyncAfter is scheduled.
void queueStep(QWidget* surface) {
    auto& clock = spinnerClock();
    if (std::find(clock.surfaces.begin(), clock.surfaces.end(), surface) == clock.surfaces.end())
        clock.surfaces.emplace_back(surface);
    double now = foundation::Clock::monotonic();
    if (now < clock.stepDue)
        return;
    clock.stepDue = now + 1 / stepsPerSecond;
    foundation::MainQueue::asyncAfter(1 / stepsPerSecond, [] {
        auto& clock = spinnerClock();
        clock.stepDue = -1;
        // The list is taken out before the updates so that draws caused by them register for the
        // next step instead of this finished one.
        auto surfaces = std::move(clock.surfaces);
        clock.surfaces.clear();
        // QPointer becomes null when its widget is destroyed, so a surface closed since it drew is
        // skipped.
        for (auto& surface : surfaces)
            if (surface)
                surface->update();
    });
}

class SpinnerNode : public Node {
  public:
    bool hitsContent(QPointF) const override { return false; }

  protected:
    QSizeF sizeThatFits(const Proposal&) override { return {side, side}; }

    void draw(QPainter& painter) override {
        // Example: at monotonic 10.3 s, floor(123.6) is 123 and 123 % 8 is 3, so spoke 3 leads.
        int step = int(std::floor(foundation::Clock::monotonic() * stepsPerSecond)) % spokes;
        QColor color = env_.foreground ? env_.foreground->resolve() : QColor(142, 142, 147);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPointF centre = frame_.center();
        double scale = std::min(frame_.width(), frame_.height()) / side;
        for (int i = 0; i < spokes; ++i) {
            // The leading spoke is darkest; the ones behind it fade.
            int age = (step - i + spokes) % spokes;
            QColor shade = color;
            // Alpha falls linearly from 1 at age 0 to 0.2 at age 7. With step 3, spoke 3 is full,
            // spoke 2 keeps about 0.89 and spoke 4, the oldest, keeps 0.2 of the colour's alpha.
            shade.setAlphaF(color.alphaF() * float(1.0 - 0.8 * age / double(spokes - 1)));
            QPen pen(shade, 2.2 * scale, Qt::SolidLine, Qt::RoundCap);
            painter.setPen(pen);
            // Spoke 0 points straight up; because y grows downward, increasing i moves clockwise
            // (spoke 2 points right).
            double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
            QPointF direction(std::cos(angle), std::sin(angle));
            // Spokes run from radius 4.5 to 9 and are 2.2 wide at the 20-point size; a larger
            // frame scales them by its shorter side over 20.
            painter.drawLine(centre + direction * 4.5 * scale, centre + direction * 9 * scale);
        }
        painter.restore();
        // Only a drawn spinner asks for another step, and none is queued when the host has no
        // surface widget.
        if (env_.host && env_.host->surfaceWidget())
            queueStep(env_.host->surfaceWidget());
    }

  private:
    static constexpr double side = 20;
};

class BarNode : public Node {
  public:
    explicit BarNode(double fraction) : fraction_(fraction) {}
    bool hitsContent(QPointF) const override { return false; }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override {
        // A missing or infinite proposed width falls back to 100 points; the height is always 4
        // whatever is proposed.
        double width = p.width && std::isfinite(*p.width) ? *p.width : idealWidth;
        return {width, height};
    }

    void draw(QPainter& painter) override {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF bar(frame_.left(), frame_.center().y() - height / 2, frame_.width(), height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track.resolve());
        painter.drawRoundedRect(bar, height / 2, height / 2);
        if (fraction_ > 0) {
            QRectF filled = bar;
            filled.setWidth(bar.width() * fraction_);
            bool rightToLeft = env_.layoutDirection == LayoutDirection::rightToLeft;
            // In right-to-left layout the filled part grows from the right edge: at width 200 and
            // fraction 0.4 it spans the rightmost 80 points.
            if (rightToLeft)
                filled.moveRight(bar.right());
            painter.setBrush(env_.foreground.value_or(accent).resolve());
            painter.drawRoundedRect(filled, height / 2, height / 2);
        }
        painter.restore();
    }

  private:
    static constexpr double height = 4;
    static constexpr double idealWidth = 100;
    double fraction_;
};

}  // namespace

double progressFraction(double value, double total) {
    // The negated comparison also catches a NaN total, so a total that is NaN, zero or negative
    // shows empty.
    if (!(total > 0) || std::isnan(value))
        return 0;
    // An infinite value over an infinite total would give NaN, which clamp cannot order, so any
    // infinite total shows empty.
    if (std::isinf(total))
        return 0;
    // For example, 150 of 100 gives 1, -5 of 100 gives 0, and an infinite value over a finite
    // total clamps to 1.
    return std::clamp(value / total, 0.0, 1.0);
}

Element ProgressView() {
    return Element(std::make_shared<SpinnerNode>());
}

Element ProgressView(double value, double total) {
    return Element(std::make_shared<BarNode>(progressFraction(value, total)));
}

}  // namespace ui
