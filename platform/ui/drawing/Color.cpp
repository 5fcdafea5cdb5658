/*
 * Colours are either fixed RGBA values or names that are resolved each time they are drawn,
 * against the current light or dark appearance. The appearance is decided once, from an
 * environment variable or the desktop palette, and setAppearance can replace it. resolve checks
 * the built-in names first, then the asset catalogue, and falls back to clear. Each colour's own
 * opacity factor is applied last.
 */
#include "platform/ui/core/Color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <QGuiApplication>
#include <QPalette>

#include "platform/foundation/Log.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Assets.hpp"

namespace ui {

namespace {
Appearance& appearanceSetting() {
    // TALLOWMARK_APPEARANCE=dark|light decides; otherwise the desktop's palette does.
    static Appearance appearance = [] {
        // The static is set on first use only; an environment value of exactly "dark" gives dark,
        // and any other value gives light.
        const char* forced = std::getenv("TALLOWMARK_APPEARANCE");
        if (forced)
            return std::string(forced) == "dark" ? Appearance::dark : Appearance::light;
        // With no GUI application there is no palette to read, so light is used; lightness runs
        // from 0 to 255, and a window colour below 128 means dark.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
            QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
            return Appearance::dark;
        return Appearance::light;
    }();
    return appearance;
}
}  // namespace

Appearance currentAppearance() {
    return appearanceSetting();
}
void setAppearance(Appearance appearance) {
    // Named colours take the new appearance the next time they are resolved, since they keep their
    // name and not a resolved value.
    appearanceSetting() = appearance;
}

Color Color::rgb(int r, int g, int b, double alpha) {
    // Alpha runs from 0 to 1 and is scaled and clamped: 0.5 gives lround(127.5) = 128, and 1.2
    // gives 255.
    return Color(QColor(r, g, b, std::clamp(int(std::lround(alpha * 255)), 0, 255)));
}

Color Color::hex(const std::string& text) {
    QColor parsed;
    if (text.size() == 9 && text[0] == '#') {
        // "#RRGGBBAA": Qt reads 8 digits as ARGB.
        parsed = QColor(QString::fromStdString("#" + text.substr(7, 2) + text.substr(1, 6)));
    } else {
        parsed = QColor(QString::fromStdString(text));
    }
    // Logged on every call, unlike a missing named colour, which is logged once.
    if (!parsed.isValid()) {
        foundation::logError("colour \"" + text + "\"", "not a #RRGGBB value; drawn clear");
        return clear();
    }
    return Color(parsed);
}

Color Color::named(const std::string& name) {
    Color color;
    color.name_ = name;
    return color;
}

Color Color::clear() {
    return Color();
}
Color Color::black() {
    return Color(QColor(0, 0, 0));
}
Color Color::white() {
    return Color(QColor(255, 255, 255));
}
Color Color::gray() {
    return named("@gray");
}
Color Color::label() {
    return named("@label");
}
Color Color::secondaryLabel() {
    return named("@secondaryLabel");
}

Color Color::opacity(double alpha) const {
    Color copy = *this;
    // The factor multiplies, so opacity(0.5).opacity(0.5) leaves a quarter; it is applied in
    // resolve after any name is looked up.
    copy.alpha_ *= alpha;
    return copy;
}

QColor Color::resolve() const {
    QColor result = rgba_;
    // A name takes precedence over the stored RGBA.
    if (!name_.empty()) {
        bool dark = currentAppearance() == Appearance::dark;
        if (name_ == "@label") {
            result = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        } else if (name_ == "@secondaryLabel") {
            // Light: stronger than the phone's 60 % so that it reads at 4.5 : 1 on white.
            result = dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 194);
        } else if (name_ == "@accent") {
            // The system blue, deepened in light and lightened in dark so that a button's
            // title reads at 4.5 : 1 on the backgrounds it is drawn on.
            result = dark ? QColor(64, 156, 255) : QColor(0, 95, 204);
        } else if (name_ == "@gray") {
            // The system grey of higher contrast, so that a text in it reads at 4.5 : 1.
            result = dark ? QColor(174, 174, 178) : QColor(108, 108, 112);
        } else if (name_ == "@destructive") {
            result = dark ? QColor(255, 105, 97) : QColor(215, 0, 21);
        } else if (auto named = Assets::color(name_, currentAppearance())) {
            result = *named;
        } else {
            static std::set<std::string> reported;
            // insert is true only the first time, so each missing name logs once per process; this
            // set is not emptied by Assets::clearCache.
            if (reported.insert(name_).second)
                foundation::logError("colour asset \"" + name_ + "\"", "missing; drawn clear");
            result = QColor(0, 0, 0, 0);
        }
    }
    if (alpha_ != 1.0)
        result.setAlphaF(float(result.alphaF() * alpha_));
    return result;
}

Color::operator Element() const {
    return Fill(*this);
}

}  // namespace ui
