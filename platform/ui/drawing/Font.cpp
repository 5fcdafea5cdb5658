/*
 * Describes fonts as a family, a size in points and a weight, and resolves each into a QFont only
 * when first asked, keeping the result inside the Font. An empty family, or one the font database
 * does not list, falls back to the system's general family, or "sans-serif" when that is empty.
 * Resolving first waits for the font configuration read ahead.
 */
#include "platform/ui/core/Font.hpp"

#include <QFontDatabase>
#include <map>

#include "platform/ui/drawing/FontConfiguration.hpp"

namespace ui {

namespace {
QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
        case Weight::medium:
            return QFont::Medium;
        case Weight::semibold:
            return QFont::DemiBold;
        case Weight::bold:
            return QFont::Bold;
        default:
            return QFont::Normal;
    }
}

const QString& systemFamily() {
    static const QString family = [] {
        QString f = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return f.isEmpty() ? QString("sans-serif") : f;
    }();
    return family;
}

bool familyInstalled(const std::string& family) {
    // Each family name is looked up in the font database once; later calls answer from this map.
    static std::map<std::string, bool> known;
    auto it = known.find(family);
    if (it != known.end())
        return it->second;
    bool present = QFontDatabase::hasFamily(QString::fromStdString(family));
    known[family] = present;
    return present;
}
}  // namespace

Font Font::custom(const std::string& family, double points, Weight weight) {
    Font font;
    font.family_ = family;
    font.points_ = points;
    font.weight_ = weight;
    return font;
}

Font Font::system(double points, Weight weight) {
    return custom("", points, weight);
}

Font Font::weight(Weight weight) const {
    // The copy starts unresolved, so its QFont is built again with the new weight.
    Font copy = custom(family_, points_, weight);
    return copy;
}

const QFont& Font::qfont() const {
    if (!resolved_) {
        // Blocks until the configuration read on the reader thread is in place, so it is not read
        // twice.
        awaitFontConfiguration();
        QString family = !family_.empty() && familyInstalled(family_)
                             ? QString::fromStdString(family_)
                             : systemFamily();
        auto font = std::make_shared<QFont>(family);
        // A whole size is set in pixels, at least 1; a fractional one, such as 13.5, then replaces
        // it with 13.5 × 0.75 = 10.125 points.
        font->setPixelSize(std::max(1, int(std::lround(points_))));
        if (points_ != std::round(points_))
            font->setPointSizeF(points_ * 0.75);
        font->setWeight(qtWeight(weight_));
        font->setStyleStrategy(QFont::PreferAntialias);
        resolved_ = std::move(font);
    }
    return *resolved_;
}

}  // namespace ui
